// The library's module object and texts, its error holder, the record base class and the
// helpers that keep statements safe.

#include "data_access/error_holder.h"
#include "data_access/record_base.h"
#include "data_access/recordset.h"
#include "data_access/row_array.h"
#include "data_access/rowmill_app.h"
#include "data_access/sql_dialect.h"
#include "data_access/vo_string.h"

#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

TEST(RowmillTexts, LoadsEachIdOnceAndKeepsItsText)
{
    ASSERT_NE(CRowmillApp::Instance().Module(), nullptr)
        << CRowmillApp::Instance().LoadError().toStdString();
    // The counter covers the whole process, so only its growth is tested. The step of one holds as
    // long as nothing has loaded text 23324 earlier.
    const int before = RowmillStringLoadCount();
    const QString& first = RowmillString(23324);
    EXPECT_EQ(first, u"Empty");
    EXPECT_EQ(RowmillStringLoadCount(), before + 1);
    const QString& again = RowmillString(23324);
    // The same address, not just the same text, shows that the second call returned the kept
    // string.
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(RowmillStringLoadCount(), before + 1);
    // An id without text gives an empty string, not an error.
    EXPECT_TRUE(RowmillString(1).isEmpty());
}

TEST(VOString, GrowsInStepsAndKeepsTheText)
{
    CVOString text;
    text = std::string(300, 'a').c_str();
    EXPECT_EQ(text.GetLength(), 300u);
    // The capacity is 256 more than the 300 characters, which leaves room for later appends.
    EXPECT_EQ(text.GetCapacity(), 556u);

    CVOString parts("ab");
    const unsigned long capacity = parts.GetCapacity();
    // Four more characters fit into the spare room, so the buffer isn't replaced and the capacity
    // stays.
    parts += "cd";
    EXPECT_STREQ(parts += "ef", "abcdef");
    EXPECT_EQ(parts.GetLength(), 6u);
    EXPECT_EQ(parts.GetCapacity(), capacity);

    // The comparison gives 1 for equal texts, unlike strcmp, and is case-sensitive.
    EXPECT_EQ(parts == "abcdef", 1);
    EXPECT_EQ(parts == "ABCDEF", 0);
    CVOString copy(parts);
    // The copy has a buffer of its own, or the appended g would show up in parts as well.
    copy += "g";
    EXPECT_STREQ(parts, "abcdef");
    EXPECT_STREQ(copy, "abcdefg");
}

TEST(VOString, AppendingOrAssigningAPieceOfItselfKeepsTheText)
{
    // 300 characters fill a 556-byte buffer, so appending them again has to grow it while the
    // appended text still lies in the old buffer.
    std::string digits;
    // A repeating run of digits makes a shifted or overwritten piece visible, which a row of equal
    // letters would hide.
    for (int i = 0; i < 30; ++i) {
        digits += "0123456789";
    }
    CVOString text(digits.c_str());
    text += text;
    EXPECT_EQ(text.GetLength(), 600u);
    EXPECT_EQ(std::string(text), digits + digits);

    // Points at the last ten of 600 characters. When the result fits in place, the first copied
    // character lands on the zero that ends the source, so the length has to be taken before
    // copying.
    const char* tail = static_cast<const char*>(text) + 590;
    text += tail;
    EXPECT_EQ(std::string(text), digits + digits + "0123456789");

    // Source and target overlap when a text is assigned its own tail. Five of the 610 characters
    // are dropped, which leaves 605 beginning with 5.
    text = static_cast<const char*>(text) + 5;
    EXPECT_EQ(text.GetLength(), 605u);
    EXPECT_EQ(std::string(text).substr(0, 10), "5678901234");
}

/// Opens the recording operations that the wrappers use.
class TestErrorHolder : public CVOError {
public:
    using CVOError::ProcessErrors;
};

TEST(ErrorHolder, NothingRecordedGivesZerosAndEmptyTexts)
{
    TestErrorHolder holder;
    // The layout is fixed at four labelled lines, and the code appears in decimal and then in
    // hexadecimal.
    EXPECT_EQ(holder.GetLastErrorInfo(), u"error: 0 (0)\nmessage: \nsource: \ndescription: ");
}

