/*
 * Checks the table list text in both directions, parsed into tables with their fields and key
 * index, and formatted back into text. A refusal is checked by its exact error as well as by the
 * empty result, since one text can break several rules at once.
 */
#include "platform/activesync/table_list.h"

#include <gtest/gtest.h>

namespace {

TEST(TableList, ReadsEachTableWithItsFieldsAndFindsTheIdentifier)
{
    TableListError error = TableListError::None;
    const auto tables = ParseTableList(
        u"hlm_time_hourloom.FLD_CLIENT.FLD_GUID..HLM_EXP_HOURLOOM.FLD_GUID.FLD_NOTE..", error);
    ASSERT_TRUE(tables) << DescribeTableListError(error).toStdString();
    ASSERT_EQ(tables->size(), 2);
    // The lower-case table name comes back in capitals. The key field is an index from zero:
    // FLD_GUID is the second of two fields, hence 1.
    EXPECT_EQ(tables->at(0), (SyncTable{QStringLiteral("HLM_TIME_HOURLOOM"),
                                        {QStringLiteral("FLD_CLIENT"), QStringLiteral("FLD_GUID")},
                                        1}));
    EXPECT_EQ(tables->at(1).keyField, 0);
    EXPECT_EQ(FormatTableList(*tables),
              QStringLiteral("HLM_TIME_HOURLOOM.FLD_CLIENT.FLD_GUID..HLM_EXP_HOURLOOM.FLD_GUID."
                             "FLD_NOTE.."));
}

struct BadList {
    const char16_t* text;
    TableListError error;
};

class TableListFaults : public testing::TestWithParam<BadList> {};

TEST_P(TableListFaults, RefusesAListThatIsNotOne)
{
    TableListError error = TableListError::None;
    EXPECT_FALSE(ParseTableList(GetParam().text, error));
    EXPECT_EQ(error, GetParam().error) << DescribeTableListError(error).toStdString();
}

// One dot parts names and two end a table, so a text ending in a single dot is unterminated. The
// repeated names differ in letter case alone, T and t or FLD_GUID and fld_guid, and still count as
// duplicates.
INSTANTIATE_TEST_SUITE_P(
    Faults, TableListFaults,
    testing::Values(BadList{u"", TableListError::Empty},
                    BadList{u"T.FLD_GUID", TableListError::Unterminated},
                    BadList{u"T.FLD_GUID.", TableListError::Unterminated},
                    BadList{u"T.FLD_GUID...", TableListError::BadName},
                    BadList{u"T..", TableListError::NoFields},
                    BadList{u"T.FLD_CLIENT..", TableListError::NoKeyField},
                    BadList{u"T.FLD_GUID..t.FLD_GUID..", TableListError::DuplicateTable},
                    BadList{u"T.FLD_GUID.fld_guid..", TableListError::DuplicateField},
                    BadList{u"T;DROP.FLD_GUID..", TableListError::BadName},
                    BadList{u"T.FLD GUID..", TableListError::BadName},
                    BadList{u"T.1FLD.FLD_GUID..", TableListError::BadName},
                    BadList{u"..", TableListError::BadName}));

TEST(TableList, RefusesAnOverlongListUnread)
{
    TableListError error = TableListError::None;
    // This is 12 characters over the limit. Its only field, FLD_GUID with a run of A's behind it,
    // is no identifier either, so TooLong shows that the length is judged first.
    const QString text =
        QStringLiteral("T.FLD_GUID") + QString(kMaxTableListLength, u'A') + QStringLiteral("..");
    EXPECT_FALSE(ParseTableList(text, error));
    EXPECT_EQ(error, TableListError::TooLong);
}

} // namespace
