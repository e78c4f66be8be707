/*
 * Tests the connection text that CVOLocator builds and takes apart, and the two functions that
 * mask passwords. Builder tests call a setter and read text and type back; reader tests pass ready
 * text to the constructor and ask for single values. One rule ties both sides together: a value
 * runs from its key to the next semicolon, so builders refuse values holding one, and a value
 * without one reads as empty. The cases work on strings alone and open no database.
 */
#include "data_access/data_source_locator.h"

#include "tests/support/qt_print.h"

#include <gtest/gtest.h>

namespace {

// Serves both as the text the builder must produce and as input of the refusal, copy and masking
// tests, so a change to order, spelling or the closing semicolon reaches all of them. The port
// stays inside the Data Source value.
const QString kServerText = QStringLiteral(
    "Provider=SQLOLEDB;Data Source=db.example:5433;Initial Catalog=hours;User ID=ann;"
    "Password=s3cret;");

TEST(Locator, BuildsTheFileForm)
{
    CVOLocator locator;
    EXPECT_EQ(locator.GetLocatorType(), eADODbUnset);
    ASSERT_EQ(locator.SetAccess2000Locator(QStringLiteral("C:\\Data\\x.mdb")), 1);
    EXPECT_EQ(locator.GetLocator(),
              u"Provider=Microsoft.JET.OLEDB.4.0;Data source = C:\\Data\\x.mdb;");
    EXPECT_EQ(locator.GetDbType(), eADODbAccess2000);
}

TEST(Locator, BuildsTheServerFormAndReadsItsValuesBack)
{
    CVOLocator locator;
    ASSERT_EQ(locator.SetSQLServerLocator(QStringLiteral("db.example:5433"),
                                          QStringLiteral("hours"), QStringLiteral("ann"),
                                          QStringLiteral("s3cret")),
              1);
    EXPECT_EQ(locator.GetLocator(), kServerText);
    EXPECT_EQ(locator.GetDbType(), eADODbSQLServer);
    EXPECT_EQ(locator.GetSvrName(), u"db.example:5433");
    EXPECT_EQ(locator.GetDbName(), u"hours");
    EXPECT_EQ(locator.GetUserNameA(), u"ann");
    EXPECT_EQ(locator.GetPassword(), u"s3cret");
    EXPECT_EQ(locator.GetDbPath(), QString());
    EXPECT_EQ(locator.GetDbFilename(), QString());
}

TEST(Locator, BuildersRefuseValuesHoldingASemicolon)
{
    // The locator starts filled, because the last two checks must show that a refused call keeps
    // the old text and type, even when the refused call was the one for the file form.
    CVOLocator locator(kServerText, eADODbSQLServer);
    const QString ok = QStringLiteral("x");
    // Taken as a server name, this would put a second Initial Catalog key ahead of the real one.
    const QString bad = QStringLiteral("x;Initial Catalog=other");
    EXPECT_EQ(locator.SetSQLServerLocator(bad, ok, ok, ok), 0);
    EXPECT_EQ(locator.SetSQLServerLocator(ok, bad, ok, ok), 0);
    EXPECT_EQ(locator.SetSQLServerLocator(ok, ok, bad, ok), 0);
    EXPECT_EQ(locator.SetSQLServerLocator(ok, ok, ok, QStringLiteral("pa;ss")), 0);
    EXPECT_EQ(locator.SetAccess2000Locator(QStringLiteral("/tmp/a;b.mdb")), 0);
    EXPECT_EQ(locator.GetLocator(), kServerText);
    EXPECT_EQ(locator.GetDbType(), eADODbSQLServer);
}

struct FileCase {
    const char* text;
    // Path and file are the two sides of the last separator, which itself belongs to neither; name
    // is the whole value.
    const char* path;
    const char* file;
    const char* name;
};

TEST(Locator, SplitsTheFileValueAtItsLastSeparator)
{
    const FileCase cases[] = {
        {"Provider=Microsoft.JET.OLEDB.4.0;Data source = C:\\Data\\x.mdb;", "C:\\Data", "x.mdb",
         "C:\\Data\\x.mdb"},
        {"Provider=Microsoft.JET.OLEDB.4.0;Data source = /home/ann/.local/hourloom.mdb;",
         "/home/ann/.local", "hourloom.mdb", "/home/ann/.local/hourloom.mdb"},
        // No separator: neither folder nor file name.
        {"Provider=Microsoft.JET.OLEDB.4.0;Data source = x.mdb;", "", "", "x.mdb"},
        // The last value lacks its closing ";".
        {"Provider=Microsoft.JET.OLEDB.4.0;Data source = C:\\Data\\x.mdb", "", "", ""},
        // The key counts letter case and blanks: the server key is not the file key.
        {"Provider=SQLOLEDB;Data Source=C:\\Data\\x.mdb;", "", "", ""},
        {"Provider=Microsoft.JET.OLEDB.4.0;Data source=C:\\Data\\x.mdb;", "", "", ""},
    };
    for (const FileCase& c : cases) {
        const CVOLocator locator(QString::fromUtf8(c.text), eADODbAccess2000);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(locator.GetDbPath(), QString::fromUtf8(c.path));
        EXPECT_EQ(locator.GetDbFilename(), QString::fromUtf8(c.file));
        EXPECT_EQ(locator.GetDbName(), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(CVOLocator(QString::fromUtf8(cases[0].text), eADODbAccess2000).GetSvrName(),
              QString());
}

TEST(Locator, AValueEndsAtTheFirstSemicolonAndAMissingOneGivesNothing)
{
    // The server value stops at the first semicolon, so the stray "b" belongs to no key.
    // Password=p runs unclosed to the end of the text and therefore reads as empty.
    const CVOLocator cut(QStringLiteral("Data Source=a;b;User ID=u;Password=p"), eADODbSQLServer);
    EXPECT_EQ(cut.GetSvrName(), u"a");
    EXPECT_EQ(cut.GetUserNameA(), u"u");
    EXPECT_EQ(cut.GetPassword(), QString());
    const CVOLocator empty(QStringLiteral("Data Source=;Initial Catalog=;"), eADODbSQLServer);
    EXPECT_EQ(empty.GetSvrName(), QString());
    EXPECT_EQ(empty.GetDbName(), QString());
}

TEST(Locator, DatabaseNameDependsOnTheType)
{
    // Both keys are present, so only the type passed to the constructor decides which one answers;
    // an unset type picks neither.
    const QString both = QStringLiteral("Initial Catalog=cat;Data source = /d/f.mdb;");
    EXPECT_EQ(CVOLocator(both, eADODbSQLServer).GetDbName(), u"cat");
    EXPECT_EQ(CVOLocator(both, eADODbAccess2000).GetDbName(), u"/d/f.mdb");
    EXPECT_EQ(CVOLocator(both, eADODbUnset).GetDbName(), QString());
}

TEST(Locator, CopiesTextAndType)
{
    const CVOLocator original(kServerText, eADODbSQLServer);
    CVOLocator copy;
    copy = original;
    EXPECT_EQ(copy.GetLocator(), kServerText);
    EXPECT_EQ(CVOLocator(original).GetLocatorType(), eADODbSQLServer);
}

TEST(Locator, MaskingHidesEveryPasswordValue)
{
    EXPECT_EQ(MaskLocatorPassword(kServerText),
              QStringLiteral("Provider=SQLOLEDB;Data Source=db.example:5433;Initial Catalog=hours;"
                             "User ID=ann;Password=********;"));
    // One and two characters both become eight asterisks, so the mask does not tell the length.
    // The second value has no closing semicolon, yet it is masked to the end of the text, where
    // GetPassword would return nothing.
    EXPECT_EQ(MaskLocatorPassword(QStringLiteral("a Password=x; b Password=yy")),
              u"a Password=********; b Password=********");
    const QString file = QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = /a.mdb;");
    EXPECT_EQ(MaskLocatorPassword(file), file);
}

TEST(Locator, APasswordOfAnyLengthIsMaskedInFreeText)
{
    struct Case {
        const char* password;
        const char* text;
        const char* shown;
    };
    // Short passwords are replaced only where they stand alone. Quotes, commas, equals signs, and
    // a colon or full stop before a blank or the end count as edges; letters, digits, "_", "-" and
    // a dot inside a name do not. So "db" survives in db.example but is masked at the end of the
    // sentence. Matching counts letter case, and an empty password matches nothing.
    const Case cases[] = {
        {"pw-1234", "login pw-1234 refused (pw-1234)", "login ******** refused (********)"},
        {"ab", "role \"ab\" does not exist", "role \"********\" does not exist"},
        {"x", "x: no access for x.", "********: no access for ********."},
        {"a", "password=a;user=ann", "password=********;user=ann"},
        {"abc", "abc,abc abc", "********,******** ********"},
        {"Pw7", "user pw7 is not Pw7", "user pw7 is not ********"},
        // Texts that carry no password keep every character.
        {"a", "unable to connect", "unable to connect"},
        {"ab", "unable to connect", "unable to connect"},
        {"e7", "e7e7 and e7", "e7e7 and ********"},
        {"", "nothing to hide", "nothing to hide"},
        // A short password inside a host or user name is a piece of that name.
        {"db", "server \"db.example\" refused db", "server \"db.example\" refused ********"},
        {"ann", "role \"ann_b\" failed; ann-b, hannah", "role \"ann_b\" failed; ann-b, hannah"},
        // A longer one is masked wherever it appears, even run into other text.
        {"pw-1234", "(xpw-1234y)", "(x********y)"},
        {"example", "no route to db.example:5433", "no route to db.********:5433"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaskPasswordIn(QString::fromUtf8(c.text), QString::fromUtf8(c.password)),
                  QString::fromUtf8(c.shown))
            << c.password;
    }
}

} // namespace
