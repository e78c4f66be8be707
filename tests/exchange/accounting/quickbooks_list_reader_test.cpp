/*
 * Feeds short tab-separated list files to QuickBooksEngine and checks the definitions, the
 * elements, the result and the status text that come back. Most tests go through ParseIif, which
 * runs one Parse over a buffer in memory and returns its outputs together as a ParseResult, whose
 * Names condenses the elements to one text each. The last two tests bypass it: one calls ReadLine
 * on a buffer, the other ReadListFile on a path in a scratch folder. A result of 1 means success
 * and 0 failure.
 */
#include "exchange/accounting/quickbooks_list_reader.h"
#include "tests/support/test_environment.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace quickbooks_list_reader_test {

struct ParseResult {
    // The tests expect 1 or 0, so a value Parse never wrote matches neither.
    int result = -1;
    QList<CQuickBooksObject> elements;
    QList<CQuickBooksSchemaObject> definitions;
    QString status;

    /// "TYPE:NAME" of each element, for short expectations.
    QStringList Names() const
    {
        QStringList names;
        for (const CQuickBooksObject& element : elements)
            names.append(element.GetType() + u':' + element.GetValue(QStringLiteral("NAME")));
        return names;
    }
};

// The bytes are taken by value because QBuffer works on the array through a pointer; the copy
// outlives the buffer.
ParseResult ParseIif(QByteArray bytes, bool keepHidden = false)
{
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    ParseResult parsed;
    parsed.result = QuickBooksEngine().Parse(parsed.elements, parsed.definitions, file,
                                             parsed.status, keepHidden);
    return parsed;
}

// A Timer list as QuickBooks exports it, CR LF line ends.
const QByteArray kTimerList = "!TIMERHDR\tVER\tREL\tCOMPANYNAME\tIMPORTEDBEFORE\tFROMTIMER\t"
                              "COMPANYCREATETIME\r\n"
                              "TIMERHDR\t8\t0\tRiver Consulting\tN\tY\t1055167327\r\n"
                              "!EMP\tNAME\tINIT\tHIDDEN\r\n"
                              "EMP\tAnna Berg\tAB\tN\r\n"
                              "EMP\tOld Hand\tOH\tY\r\n";

} // namespace quickbooks_list_reader_test

using namespace quickbooks_list_reader_test;

TEST(QuickBooksListReader, ReadsDefinitionsAndElementsAndDropsHiddenOnesUnlessKept)
{
    const ParseResult parsed = ParseIif(kTimerList);
    ASSERT_EQ(parsed.result, 1) << parsed.status.toStdString();
    EXPECT_EQ(parsed.status, QStringLiteral("operation completed successfully."));
    // A fatal check, because the lines below index into the list and would read past its end if a
    // definition were missing.
    ASSERT_EQ(parsed.definitions.size(), 2);
    EXPECT_EQ(parsed.definitions[1].GetType(), QStringLiteral("EMP"));
    // Fields count from zero after the type: NAME is 0, INIT is 1 and HIDDEN is 2.
    EXPECT_EQ(parsed.definitions[1].GetField(2), QStringLiteral("HIDDEN"));
    // TIMERHDR defines no NAME, so its text ends at the colon. Old Hand carries Y under HIDDEN and
    // is left out.
    EXPECT_EQ(parsed.Names(),
              QStringList({QStringLiteral("TIMERHDR:"), QStringLiteral("EMP:Anna Berg")}));
    EXPECT_EQ(parsed.elements[0].GetValue(QStringLiteral("COMPANYNAME")),
              QStringLiteral("River Consulting"));
    EXPECT_EQ(parsed.elements[0].GetValue(QStringLiteral("COMPANYCREATETIME")),
              QStringLiteral("1055167327"));

    const ParseResult kept = ParseIif(kTimerList, true);
    EXPECT_EQ(kept.Names().last(), QStringLiteral("EMP:Old Hand"));
}

TEST(QuickBooksListReader, ShortRowsGetEmptyValuesAndLongRowsLoseTheirExtraValues)
{
    // The third name of the definition is empty. For Beta the values pair up as NAME Beta, PHONE
    // 555, x with the empty name and EMAIL b@beta; x is dropped without shifting EMAIL, and extra
    // has no name left to go to.
    const ParseResult parsed =
        ParseIif("!CUST\tNAME\tPHONE\t\tEMAIL\nCUST\tAcme\nCUST\tBeta\t555\tx\t"
                 "b@beta\textra\n");
    ASSERT_EQ(parsed.result, 1);
    ASSERT_EQ(parsed.elements.size(), 2);
    EXPECT_EQ(parsed.elements[0].GetFieldCount(), 3); // the empty name takes no value
    // A null string also equals an empty one, so it is the count above that shows the short row
    // still has its PHONE field.
    EXPECT_EQ(parsed.elements[0].GetValue(QStringLiteral("PHONE")), QString());
    EXPECT_EQ(parsed.elements[1].GetValue(QStringLiteral("EMAIL")), QStringLiteral("b@beta"));
    EXPECT_EQ(parsed.elements[1].GetFieldCount(), 3);
}

