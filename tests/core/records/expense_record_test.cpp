/*
 * Pins down how CERecord behaves when new, reset and copied, how it turns amounts, rates and miles
 * into and out of text, which columns it names, and how it is packed into a blob. The plain tests
 * set public fields and compare the getters with literals. The blob tests write a record with
 * SerializeToBytes, compare the result with bytes built item by item in BlobBytes, and feed whole,
 * edited or cut bytes back through DeserializeBytes. Tests that compare number texts put a
 * ScopedLocale in place first, because the decimal separator follows the locale.
 */
#include "core/records/expense_record.h"
#include "tests/core/record_test_support.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

using recordtest::BlobBytes;
using testlocale::ScopedLocale;

TEST(ExpenseRecord, NewRecordIsUnset)
{
    CERecord record;
    EXPECT_EQ(record.m_Date.Month(), -1);
    EXPECT_EQ(record.m_Date.Day(), -1);
    EXPECT_EQ(record.m_Date.Year(), -1);
    EXPECT_TRUE(record.m_Date.Text().isEmpty());
    for (const QString* text :
         {&record.m_strClient, &record.m_strProject, &record.m_strDescription, &record.m_strPayment,
          &record.m_strCurrency, &record.m_strMiles, &record.m_strStartMileage,
          &record.m_strEndMileage, &record.m_strNote}) {
        EXPECT_TRUE(text->isEmpty());
    }
    EXPECT_EQ(record.m_fAmount, -1.0f);
    EXPECT_EQ(record.m_fMileageRate, -1.0f);
    for (bool flag :
         {record.m_bMileage, record.m_bBillable, record.m_bBilled, record.m_bReimbursable,
          record.m_bReimbursed, record.m_bReceipt, record.m_bExported}) {
        EXPECT_FALSE(flag);
    }
    EXPECT_TRUE(record.GetAmountText().isEmpty());
    EXPECT_TRUE(record.GetMileageRateText().isEmpty());
    // Starts at 3 so that the 0 checked below proves GetAmount overwrites its argument even when
    // it returns false.
    float amount = 3;
    EXPECT_FALSE(record.GetAmount(amount));
    EXPECT_EQ(amount, 0.0f);
}

TEST(ExpenseRecord, ResetKeepsTheIdentifierAndCopyTakesEverything)
{
    ScopedLocale locale(testlocale::UnitedStates());
    CERecord record = recordtest::FilledExpenseRecord();
    CERecord copy;
    copy = record;
    recordtest::ExpectSameExpenseRecord(copy, record);
    const QString id = record.GetId();
    record.Reset();
    EXPECT_EQ(record.GetId(), id);
    recordtest::ExpectSameExpenseRecord(record, CERecord(), false);
    // The copy still yields both texts after its source was reset, so Reset on one record must not
    // reach into another.
    EXPECT_EQ(copy.GetAmountText(), u"80.17");
    EXPECT_EQ(copy.GetMileageRateText(), u"0.65");
}

// In these cases the rate text has two to four decimals: 0.5 is padded to 0.50, 0.655 keeps three,
// and 0.65549 rounds to 0.6555. An unset rate gives an empty text, not a number.
TEST(ExpenseRecord, TheRateTextKeepsTheDecimalsTheRateNeeds)
{
    const struct {
        bool german;
        float rate;
        const char16_t* text;
    } cases[] = {
        {false, 0.655f, u"0.655"}, {false, 0.5f, u"0.50"},           {false, 0.65549f, u"0.6555"},
        {true, 0.655f, u"0,655"},  {false, CERecord::kNoMoney, u""},
    };
    for (const auto& c : cases) {
        ScopedLocale locale(c.german ? testlocale::Germany() : testlocale::UnitedStates());
        CERecord record;
        record.m_fMileageRate = c.rate;
        EXPECT_EQ(record.GetMileageRateText(), QString::fromUtf16(c.text)) << c.rate;
        // The amount keeps the locale's decimals.
        record.m_fAmount = 93.00999f;
        EXPECT_EQ(record.GetAmountText(), c.german ? u"93,01" : u"93.01");
    }
}