TEST(ErrorHolder, BareCodeGetsTheDefaultSourceAndDescription)
{
    TestErrorHolder holder;
    // With a bare code the holder fills in the rest. The code is a signed 32-bit number, hence the
    // negative decimal, and the message number is its low 16 bits less 512: 0x0E37 is 3639, which
    // gives 3127.
    holder.ProcessErrors(vo_hr::kNoSuchTable);
    EXPECT_EQ(holder.GetLastError(), vo_hr::kNoSuchTable);
    EXPECT_EQ(holder.GetLastErrorInfo(),
              u"error: -2147217865 (80040E37)\nmessage: IDispatch error #3127\n"
              "source: Windows MDAC/Jet4\n"
              "description: reinstall or update Hourloom's database drivers (the Qt SQL driver "
              "packages)");
}

TEST(ErrorHolder, MissingDriverIsNamedAndABareCodeGetsTheReinstallAdvice)
{
    TestErrorHolder holder;
    // A report brings its own source and description, which take the place of the defaults, while
    // the message still comes from the code.
    holder.ProcessErrors(VOErrorReport{vo_hr::kClassNotRegistered, QStringLiteral("QPSQL"),
                                       QStringLiteral("the Qt Sql driver QPSQL is not installed")});
    EXPECT_EQ(holder.GetLastErrorSource(), u"QPSQL");
    EXPECT_EQ(holder.GetLastErrorDescription(), u"the Qt Sql driver QPSQL is not installed");
    EXPECT_EQ(holder.GetLastErrorMessage(), u"Class not registered");

    // A later bare code replaces the driver's description as well, so no text of the earlier error
    // remains.
    holder.ProcessErrors(vo_hr::kClassNotRegistered);
    EXPECT_EQ(holder.GetLastErrorDescription(),
              u"reinstall or update Hourloom's database drivers (the Qt SQL driver packages)");
}

TEST(ErrorHolder, StandardMessagesOfCodes)
{
    EXPECT_EQ(CVOError::MessageForCode(vo_hr::kFail), u"Unspecified error");
    // The low 16 bits are 513, and 513 less 512 gives #1. The next code has 0x800A in its upper
    // half instead of 0x8004 and is only shown as unknown.
    EXPECT_EQ(CVOError::MessageForCode(vo_hr::FromBits(0x80040201u)), u"IDispatch error #1");
    EXPECT_EQ(CVOError::MessageForCode(vo_hr::FromBits(0x800A0E78u)), u"Unknown error 0x800A0E78");
    EXPECT_EQ(CVOError::MessageForCode(0x12345), u"Unknown error 0x12345");
}

TEST(ErrorHolder, SettersIgnoreNullAndInfoIsCut)
{
    TestErrorHolder holder;
    holder.SetLastErrorMessage("first");
    // Null means no change; it doesn't clear the text.
    holder.SetLastErrorMessage(nullptr);
    EXPECT_EQ(holder.GetLastErrorMessage(), u"first");
    // The cut applies to the assembled text: 2000 characters of description plus the labels come
    // out as 1023.
    holder.SetLastErrorDescription(std::string(2000, 'd').c_str());
    EXPECT_EQ(holder.GetLastErrorInfo().size(), 1023);

    TestErrorHolder copy;
    copy = holder;
    EXPECT_EQ(copy.GetLastErrorMessage(), u"first");
}

