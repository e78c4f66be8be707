/*
 * Runs TimeslipsListReader over short comma-separated lists in memory and checks the names it
 * collects, its result and its status. ParseNames puts one entry in the list before the parse, so
 * the tests also see that names are appended and that a failed parse leaves the list as it was.
 */
#include "exchange/accounting/timeslips_list_reader.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace timeslips_list_reader_test {

struct Read {
    int result = -1;
    QStringList names;
    QString status;
};

Read ParseNames(QByteArray bytes)
{
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    Read read;
    read.names = {QStringLiteral("before")};
    read.result = TimeslipsListReader().Parse(read.names, file, read.status);
    return read;
}

} // namespace timeslips_list_reader_test

using namespace timeslips_list_reader_test;

TEST(TimeslipsListReader, TakesTheFirstFieldOfEachLineUpToAnEmptyLine)
{
    // A heading line gets no special treatment: Name is taken like Acme. A line that starts with a
    // comma gives an empty name and reading goes on, while a wholly empty line ends it before D.
    const struct {
        QByteArray file;
        QStringList names;
    } cases[] = {
        {"Acme,Main St\r\n\"Smith, John\",Oak Rd\r\n",
         {QStringLiteral("Acme"), QStringLiteral("Smith, John")}},
        {"A\r\nB\r\nC\r\n\r\nD\r\n",
         {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
        {"Name,Address\nAcme,x", {QStringLiteral("Name"), QStringLiteral("Acme")}},
        {",Unnamed\r\nB\r\n", {QString(), QStringLiteral("B")}},
    };
    for (const auto& c : cases) {
        const Read read = ParseNames(c.file);
        EXPECT_EQ(read.result, 1);
        EXPECT_EQ(read.status, QStringLiteral("operation completed successfully."));
        EXPECT_EQ(read.names, QStringList{QStringLiteral("before")} + c.names);
    }
}

TEST(TimeslipsListReader, AnUnclosedQuoteFailsByLineAndAddsNoName)
{
    const Read read = ParseNames("Acme,x\r\n\"Smith, John,Oak Rd\r\nBeta\r\n");
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(
        read.status,
        QStringLiteral("(2) : error : a quoted value is not closed before the end of the line."));
    EXPECT_EQ(read.names, QStringList{QStringLiteral("before")});
}