TEST(ExpenseRecord, SchemaNamesTheTwentyTwoColumns)
{
    CERecord record;
    // Fatal on a mismatch, since the loop below indexes the schema up to 21.
    ASSERT_EQ(record.GetSchemaSize(), 22);
    const _VORECCOL* schema = record.GetSchema();
    const char* names[] = {
        "FLD_DATE_MONTH",  "FLD_DATE_DAY", "FLD_DATE_YEAR", "FLD_CLIENT",       "FLD_PROJECT",
        "FLD_DESCRIPTION", "FLD_MILEAGE",  "FLD_MILES",     "FLD_MILEAGE_RATE", "FLD_PAYMENT",
        "FLD_CURRENCY",    "FLD_AMOUNT",   "FLD_BILLABLE",  "FLD_BILLED",       "FLD_REIMBURSABLE",
        "FLD_REIMBURSED",  "FLD_RECEIPT",  "FLD_EXPORTED",  "FLD_NOTE",         "FLD_START_MILEAGE",
        "FLD_END_MILEAGE", "FLD_GUID"};
    // One code per column, in the order of the names above. The rate and the amount, at 8 and 11,
    // share code 3, and the note at 18 is the sole 2. Miles and both mileage readings have code 0
    // like the client, because the record keeps them as strings.
    const qint32 types[] = {1, 1, 1, 0, 0, 0, 1, 0, 3, 0, 0, 3, 1, 1, 1, 1, 1, 1, 2, 0, 0, 0};
    for (int i = 0; i < 22; ++i) {
        ASSERT_NE(schema[i].pszName, nullptr) << i;
        EXPECT_STREQ(schema[i].pszName, names[i]) << i;
        EXPECT_EQ(schema[i].nType, types[i]) << i;
        EXPECT_FALSE(schema[i].bNullable) << i;
        EXPECT_EQ(schema[i].bPrimaryKey, i == 21) << i;
        EXPECT_FALSE(schema[i].bIndexed || schema[i].bUniqueIndex) << i;
    }
    EXPECT_EQ(schema[21].nLength, 32);
    EXPECT_EQ(schema[18].nLength, 32000);
    EXPECT_STREQ(record.GetRuntimeClass()->m_lpszClassName, "CERecord");
    EXPECT_TRUE(record.GetRuntimeClass()->IsDerivedFrom(&CVORec::classCVORec));
}

// An empty text counts as zero miles and succeeds, while an unreadable one fails and still sets
// the result to 0. The German locale accepts 12.5 as well as 12,5.
TEST(ExpenseRecord, MilesParseInTheUsersLocale)
{
    struct Case {
        const char* text;
        bool german;
        float miles;
        bool ok;
    };
    const Case cases[] = {
        {"", false, 0, true},        {"12.5", false, 12.5f, true}, {"12,5", true, 12.5f, true},
        {"12.5", true, 12.5f, true}, {"abc", false, 0, false},     {"abc", true, 0, false},
    };
    for (const Case& c : cases) {
        ScopedLocale locale(c.german ? testlocale::Germany() : testlocale::UnitedStates());
        CERecord record;
        record.m_strMiles = QString::fromUtf8(c.text);
        float miles = -7;
        EXPECT_EQ(record.GetMiles(miles), c.ok) << c.text;
        EXPECT_EQ(miles, c.miles) << c.text;
    }
}