TEST(QuickBooksListReader, PassesOverPayrollDictionaryAndGroupLinesAndStopsAtAnEmptyLine)
{
    // The CUST definition stays in force across the skipped payroll section, so Beta needs no new
    // one. The VEND line would fail against !CUST if it were read; the result of 1 therefore shows
    // that parsing ended at the empty line.
    const ParseResult parsed = ParseIif("!CUST\tNAME\r\n"
                                        "CUST\tAcme\r\n"
                                        "!QBP EMPLOYEE\tX\r\n"
                                        "anything\tat all\r\n"
                                        "!ENDQBPEMP\r\n"
                                        "CUST\tBeta\r\n"
                                        "CUSTNAMEDICT\t1\r\n"
                                        "ENDGRP\r\n"
                                        "\r\n"
                                        "VEND\tafter the empty line\r\n");
    ASSERT_EQ(parsed.result, 1) << parsed.status.toStdString();
    EXPECT_EQ(parsed.Names(),
              QStringList({QStringLiteral("CUST:Acme"), QStringLiteral("CUST:Beta")}));
}

TEST(QuickBooksListReader, ReportsTheFaultyLineAndItsFault)
{
    const struct {
        QByteArray file;
        QString status;
    } cases[] = {
        {"CUST\tAcme\r\n", QStringLiteral("(1) : error : data element (CUST) encountered but "
                                          "there are no element definitions (!DATAELEM) yet.")},
        {"!VEND\tNAME\r\nVEND\tX\r\nCUST\tAcme\r\n",
         QStringLiteral("(3) : error : data element (CUST) type name does not match "
                        "preceeding element definition (!VEND) type name.")},
        {"!CUST\tNAME\r\nCUSTNAMEDICT\r\nCUST\t\"Acme\tInc\r\n",
         QStringLiteral("(3) : error : a quoted value is not closed before the end of the line.")},
        {"!CUST\tNAME\r\nCUST\t" + QByteArray(10300, 'x') + "\r\n",
         QStringLiteral("(2) : error : the line is longer than 10239 bytes.")},
    };
    for (const auto& c : cases) {
        const ParseResult parsed = ParseIif(c.file);
        EXPECT_EQ(parsed.result, 0);
        EXPECT_EQ(parsed.status, c.status);
    }
}

TEST(QuickBooksListReader, ReadLineTakesCrLfLfAndCrAsLineEnds)
{
    QByteArray bytes("one\r\ntwo\nthree\rXfour");
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    // Four lines are read in five calls: the text after the last line end still counts as a line,
    // and a read at the end of the data gives empty bytes.
    QByteArrayList lines;
    for (int i = 0; i < 5; ++i)
        lines.append(QuickBooksEngine::ReadLine(file).bytes);
    // A CR drops the byte after it, whatever it is.
    EXPECT_EQ(lines, QByteArrayList({"one", "two", "three", "four", ""}));
}

TEST(QuickBooksListReader, ReadListFilePutsTheFileNameBeforeTheStatus)
{
    const QString path =
        testenv::scratchDir(QStringLiteral("qblist")) + QStringLiteral("/list.iif");
    // Nothing has been written to the path yet. The marker text shows that a file that cannot be
    // opened gives 0 and leaves the status as the caller passed it.
    QString status = QStringLiteral("unchanged");
    QList<CQuickBooksSchemaObject> definitions;
    QList<CQuickBooksObject> elements;
    EXPECT_EQ(QuickBooksEngine().ReadListFile(path, definitions, elements, status, false), 0);
    EXPECT_EQ(status, QStringLiteral("unchanged"));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("EMP\tAnna\r\n");
    // Closing flushes the row to disk; ReadListFile opens the path by itself and might otherwise
    // find an empty file.
    file.close();
    EXPECT_EQ(QuickBooksEngine().ReadListFile(path, definitions, elements, status, false), 0);
    EXPECT_EQ(status, path + QStringLiteral(" (1) : error : data element (EMP) encountered but "
                                            "there are no element definitions (!DATAELEM) yet."));
}
