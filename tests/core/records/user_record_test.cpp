/*
 * Checks how a CURecord describes its table, what a new one holds, and how users travel through a
 * real database table. The first two tests need no database. The UserStoreTest cases run once per
 * engine on a table created from the record's own schema: they insert rows, open a row set and
 * call Load, which reads the current row and returns 1 for success or 0 for failure.
 */
#include "core/records/user_record.h"

#include "core/values/resource_strings.h"
#include "resources/string_ids.h"
#include "tests/core/record_table.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A hash in the stored form; the record never looks inside it.
const QString kHash = QStringLiteral("pbkdf2-sha256$120000$c2FsdHNhbHRzYWx0$"
                                     "q83vEjRWeJq83vEjRWeJq83vEjRWeJq83vEjRWeJq8M=");

// Goes through the public setters, so whatever they do to a value also applies to the rows these
// tests insert.
CURecord User(const QString& name, const QString& hash, bool enabled, const QString& id)
{
    CURecord user;
    user.SetUserName(name);
    user.SetPasswordHash(hash);
    user.SetEnabled(enabled);
    user.SetId(id);
    return user;
}

TEST(UserRecordSchema, DescribesTheUsersTable)
{
    CURecord user;
    ASSERT_EQ(user.GetSchemaSize(), 4);
    const _VORECCOL* schema = user.GetSchema();
    EXPECT_STREQ(schema[0].pszName, "FLD_USERNAME");
    EXPECT_STREQ(schema[1].pszName, "FLD_PASSWORD");
    EXPECT_STREQ(schema[2].pszName, "FLD_ENABLED");
    EXPECT_STREQ(schema[3].pszName, "FLD_GUID");
    EXPECT_EQ(schema[0].nType, VOCOL_VARCHAR);
    // The unique index on the name is what UserNamesAreUnique later sees enforced by the engine.
    EXPECT_TRUE(schema[0].bIndexed && schema[0].bUniqueIndex);
    EXPECT_EQ(schema[1].nType, VOCOL_VARCHAR);
    // The column must be at least as long as a full stored hash; a cut one could no longer be
    // compared.
    EXPECT_GE(schema[1].nLength, kHash.size());
    EXPECT_EQ(schema[2].nType, VOCOL_SMALLINT);
    EXPECT_TRUE(schema[3].bPrimaryKey);
    EXPECT_FALSE(schema[0].bPrimaryKey || schema[1].bPrimaryKey || schema[2].bPrimaryKey);
    EXPECT_STREQ(user.GetRuntimeClass()->m_lpszClassName, "CURecord");
}

TEST(UserRecordSchema, NewRecordIsEmptyAndDisabledAndNeverSerialises)
{
    CURecord user;
    EXPECT_TRUE(user.GetUserName().isEmpty());
    EXPECT_TRUE(user.GetPasswordHash().isEmpty());
    EXPECT_FALSE(user.IsEnabled());

    // The byte and the size are markers: Serialize must refuse and leave the caller's pointer and
    // size as they were.
    unsigned char byte = 0x5A;
    unsigned char* data = &byte;
    int size = 7;
    EXPECT_FALSE(user.Serialize(&data, &size));
    EXPECT_EQ(data, &byte);
    EXPECT_EQ(size, 7);
    EXPECT_FALSE(user.Deserialize(&byte, 1));
    EXPECT_EQ(user.Load(CVORowArray(4), 0), 0);
}

/// The users table on each engine, made from the record's schema.
class UserStoreTest : public recordtest::RecordTableTest {
protected:
    void SetUpEngine() override
    {
        // The base class has to run first, since creating the table needs the connection it sets
        // up.
        RecordTableTest::SetUpEngine();
        m_table = GetResString(ids::IDS_HLM_CTRL_USERS);
        CURecord user;
        ASSERT_TRUE(CreateTable(m_table, user));
    }

    // Set for each test in SetUpEngine from the string resources, so the tests use the resource's
    // table name instead of a literal.
    QString m_table;
};