// The item order differs from the column order: the two mileage readings follow the description
// here but stand near the end of the schema. The identifier has no item, so 22 columns give 21
// items.
TEST(ExpenseRecordBlob, HoldsTheTwentyOneItemsInOrder)
{
    CERecord record = recordtest::FilledExpenseRecord();
    record.m_strNote = QStringLiteral("n");
    BlobBytes expected;
    expected.Int(12).Int(31).Int(2025);
    expected.Text(u"Ostrander & Sons"_qs).Text(u"Audit"_qs).Text(u"Drive to site"_qs);
    expected.Text(u"10200"_qs).Text(u"10323.4"_qs); // readings
    expected.Byte(true).Text(u"123.4"_qs).Float(0.65f);
    expected.Text(u"Card"_qs).Text(u"USD"_qs).Float(80.17f);
    expected.Byte(true).Byte(true).Byte(true).Byte(true).Byte(true).Byte(true);
    expected.Text(u"n"_qs);
    EXPECT_EQ(recordtest::SerializeToBytes(record), expected.Bytes());

    BlobBytes unset;
    unset.Int(-1).Int(-1).Int(-1).Text({}).Text({}).Text({}).Text({}).Text({});
    unset.Byte(false).Text({}).Float(-1.0f).Text({}).Text({}).Float(-1.0f);
    unset.Byte(false).Byte(false).Byte(false).Byte(false).Byte(false).Byte(false).Text({});
    CERecord blank;
    EXPECT_EQ(recordtest::SerializeToBytes(blank), unset.Bytes());
    // Each item costs 8 bytes ahead of its value. Three date integers add 12, two floats 8 and
    // seven flags 7, while the nine empty texts add nothing: 168 + 12 + 8 + 7 = 195.
    EXPECT_EQ(unset.Bytes().size(), 21 * 8 + 3 * 4 + 2 * 4 + 7);
}

TEST(ExpenseRecordBlob, RoundTripsSetAndUnsetRecords)
{
    ScopedLocale locale(testlocale::UnitedStates());
    const CERecord records[] = {CERecord(), recordtest::FilledExpenseRecord()};
    for (const CERecord& source : records) {
        CERecord original = source;
        CERecord copy;
        ASSERT_TRUE(recordtest::DeserializeBytes(copy, recordtest::SerializeToBytes(original)));
        recordtest::ExpectSameExpenseRecord(copy, original, false);
        // Filling a record from a blob leaves IsSet false, even when the blob came from a filled
        // record.
        EXPECT_FALSE(copy.IsSet());
    }
}

// The first three items take 12 bytes each, so mid(36) drops the source's date and the new one
// takes its place. Month 0 leaves the whole date unset, including the valid day 5, yet the read
// succeeds and the items after it are still taken.
TEST(ExpenseRecordBlob, DateIsSetOnlyWithAllThreeParts)
{
    CERecord source;
    source.m_strClient = QStringLiteral("kept");
    // Month 0 in place of the three unset date items.
    const QByteArray bytes =
        BlobBytes().Int(0).Int(5).Int(1000).Bytes() + recordtest::SerializeToBytes(source).mid(36);
    CERecord record;
    ASSERT_TRUE(recordtest::DeserializeBytes(record, bytes));
    EXPECT_EQ(record.m_Date.Month(), -1);
    EXPECT_EQ(record.m_Date.Day(), -1);
    EXPECT_EQ(record.m_strClient, u"kept");
}

TEST(ExpenseRecordBlob, BadArgumentsAndDamagedBlobsFail)
{
    CERecord record = recordtest::FilledExpenseRecord();
    int size = 0;
    unsigned char* data = nullptr;
    EXPECT_FALSE(record.Serialize(nullptr, &size));
    EXPECT_FALSE(record.Serialize(&data, nullptr));
    EXPECT_FALSE(record.Deserialize(nullptr, 4));
    const QByteArray whole = recordtest::SerializeToBytes(record);
    CERecord target;
    target.m_strNote = QStringLiteral("kept");
    // The cut falls at the end of the blob, where the note is stored. The target's own note must
    // survive the failed read.
    EXPECT_FALSE(recordtest::DeserializeBytes(target, whole.left(whole.size() - 3)));
    EXPECT_EQ(target.m_strNote, u"kept");
}

} // namespace