/// A record class that counts its destruction.
class CountingRecord : public CVORec {
public:
    explicit CountingRecord(int& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~CountingRecord() override { ++m_destroyed; }

private:
    // A reference to the test's counter, which can still be read once the record is gone. The
    // counter has to outlive the record.
    int& m_destroyed;
};

TEST(RecordBase, DefaultsReportFailure)
{
    CVORec record;
    EXPECT_EQ(record.GetSchema(), nullptr);
    EXPECT_EQ(record.GetSchemaSize(), 0);
    EXPECT_EQ(record.Store(nullptr), 0);
    // The cast picks the overload for a recordset; the other one takes a row array and a position.
    // The base class refuses both, so a derived class has to supply its own loading.
    EXPECT_EQ(record.Load(static_cast<CVORecordset*>(nullptr)), 0);
    EXPECT_EQ(record.Load(CVORowArray(1), 0), 0);
    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_FALSE(record.Serialize(&data, &size));
    EXPECT_FALSE(record.Deserialize(data, size));
}

TEST(RecordBase, RuntimeClassCreatesBareRecords)
{
    const VORuntimeClass& cls = CVORec::classCVORec;
    EXPECT_STREQ(cls.m_lpszClassName, "CVORec");
    EXPECT_EQ(cls.m_wSchema, 0xFFFFu);
    EXPECT_EQ(cls.m_nObjectSize, static_cast<int>(sizeof(CVORec)));
    // The caller owns what CreateObject returns.
    std::unique_ptr<CVORec> made(cls.CreateObject());
    ASSERT_NE(made, nullptr);
    // The class is recognised by the address of its one descriptor, not by its name.
    EXPECT_EQ(made->GetRuntimeClass(), &cls);
    EXPECT_FALSE(made->IsSet());
    // Comparing generates an identifier first.
    EXPECT_NE(*made == QStringLiteral("X"), 0);
    EXPECT_TRUE(made->IsSet());
}

TEST(RecordBase, DeletingThroughTheBaseRunsTheDerivedDestructor)
{
    int destroyed = 0;
    // Held through the base type, so the destructor of CountingRecord runs only because the base
    // destructor is virtual.
    std::unique_ptr<CVORec> record = std::make_unique<CountingRecord>(destroyed);
    record.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(TableNames, OnlyLettersDigitsAndUnderscoreAfterUpperCasing)
{
    EXPECT_EQ(VOMakeTableName(QStringLiteral("tRec_hourloom")), u"TREC_HOURLOOM");
    EXPECT_EQ(VOMakeTableName(QStringLiteral("UREC2")), u"UREC2");
    // The two escaped bytes are one accented letter in UTF-8, so only plain ASCII letters count.
    // The empty name is refused too, and each refusal fills the reason when a pointer for it is
    // given.
    const char* const refused[] = {"", "T; DROP TABLE T", "T-1", "na\xC3\xAFve", "T\"", "A B"};
    for (const char* name : refused) {
        QString reason;
        EXPECT_FALSE(VOMakeTableName(QString::fromUtf8(name), &reason)) << name;
        EXPECT_TRUE(reason.contains(u"invalid table name")) << name;
    }
}

TEST(Statements, WhereZeroBecomesAFalseConditionBothEnginesAccept)
{
    // PostgreSQL accepts only a boolean as a condition and refuses a bare 0, while 1=0 is false on
    // both engines.
    EXPECT_EQ(NormalizeStatement(QStringLiteral("SELECT * FROM T WHERE 0")),
              u"SELECT * FROM T WHERE 1=0");
    EXPECT_EQ(NormalizeStatement(QStringLiteral("SELECT * FROM T WHERE 0;")),
              u"SELECT * FROM T WHERE 1=0;");
    // A 0 that starts a longer comparison stays as it is; only a 0 that is the whole condition,
    // with or without a closing semicolon, is rewritten.
    EXPECT_EQ(NormalizeStatement(QStringLiteral("SELECT * FROM T WHERE 0 = FLD_A")),
              u"SELECT * FROM T WHERE 0 = FLD_A");
}

TEST(ConnectionTexts, TheDatabaseTypeAloneSaysHowATextIsRead)
{
    const ConnectionSpec file =
        ParseConnectionText(QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = "
                                           "C:\\Data\\x.mdb;"),
                            eADODbAccess2000);
    EXPECT_EQ(file.engine, VOEngine::SQLite);
    // Backslashes become forward slashes, and the blank after the equals sign isn't part of the
    // path.
    EXPECT_EQ(file.filePath, u"C:/Data/x.mdb");

    // The port is split from the host at the colon, and the blank inside the password has to
    // survive.
    const QString serverText =
        QStringLiteral("Provider=SQLOLEDB;Data Source=db.example:6543;Initial Catalog=HL;"
                       "User ID=ann;Password=p w;");
    const ConnectionSpec server = ParseConnectionText(serverText, eADODbSQLServer);
    EXPECT_EQ(server.engine, VOEngine::PostgreSQL);
    EXPECT_EQ(server.host, u"db.example");
    EXPECT_EQ(server.port, 6543);
    EXPECT_EQ(server.database, u"HL");
    EXPECT_EQ(server.user, u"ann");
    EXPECT_EQ(server.password, u"p w");

    // The provider named in the text decides nothing.
    const ConnectionSpec folderNamedLikeAProvider = ParseConnectionText(
        QStringLiteral(
            "Provider=Microsoft.JET.OLEDB.4.0;Data source = /srv/provider=sqloledb/x.mdb;"),
        eADODbAccess2000);
    EXPECT_EQ(folderNamedLikeAProvider.engine, VOEngine::SQLite);
    EXPECT_EQ(folderNamedLikeAProvider.filePath, u"/srv/provider=sqloledb/x.mdb");
    const ConnectionSpec serverWithoutProvider = ParseConnectionText(
        QStringLiteral("Data Source=db.example;Initial Catalog=HL;User ID=ann;Password=;"),
        eADODbSQLServer);
    EXPECT_EQ(serverWithoutProvider.engine, VOEngine::PostgreSQL);
    EXPECT_EQ(serverWithoutProvider.database, u"HL");
    // The same server text, read with another type, gives SQLite. An unset type does so too, so
    // PostgreSQL has to be asked for explicitly.
    EXPECT_EQ(ParseConnectionText(serverText, eADODbAccess2000).engine, VOEngine::SQLite);
    EXPECT_EQ(ParseConnectionText(serverText, eADODbUnset).engine, VOEngine::SQLite);
}

TEST(RowArray, TypedReadsRefuseWrongTypesNullsAndPositionsOutside)
{
    CVORowArray rows(3);
    rows.AppendRow({QStringLiteral("abc"), 7, 2.5});
    // The second row starts with a typed null: a variant that knows it is a text but holds none.
    // The other two values are texts where the first row has numbers.
    rows.AppendRow(
        {QVariant(QMetaType::fromType<QString>()), QStringLiteral("x"), QStringLiteral("1.5")});
    EXPECT_EQ(rows.ColumnCount(), 3);
    EXPECT_EQ(rows.RowCount(), 2);

    QString text;
    int number = 0;
    double real = 0.0;
    // Positions are given as column first, then row, both counted from 0.
    EXPECT_TRUE(rows.GetText(0, 0, text));
    EXPECT_EQ(text, u"abc");
    EXPECT_TRUE(rows.GetInt(1, 0, number));
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(rows.GetDouble(2, 0, real));
    EXPECT_EQ(real, 2.5);

    EXPECT_FALSE(rows.GetText(0, 1, text));   // NULL
    EXPECT_FALSE(rows.GetInt(1, 1, number));  // text in a number column
    // The text 1.5 could be converted, but a typed read doesn't convert.
    EXPECT_FALSE(rows.GetDouble(2, 1, real)); // text in a number column
    EXPECT_FALSE(rows.GetInt(0, 0, number));
    EXPECT_FALSE(rows.GetText(3, 0, text));
    EXPECT_FALSE(rows.GetText(0, 2, text));
    EXPECT_FALSE(rows.GetInt(-1, 0, number));
    // Outside the rows the untyped read gives an invalid variant instead of failing.
    EXPECT_FALSE(rows.Value(0, 5).isValid());

    CVORowArray big(1);
    // INT_MAX is widened before 1 is added, since the sum would overflow an int. The value
    // 2147483648 must then be refused, not cut to fit.
    big.AppendRow({QVariant(qlonglong(INT_MAX) + 1)});
    EXPECT_FALSE(big.GetInt(0, 0, number));
}

} // namespace