TEST_P(UserStoreTest, StoredUsersLoadBack)
{
    // The identifier is given with a small "a" and expected back with a capital one below, which
    // shows that identifiers end up in upper case.
    ASSERT_TRUE(recordtest::Insert(*m_connection, m_table,
                                   User(QStringLiteral("ANNA"), kHash, true,
                                        QStringLiteral("a0000000000000000000000000000001"))));
    ASSERT_TRUE(recordtest::Insert(*m_connection, m_table,
                                   User(QStringLiteral("BEN"), QString(), false,
                                        QStringLiteral("B0000000000000000000000000000002"))));

    auto set = recordtest::OpenRows(*m_connection, m_table);
    CURecord anna;
    ASSERT_EQ(anna.Load(set.get()), 1) << set->GetLastErrorInfo().toStdString();
    EXPECT_EQ(anna.GetUserName(), u"ANNA");
    EXPECT_EQ(anna.GetPasswordHash(), kHash);
    EXPECT_TRUE(anna.IsEnabled());
    EXPECT_EQ(anna.GetId(), u"A0000000000000000000000000000001");
    // Load does not advance the row set, so the test has to move on before reading the second
    // user.
    ASSERT_EQ(set->MoveNext(), 1);
    CURecord ben;
    ASSERT_EQ(ben.Load(set.get()), 1);
    EXPECT_EQ(ben.GetUserName(), u"BEN");
    EXPECT_EQ(ben.GetPasswordHash(), u"");
    EXPECT_FALSE(ben.IsEnabled());
    // Reads the column directly, so the stored form of a disabled user is checked without relying
    // on Load.
    EXPECT_EQ(
        recordtest::ColumnText(*m_connection, m_table, QStringLiteral("FLD_ENABLED"), ben.GetId()),
        u"0");
}

TEST_P(UserStoreTest, UserNamesAreUnique)
{
    ASSERT_TRUE(recordtest::Insert(
        *m_connection, m_table, User(QStringLiteral("ANNA"), kHash, true, QStringLiteral("A1"))));
    // The identifiers differ, so the primary key cannot be the reason for the refusal; only the
    // repeated name can.
    EXPECT_FALSE(recordtest::Insert(*m_connection, m_table,
                                    User(QStringLiteral("ANNA"), {}, true, QStringLiteral("A2"))));
}

TEST_P(UserStoreTest, EnabledKeepsTheLowSixteenBits)
{
    // A flag written by another program as a wide value: only its low 16 bits count.
    ASSERT_EQ(m_connection->Execute(QStringLiteral("CREATE TABLE WIDE_USERS (FLD_USERNAME "
                                                   "Varchar (64) NOT NULL,FLD_PASSWORD Varchar "
                                                   "(255) NOT NULL,FLD_ENABLED Integer NOT NULL,"
                                                   "FLD_GUID Varchar (32) NOT NULL PRIMARY KEY)")),
              1);
    // 65536 is 0x10000: its low 16 bits are 0, so the user loads as disabled although the number
    // is not zero. 65537 leaves 1 and loads as enabled. The record's own SMALLINT column could not
    // hold either value, hence the separate table.
    ASSERT_TRUE(recordtest::InsertRaw(
        *m_connection, QStringLiteral("WIDE_USERS"),
        {QStringLiteral("A"), QStringLiteral(""), 65536, QStringLiteral("K1")}));
    ASSERT_TRUE(recordtest::InsertRaw(
        *m_connection, QStringLiteral("WIDE_USERS"),
        {QStringLiteral("B"), QStringLiteral(""), 65537, QStringLiteral("K2")}));
    auto set = recordtest::OpenRows(*m_connection, QStringLiteral("WIDE_USERS"));
    CURecord wrapped;
    ASSERT_EQ(wrapped.Load(set.get()), 1);
    EXPECT_FALSE(wrapped.IsEnabled());
    ASSERT_EQ(set->MoveNext(), 1);
    CURecord low;
    ASSERT_EQ(low.Load(set.get()), 1);
    EXPECT_TRUE(low.IsEnabled());
}

TEST_P(UserStoreTest, UnreadableEnabledFlagFailsTheLoad)
{
    if (IsServer()) {
        GTEST_SKIP() << "the server refuses text in a number column";
    }
    // The name and hash in this row are fine; only the flag cannot be read as a number.
    ASSERT_TRUE(recordtest::InsertRaw(
        *m_connection, m_table,
        {QStringLiteral("ANNA"), kHash, QStringLiteral("yes"), QStringLiteral("A1")}));
    auto set = recordtest::OpenRows(*m_connection, m_table);
    CURecord user;
    EXPECT_EQ(user.Load(set.get()), 0);
    EXPECT_EQ(set->GetLastError(), vo_hr::kException);
    // The name was readable, yet it must not appear in the record: a failed Load leaves no
    // half-filled user behind.
    EXPECT_TRUE(user.GetUserName().isEmpty());
}

HOURLOOM_BOTH_ENGINES(UserStoreTest);

} // namespace
