/*
 * Checks a hierarchical key and value store kept in one text file, along with the profile layer
 * above it, by driving both through their public calls. The fixture points a store at a file in a
 * scratch folder, and tests write through it and read back through the same store, a second store
 * on the same path, a copied file or another process. Failures are read in two parts: the call's
 * empty or false result, then LastError, which must be queried before the next call on that store.
 * Refused operations are also checked by comparing the file's bytes before and after. Helpers in
 * the unnamed namespace are shared by the tests, while a plain TEST covers the default path, which
 * needs no store.
 */
#include "platform/registry_profile.h"
#include "platform/registry_store.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include <unistd.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so it stays outside the unnamed
// namespace, next to the global enum. A failed comparison then shows the numeric code.
void PrintTo(RegistryError error, std::ostream* os)
{
    *os << "error " << static_cast<long>(error);
}

namespace {

// Parse splits on backslashes, so this path has three names. It is built before main runs, and the
// next constant is derived from it, so their order in this file matters.
const RegistryPath kProgramKey = RegistryPath::Parse(u"Software\\Quillbrook\\HourloomKQ");
// Child appends its argument as one name without splitting it, unlike Parse.
const RegistryPath kRuntimeConfigKey = kProgramKey.Child(QStringLiteral("RuntimeCfg821"));

// GoogleTest builds a new fixture object for each test, so the store object and the copy counter
// start afresh.
class RegistryStoreTest : public testing::Test {
protected:
    // Constructing the store must not create the file: ReadsCreateNothing expects it to be absent
    // until the first write.
    RegistryStoreTest()
        : m_folder(testenv::scratchDir(QStringLiteral("registry")))
        , m_file(m_folder + QStringLiteral("/HourloomKQ.ini"))
        , m_store(m_file)
    {
    }

    /// A store on a copy of the file: a fresh path is parsed from the bytes on disk, so what it
    /// reads went through the file and not through any cache of this process.
    RegistryStore ReopenedCopy()
    {
        // The counter gives copy-1.ini, copy-2.ini and so on. QFile::copy refuses to overwrite an
        // existing file, so a second call in one test needs a new name.
        const QString copy = m_folder + QStringLiteral("/copy-%1.ini").arg(++m_copies);
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a store. The copy also requires earlier writes to have reached the
        // disk by now.
        EXPECT_TRUE(QFile::copy(m_file, copy));
        return RegistryStore(copy);
    }

    // Members are initialised in declaration order: the file path is built from the folder and the
    // store from the file path, so these three must keep this order.
    QString m_folder;
    QString m_file;
    RegistryStore m_store;
    int m_copies = 0;
};

// Lookups ignore case, but enumeration reports the spelling used when a key or value was first
// made. Later writes under another spelling change the content and leave the name alone.
TEST_F(RegistryStoreTest, NamesMatchWithoutRegardToCaseAndKeepTheFirstSpelling)
{
    const RegistryPath sources = kProgramKey.Child(QStringLiteral("DataSources"));
    ASSERT_TRUE(m_store.WriteString(sources, QStringLiteral("MasterDbType"), QStringLiteral("A")));

    const RegistryPath otherCase =
        RegistryPath::Parse(u"SOFTWARE\\quillbrook\\hourloomKQ\\DATASOURCES");
    EXPECT_EQ(m_store.ReadString(otherCase, QStringLiteral("masterdbtype")), QStringLiteral("A"));
    // Overwrites the value made as MasterDbType. If names were compared exactly, this would add a
    // second value and the ValueNames check on the copy would see two entries.
    ASSERT_TRUE(
        m_store.WriteString(otherCase, QStringLiteral("MASTERDBTYPE"), QStringLiteral("B")));
    bool created = true;
    ASSERT_TRUE(m_store.CreateKey(otherCase.Child(QStringLiteral("NEW")), &created));
    EXPECT_TRUE(created);
    // "new" names the key just made as "NEW", so the call succeeds but must turn the flag from
    // true to false.
    ASSERT_TRUE(m_store.CreateKey(sources.Child(QStringLiteral("new")), &created));
    EXPECT_FALSE(created);

    RegistryStore reopened = ReopenedCopy();
    EXPECT_EQ(reopened.ReadString(sources, QStringLiteral("MasterDbType")), QStringLiteral("B"));
    EXPECT_EQ(reopened.ValueNames(sources), QStringList{QStringLiteral("MasterDbType")});
    // Although the path was also used as SOFTWARE\quillbrook\hourloomKQ, the parent must list a
    // single child in its first spelling.
    EXPECT_EQ(reopened.SubkeyNames(kProgramKey.Parent()),
              QStringList{QStringLiteral("HourloomKQ")});
    EXPECT_EQ(reopened.SubkeyNames(kProgramKey), QStringList{QStringLiteral("DataSources")});
    EXPECT_EQ(reopened.SubkeyNames(sources), QStringList{QStringLiteral("NEW")});
}

TEST_F(RegistryStoreTest, EnumeratesSubkeysAndValuesInCaseInsensitiveOrder)
{
    const QStringList written = {QStringLiteral("beta"),       QStringLiteral("Zeta"),
                                 QStringLiteral("\u00c4pfel"), QStringLiteral("ALPHA2"),
                                 QStringLiteral("Alpha"),      QStringLiteral("... last"),
                                 QStringLiteral("_x"),         QStringLiteral("gamma")};
    const QStringList expected = {QStringLiteral("... last"), QStringLiteral("_x"),
                                  QStringLiteral("Alpha"),    QStringLiteral("ALPHA2"),
                                  QStringLiteral("beta"),     QStringLiteral("gamma"),
                                  QStringLiteral("Zeta"),     QStringLiteral("\u00c4pfel")};
    const RegistryPath queries = kRuntimeConfigKey.Child(QStringLiteral("QueriesTime"));
    // The same name serves as a subkey and as a value of one key, which shows that the two kinds
    // of name do not collide and that both lists are sorted alike.
    for (const QString& name : written) {
        ASSERT_TRUE(m_store.CreateKey(queries.Child(name)));
        ASSERT_TRUE(m_store.WriteDword(queries, name, 1));
    }
    EXPECT_EQ(m_store.SubkeyNames(queries), expected);
    EXPECT_EQ(m_store.ValueNames(queries), expected);
    // An existing key without subkeys gives an empty list. A missing key gives no list at all, as
    // ReadsCreateNothing checks, so callers can tell the two apart.
    EXPECT_EQ(m_store.SubkeyNames(queries.Child(QStringLiteral("beta"))), QStringList());
}

// Looking up missing keys, values and profile entries must neither create the file nor alter one
// that exists.
TEST_F(RegistryStoreTest, ReadsCreateNothing)
{
    const RegistryProfile profile(m_store, QStringLiteral("Quillbrook\\HourloomKQ"));
    const RegistryPath missing = kRuntimeConfigKey.Child(QStringLiteral("QueriesExp"));
    // The same reads run twice, first with no file on disk and then with one holding an unrelated
    // value, because the two states could fail in different ways.
    const auto readEverything = [&] {
        EXPECT_FALSE(m_store.KeyExists(missing));
        EXPECT_EQ(m_store.LastError(), RegistryError::NotFound);
        EXPECT_FALSE(m_store.ValueExists(missing, QStringLiteral("x")));
        EXPECT_FALSE(m_store.ReadString(missing, QStringLiteral("x")));
        EXPECT_EQ(m_store.LastError(), RegistryError::NotFound);
        EXPECT_FALSE(m_store.SubkeyNames(missing));
        EXPECT_FALSE(m_store.ValueNames(missing));
        // The profile getters hide the missing key and return the caller's default, so "d" and 7
        // come back unchanged.
        EXPECT_EQ(profile.GetProfileString(QStringLiteral("DataSources"),
                                           QStringLiteral("MasterDbLocator"), QStringLiteral("d")),
                  QStringLiteral("d"));
        EXPECT_EQ(profile.GetProfileInt(QStringLiteral("CoreRuntime"),
                                        QStringLiteral("VirtualCfgObj0000"), 7),
                  7);
    };

    readEverything();
    EXPECT_FALSE(QFile::exists(m_file));

    // This creates the parent of the missing key, so the second round looks for an absent child
    // below an existing key.
    ASSERT_TRUE(m_store.WriteString(kRuntimeConfigKey, QStringLiteral("QuickBooksVER"),
                                    QStringLiteral("1")));
    const QByteArray before = testenv::fileBytes(m_file);
    readEverything();
    // Comparing bytes also catches a rewrite that would keep the meaning but change the layout.
    EXPECT_EQ(testenv::fileBytes(m_file), before);
    EXPECT_FALSE(m_store.KeyExists(missing));
}

// Names given to Child may contain separators and still denote one level. This matters for names
// typed by users, such as "Dir\Sub", which must not become "Sub" below "Dir".
TEST_F(RegistryStoreTest, UserTypedNamesStayOneKey)
{
    const RegistryPath templates = kRuntimeConfigKey.Child(QStringLiteral("RecTemplatesTime"));
    const QStringList names = {QStringLiteral("Client A/B"), QStringLiteral("Dir\\Sub"),
                               QStringLiteral("\\"), QStringLiteral("/")};
    for (const QString& name : names) {
        // The name is stored as the key's own content, so a later read can prove which key was
        // reached.
        ASSERT_TRUE(m_store.WriteBinary(templates.Child(name), QStringLiteral("TemplateData"),
                                        name.toUtf8()));
    }
    // Lower-case comparison again decides the order: "/" is 0x2F and "\" is 0x5C, both below "c"
    // (0x63), whereas an upper-case "C" (0x43) would come before the backslash.
    EXPECT_EQ(m_store.SubkeyNames(templates),
              (QStringList{QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("Client A/B"),
                           QStringLiteral("Dir\\Sub")}));
    // Had a name been split on its separator, the first half would now exist as a key of its own.
    EXPECT_FALSE(m_store.KeyExists(templates.Child(QStringLiteral("Dir"))));
    EXPECT_FALSE(m_store.KeyExists(templates.Child(QStringLiteral("Client A"))));
    EXPECT_EQ(m_store.ReadBinary(templates.Child(QStringLiteral("dir\\SUB")),
                                 QStringLiteral("templatedata")),
              QByteArray("Dir\\Sub"));
    // A backslash separates names only in a parsed path; a slash never does.
    EXPECT_TRUE(m_store.KeyExists(RegistryPath::Parse(
        u"Software\\Quillbrook\\HourloomKQ\\RuntimeCfg821\\RecTemplatesTime\\Client A/B")));

    const QByteArray before = testenv::fileBytes(m_file);
    // Four ways to get an empty name into a path: directly through Child, between doubled
    // separators, before a leading one and after a trailing one. Parse still returns a path for
    // them, and the store refuses it when it is used.
    const RegistryPath invalid[] = {
        templates.Child(QString()), RegistryPath::Parse(u"Software\\\\Quillbrook"),
        RegistryPath::Parse(u"\\Software"), RegistryPath::Parse(u"Software\\")};
    for (const RegistryPath& path : invalid) {
        EXPECT_FALSE(m_store.CreateKey(path)) << path.ToString().toStdString();
        EXPECT_EQ(m_store.LastError(), RegistryError::InvalidName);
        EXPECT_FALSE(m_store.WriteString(path, QStringLiteral("v"), QStringLiteral("x")));
    }
    // The new name in a rename follows the same rule as a name in a path, so empty is refused even
    // though the key to rename exists.
    EXPECT_FALSE(m_store.RenameKey(templates.Child(QStringLiteral("/")), QString()));
    EXPECT_EQ(m_store.LastError(), RegistryError::InvalidName);
    EXPECT_EQ(testenv::fileBytes(m_file), before);
}

// A delete takes the key, its values and its descendants at any depth, and must not be fooled by
// neighbours whose names share its beginning.
TEST_F(RegistryStoreTest, DeleteKeyRemovesItsSubtreeAndNothingElse)
{
    const RegistryPath reports = kRuntimeConfigKey.Child(QStringLiteral("SumReportsTime"));
    const RegistryPath doomed = reports.Child(QStringLiteral("A"));
    ASSERT_TRUE(m_store.WriteString(doomed, QStringLiteral("Title"), QStringLiteral("t")));
    // Writing the value makes B and C on the way, so the subtree is two levels deep without
    // separate CreateKey calls.
    ASSERT_TRUE(m_store.WriteDword(doomed.Child(QStringLiteral("B")).Child(QStringLiteral("C")),
                                   QStringLiteral("ReportType"), 3));
    ASSERT_TRUE(m_store.CreateKey(doomed.Child(QStringLiteral("B2"))));
    // Siblings whose stored names begin like the doomed key's.
    const QStringList siblings = {QStringLiteral("AB"), QStringLiteral("A.B"),
                                  QStringLiteral("A B"), QStringLiteral("A-")};
    // A delete that matched stored names by plain prefix "A" would take these as well. "A.B" is
    // the closest case, since a dot also joins the parts of a section name in the file, as in
    // [root.damaged].
    for (const QString& name : siblings) {
        ASSERT_TRUE(m_store.WriteString(reports.Child(name), QStringLiteral("Title"), name));
    }

    // Deleting through "a" must remove the key made as "A" together with its descendants.
    ASSERT_TRUE(m_store.DeleteKey(reports.Child(QStringLiteral("a"))));
    EXPECT_FALSE(m_store.KeyExists(doomed));
    EXPECT_FALSE(m_store.KeyExists(doomed.Child(QStringLiteral("B"))));
    EXPECT_FALSE(m_store.KeyExists(doomed.Child(QStringLiteral("B")).Child(QStringLiteral("C"))));
    EXPECT_FALSE(m_store.ValueExists(doomed, QStringLiteral("Title")));
    // After the shared "A", the order follows the next character: space 0x20, "-" 0x2D, "." 0x2E,
    // then the letter b.
    EXPECT_EQ(m_store.SubkeyNames(reports),
              (QStringList{QStringLiteral("A B"), QStringLiteral("A-"), QStringLiteral("A.B"),
                           QStringLiteral("AB")}));
    for (const QString& name : siblings) {
        EXPECT_EQ(m_store.ReadString(reports.Child(name), QStringLiteral("Title")), name);
    }
    // Recreating the key finds nothing of its old contents.
    ASSERT_TRUE(m_store.CreateKey(doomed));
    // An engaged but empty list is expected, which shows that the key exists again and that old
    // values did not return with it.
    EXPECT_EQ(m_store.ValueNames(doomed), QStringList());
    EXPECT_EQ(m_store.SubkeyNames(doomed), QStringList());

    ASSERT_TRUE(m_store.DeleteKey(doomed));
    // A repeated delete is an error and not a silent success.
    EXPECT_FALSE(m_store.DeleteKey(doomed));
    EXPECT_EQ(m_store.LastError(), RegistryError::NotFound);
    // A default path has no names and stands for the root. It can be listed, but deleting it is
    // refused, so one call cannot clear the whole store.
    EXPECT_FALSE(m_store.DeleteKey(RegistryPath()));
    EXPECT_EQ(m_store.LastError(), RegistryError::InvalidName);
}

// Text, number and bytes are distinct kinds that survive the file, and a typed read never converts
// between them: the text "5" is not readable as the number 5.
TEST_F(RegistryStoreTest, ValuesKeepTheirKindAndAWrongKindReadFails)
{
    const RegistryPath key = kRuntimeConfigKey;
    ASSERT_TRUE(m_store.WriteString(key, QStringLiteral("Text"), QStringLiteral("5")));
    ASSERT_TRUE(m_store.WriteDword(key, QStringLiteral("Number"), 5));
    ASSERT_TRUE(m_store.WriteBinary(key, QStringLiteral("Bytes"), QByteArray("\x05", 1)));
    // The largest 32-bit value would show up any signed or narrower conversion on the way to the
    // file and back.
    ASSERT_TRUE(m_store.WriteDword(key, QStringLiteral("AllBits"), 0xffffffffu));
    ASSERT_TRUE(m_store.WriteBinary(key, QStringLiteral("Empty"), QByteArray()));

    RegistryStore reopened = ReopenedCopy();
    EXPECT_EQ(reopened.ReadValue(key, QStringLiteral("Text")), RegistryValue(QStringLiteral("5")));
    EXPECT_EQ(reopened.ReadValue(key, QStringLiteral("Number")), RegistryValue(5u));
    EXPECT_EQ(reopened.ReadValue(key, QStringLiteral("Bytes")),
              RegistryValue(QByteArray("\x05", 1)));
    EXPECT_EQ(reopened.ReadDword(key, QStringLiteral("AllBits")), 0xffffffffu);
    // Zero bytes are a value in their own right, so the read must return an empty array and not
    // the empty optional that means failure.
    EXPECT_EQ(reopened.ReadBinary(key, QStringLiteral("Empty")), QByteArray());

    // Wraps reads with different result types as plain bool calls, so one loop can run them.
    // Deferring the call lets LastError be checked directly after the read it belongs to.
    struct WrongRead {
        const char* name;
        std::function<bool()> read;
    };
    // Three stored kinds, each read as the two others, give the six cases.
    const WrongRead wrong[] = {
        {"text as number",
         [&] { return reopened.ReadDword(key, QStringLiteral("Text")).has_value(); }},
        {"text as bytes",
         [&] { return reopened.ReadBinary(key, QStringLiteral("Text")).has_value(); }},
        {"number as text",
         [&] { return reopened.ReadString(key, QStringLiteral("Number")).has_value(); }},
        {"number as bytes",
         [&] { return reopened.ReadBinary(key, QStringLiteral("Number")).has_value(); }},
        {"bytes as text",
         [&] { return reopened.ReadString(key, QStringLiteral("Bytes")).has_value(); }},
        {"bytes as number",
         [&] { return reopened.ReadDword(key, QStringLiteral("Bytes")).has_value(); }},
    };
    for (const auto& read : wrong) {
        EXPECT_FALSE(read.read()) << read.name;
        // WrongType, as opposed to NotFound, tells a caller that the value is there under another
        // kind.
        EXPECT_EQ(reopened.LastError(), RegistryError::WrongType) << read.name;
    }

    // A value may change its kind when written again.
    ASSERT_TRUE(m_store.WriteDword(key, QStringLiteral("text"), 6));
    // The number replaced the text value instead of joining it, so the text read that follows must
    // fail although the name is unchanged.
    EXPECT_EQ(m_store.ReadDword(key, QStringLiteral("Text")), 6u);
    EXPECT_FALSE(m_store.ReadString(key, QStringLiteral("Text")));
    ASSERT_TRUE(m_store.DeleteValue(key, QStringLiteral("TEXT")));
    EXPECT_FALSE(m_store.ValueExists(key, QStringLiteral("Text")));
    EXPECT_FALSE(m_store.DeleteValue(key, QStringLiteral("Text")));
    EXPECT_EQ(m_store.LastError(), RegistryError::NotFound);
}

// Crosses 17 names with 16 values, 272 in total, using characters that carry meaning in an INI
// file: separators, comment signs, brackets, percent signs, edge spaces, line breaks and NUL.
// Names are used both for keys and for values because the two are stored in different places in
// the file. "_key" matters since the file uses that entry itself to hold a key's spelling.
TEST_F(RegistryStoreTest, AwkwardNamesAndValuesRoundTripThroughTheFile)
{
    const QStringList names = {QStringLiteral("General"),
                               QStringLiteral("%General"),
                               QStringLiteral("With spaces  "),
                               QStringLiteral(" leading"),
                               QStringLiteral("100%"),
                               QStringLiteral("a=b"),
                               QStringLiteral("a;b"),
                               QStringLiteral("a,b"),
                               QStringLiteral("#note"),
                               QStringLiteral("[section]"),
                               QStringLiteral("@Variant(x)"),
                               QStringLiteral("_key"),
                               QStringLiteral("_unnamed"),
                               QStringLiteral("x.y"),
                               QStringLiteral("\u00e9t\u00e9 \u65e5\U0001F600"),
                               QStringLiteral("VirtualAccelObj0000.Flags"),
                               QStringLiteral("tab\there")};
    // Holds the byte values 0 to 255 once each, so no byte may be lost, changed or taken as an end
    // mark. The explicit length keeps the leading NUL inside the data.
    QByteArray allBytes(256, '\0');
    for (int i = 0; i < 256; ++i) {
        allBytes[i] = static_cast<char>(i);
    }
    const QList<RegistryValue> values = {
        QString(),
        QStringLiteral("General"),
        QStringLiteral("  spaced  "),
        QStringLiteral("a,b;c=d \"quoted\" 'single'"),
        QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = C:\\Data\\hourloom.mdb;"),
        QStringLiteral("line1\r\nline2\nline3\ttab"),
        QStringLiteral("@ByteArray(abc)"),
        QStringLiteral("@@"),
        QStringLiteral("%1 %s %04d 100%"),
        QStringLiteral("#;[x]"),
        QStringLiteral("\u00e9t\u00e9 \u65e5\u672c \U0001F600"),
        QString(QChar(1)) + "ctl",
        QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"),
        RegistryValue(0u),
        RegistryValue(0x80040E37u),
        allBytes};
    // The first value takes the awkward name as it is. The others get a number at the end, as in
    // "a=b", "a=b1" up to "a=b15", which keeps them distinct within the key.
    const auto valueName = [](const QString& name, qsizetype i) {
        return i == 0 ? name : name + QString::number(i);
    };
    // Rebuilds the order the store promises, so the expected lists need not be written out. The
    // list is taken by value and the caller's order stays as it was.
    const auto caseInsensitiveSorted = [](QStringList list) {
        std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        return list;
    };

    const RegistryPath base = kRuntimeConfigKey.Child(QStringLiteral("QueriesTime"));
    for (const QString& name : names) {
        for (qsizetype i = 0; i < values.size(); ++i) {
            ASSERT_TRUE(m_store.WriteValue(base.Child(name), valueName(name, i), values[i]))
                << name.toStdString();
        }
    }
    // An empty value name is valid and means the key's unnamed value, while an empty key name is
    // refused. The key lies directly below the root and is named "General", also used as a name
    // deeper down.
    ASSERT_TRUE(
        m_store.WriteString(RegistryPath::Parse(u"General"), QString(), QStringLiteral("root")));
    // The non-ASCII ending comes after 200000 plain characters, so a cut-off or a wrongly decoded
    // tail shows in the comparison.
    const QString longText = QString(200000, QChar(u'x')) + QStringLiteral("\u00e9nd");
    QByteArray longBytes(100000, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(4125);
    // fillRange counts 32-bit words: 100000 / 4 = 25000 words fill the buffer exactly. A length
    // not divisible by four would leave its last bytes zero.
    generator.fillRange(reinterpret_cast<quint32*>(longBytes.data()), longBytes.size() / 4);
    ASSERT_TRUE(m_store.WriteString(base, QStringLiteral("Long"), longText));
    ASSERT_TRUE(m_store.WriteBinary(base, QStringLiteral("LongBytes"), longBytes));

    RegistryStore reopened = ReopenedCopy();
    for (const QString& name : names) {
        QStringList valueNames;
        for (qsizetype i = 0; i < values.size(); ++i) {
            valueNames.append(valueName(name, i));
            EXPECT_EQ(reopened.ReadValue(base.Child(name), valueName(name, i)), values[i])
                << name.toStdString() << " value " << i;
        }
        // The numbers sort as text, so "a=b10" comes before "a=b2".
        EXPECT_EQ(reopened.ValueNames(base.Child(name)), caseInsensitiveSorted(valueNames))
            << name.toStdString();
    }
    EXPECT_EQ(reopened.SubkeyNames(base), caseInsensitiveSorted(names));
    // Only top-level names count here: "General" from the root-level write and "Software" from the
    // base path.
    EXPECT_EQ(reopened.SubkeyNames(RegistryPath()),
              (QStringList{QStringLiteral("General"), QStringLiteral("Software")}));
    EXPECT_EQ(reopened.ReadString(RegistryPath::Parse(u"GENERAL"), QString()),
              QStringLiteral("root"));
    // One entry with an empty name, which differs from an empty list.
    EXPECT_EQ(reopened.ValueNames(RegistryPath::Parse(u"General")), QStringList{QString()});
    EXPECT_EQ(reopened.ReadString(base, QStringLiteral("long")), longText);
    EXPECT_EQ(reopened.ReadBinary(base, QStringLiteral("longbytes")), longBytes);
}

// The file is written by hand to show how the store treats entries it cannot decode: the read
// fails as Corrupt, but the value still exists, is listed and can be replaced.
TEST_F(RegistryStoreTest, DamagedValuesReadAsCorrupt)
{
    {
        // The inner block closes the file, which flushes it, before the store reads it. The store
        // object was made earlier, when there was no file, and must still pick up the content.
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An entry reads kind:Name:data under a lower-case key. The bad ones are a dword with two
        // digits, hex data with three digits, hex data in capitals, a line without a kind, and
        // text with a bare comma. The last line is sound and must stay readable among them.
        file.write("[root.damaged]\n_key=Damaged\n"
                   "short=dword:Short:ff\n"
                   "odd=hex:Odd:abc\n"
                   "upper=hex:Upper:AB\n"
                   "plain=just text\n"
                   "list=sz:List:a, b\n"
                   "good=sz:Good:fine\n");
    }
    const RegistryPath damaged = RegistryPath::Parse(u"damaged");
    for (const char* name : {"Short", "Odd", "Upper", "Plain", "List"}) {
        EXPECT_FALSE(m_store.ReadValue(damaged, QString::fromLatin1(name))) << name;
        EXPECT_EQ(m_store.LastError(), RegistryError::Corrupt) << name;
        // Existence does not depend on decoding, so Corrupt stays distinct from NotFound.
        EXPECT_TRUE(m_store.ValueExists(damaged, QString::fromLatin1(name))) << name;
    }
    EXPECT_EQ(m_store.ReadString(damaged, QStringLiteral("good")), QStringLiteral("fine"));
    // Five damaged values and one good one make six. The "_key" line holds the key's spelling and
    // is not counted as a value.
    EXPECT_EQ(m_store.ValueNames(damaged)->size(), 6);
    // A damaged value can be written over.
    ASSERT_TRUE(m_store.WriteDword(damaged, QStringLiteral("Short"), 1));
    EXPECT_EQ(m_store.ReadDword(damaged, QStringLiteral("short")), 1u);
}

// The expected path is built from the environment variable at run time, so the variable must be
// set for the test run. If it were unset, qgetenv would return nothing and the expected path would
// start at the file system root.
TEST(RegistryDefaultFile, LiesInTheUsersConfigFolder)
{
    EXPECT_EQ(RegistryStore::DefaultUserFile(), QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                                                    QStringLiteral("/Quillbrook/HourloomKQ.ini"));
}

// A rename changes the last name of a path and carries values and subkeys along. It fails without
// touching the file when the source is missing or another key holds the new name.
TEST_F(RegistryStoreTest, RenameKeepsContentsAndRefusesATakenName)
{
    const RegistryPath section = kRuntimeConfigKey.Child(QStringLiteral("SumReportsExp"));
    const RegistryPath old = section.Child(QStringLiteral("Monthly"));
    ASSERT_TRUE(m_store.WriteString(old, QStringLiteral("Title"), QStringLiteral("t")));
    ASSERT_TRUE(m_store.WriteDword(old.Child(QStringLiteral("Inner")), QStringLiteral("N"), 4));
    ASSERT_TRUE(m_store.WriteString(section.Child(QStringLiteral("Weekly")),
                                    QStringLiteral("Title"), QStringLiteral("w")));
    // "Monthly.x" begins like the renamed key plus a dot, so a rename by stored prefix would
    // wrongly move it too.
    ASSERT_TRUE(m_store.WriteString(section.Child(QStringLiteral("Monthly.x")),
                                    QStringLiteral("Title"), QStringLiteral("m")));

    // The second argument is a bare name, not a path, so the key stays below the same parent. The
    // path object "old" is unaffected and can be used to show that nothing remains there.
    ASSERT_TRUE(m_store.RenameKey(old, QStringLiteral("Quarterly")));
    const RegistryPath renamed = section.Child(QStringLiteral("Quarterly"));
    EXPECT_FALSE(m_store.KeyExists(old));
    EXPECT_FALSE(m_store.KeyExists(old.Child(QStringLiteral("Inner"))));
    EXPECT_EQ(m_store.ReadString(renamed, QStringLiteral("Title")), QStringLiteral("t"));
    EXPECT_EQ(m_store.ReadDword(renamed.Child(QStringLiteral("Inner")), QStringLiteral("N")), 4u);
    EXPECT_EQ(
        m_store.ReadString(section.Child(QStringLiteral("Monthly.x")), QStringLiteral("Title")),
        QStringLiteral("m"));

    // The new name differs from the current one only in case. Since lookup ignores case, the key
    // would find itself as the holder of that name; this must count as a change of spelling and
    // not as AlreadyExists.
    ASSERT_TRUE(m_store.RenameKey(renamed, QStringLiteral("QUARTERLY")));
    EXPECT_EQ(m_store.SubkeyNames(section),
              (QStringList{QStringLiteral("Monthly.x"), QStringLiteral("QUARTERLY"),
                           QStringLiteral("Weekly")}));
    EXPECT_EQ(m_store.ReadString(renamed, QStringLiteral("Title")), QStringLiteral("t"));

    const QByteArray before = testenv::fileBytes(m_file);
    // "weekly" collides with the existing "Weekly", so the check for a taken name ignores case as
    // well.
    EXPECT_FALSE(m_store.RenameKey(renamed, QStringLiteral("weekly")));
    EXPECT_EQ(m_store.LastError(), RegistryError::AlreadyExists);
    EXPECT_FALSE(m_store.RenameKey(old, QStringLiteral("Other")));
    EXPECT_EQ(m_store.LastError(), RegistryError::NotFound);
    EXPECT_EQ(testenv::fileBytes(m_file), before);
}

// Both stores are made before the first write, so each must notice changes made through the other
// after its construction instead of relying on what it loaded earlier.
TEST_F(RegistryStoreTest, TwoStoresOnOneFileSeeEachOthersChanges)
{
    RegistryStore other(m_file);
    ASSERT_TRUE(m_store.WriteString(kRuntimeConfigKey, QStringLiteral("QuickBooksREL"),
                                    QStringLiteral("R1")));
    EXPECT_EQ(other.ReadString(kRuntimeConfigKey, QStringLiteral("QuickBooksREL")),
              QStringLiteral("R1"));
    ASSERT_TRUE(other.DeleteKey(kProgramKey));
    // The other store deleted the parent key, so the child written through this one has to be gone
    // too.
    EXPECT_FALSE(m_store.KeyExists(kRuntimeConfigKey));
}

// Starts the helper program on one registry file, so tests can check sharing between real
// processes and not just between objects of one process.
class RegistryPeer {
public:
    explicit RegistryPeer(QString file)
        : m_file(std::move(file))
    {
    }
    /// Runs the peer to its end; its standard output, or nothing when it failed.
    std::optional<QString> Run(const QStringList& arguments) const
    {
        // The process object is local: if the wait times out, its destructor kills the helper, so
        // none is left running.
        QProcess peer;
        Start(peer, arguments);
        // Failing to start, running past 30 seconds, crashing and a non-zero exit code all give
        // the same empty result. A successful command that prints nothing gives an engaged empty
        // string instead.
        if (!peer.waitForFinished(30000) || peer.exitStatus() != QProcess::NormalExit ||
            peer.exitCode() != 0) {
            return std::nullopt;
        }
        return QString::fromUtf8(peer.readAllStandardOutput());
    }
    // The caller owns the process object, which lets a test go on working while the helper runs.
    // It must outlive the helper's work and be waited for.
    void Start(QProcess& peer, const QStringList& arguments) const
    {
        // The helper expects the file as its first argument and the command second, so the file is
        // put in front of what the caller passes.
        peer.start(QStringLiteral(HOURLOOM_REGISTRY_PEER), QStringList{m_file} + arguments);
    }

private:
    QString m_file;
};

TEST_F(RegistryStoreTest, AnotherProcessSeesWritesAndKeepsItsOwn)
{
    const RegistryPeer peer(m_file);
    // The path crosses the process border as text and is parsed again there. This works because
    // none of its names contains a backslash.
    const QString key = kRuntimeConfigKey.ToString();
    ASSERT_TRUE(m_store.WriteString(kRuntimeConfigKey, QStringLiteral("FromTest"),
                                    QStringLiteral("one \u00e9")));
    EXPECT_EQ(peer.Run({QStringLiteral("read"), key, QStringLiteral("fromtest")}),
              QStringLiteral("one \u00e9"));
    // The write command prints nothing, so success is an engaged optional holding an empty string.
    // Only the engagement is tested.
    ASSERT_TRUE(peer.Run(
        {QStringLiteral("write"), key, QStringLiteral("FromPeer"), QStringLiteral("two")}));
    EXPECT_EQ(m_store.ReadString(kRuntimeConfigKey, QStringLiteral("FROMPEER")),
              QStringLiteral("two"));

    // Both processes write at once; every value of both survives.
    constexpr int kCount = 40;
    QProcess writer;
    // Start returns without waiting for the end, so the helper can write its 40 values while the
    // loop below writes others to the same key.
    peer.Start(writer, {QStringLiteral("write-many"), key, QStringLiteral("Peer"),
                        QString::number(kCount)});
    // Waiting for the start keeps the loop from running before the helper exists, which makes
    // overlapping writes likely, though the timing is not fixed.
    ASSERT_TRUE(writer.waitForStarted(30000));
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(m_store.WriteDword(kRuntimeConfigKey, QStringLiteral("Test%1").arg(i),
                                       static_cast<quint32>(i)));
    }
    ASSERT_TRUE(writer.waitForFinished(30000));
    // The helper exits with 1 at its first refused write, so zero means that its 40 writes were
    // accepted, including those made under contention.
    ASSERT_EQ(writer.exitCode(), 0);
    const auto names = m_store.ValueNames(kRuntimeConfigKey);
    ASSERT_TRUE(names);
    // 2 * 40 + 2 = 82: forty values from each process, plus FromTest and FromPeer. A writer that
    // saved a stale view of the file would drop some of the other's values and lower the count.
    EXPECT_EQ(names->size(), 2 * kCount + 2);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(m_store.ReadDword(kRuntimeConfigKey, QStringLiteral("Peer%1").arg(i)),
                  static_cast<quint32>(i));
        EXPECT_EQ(m_store.ReadDword(kRuntimeConfigKey, QStringLiteral("Test%1").arg(i)),
                  static_cast<quint32>(i));
    }
}

// A store on an unusable path can still be constructed; the failure appears in the operations,
// which report AccessDenied and leave what is on disk as it was.
TEST_F(RegistryStoreTest, WritesToAnUnwritableFileFail)
{
    // A file below a plain file can be neither created nor written, whoever runs the test.
    const QString blocker = m_folder + QStringLiteral("/blocker");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString unwritablePaths[] = {blocker + QStringLiteral("/HourloomKQ.ini"),
                                       m_folder}; // a folder in place of the file
    // The first path needs a folder where a plain file stands, and the second is itself a folder.
    // Neither obstacle depends on permissions, so these cases also hold for root.
    for (const QString& path : unwritablePaths) {
        RegistryStore store(path);
        RegistryProfile profile(store, QStringLiteral("Quillbrook\\HourloomKQ"));
        EXPECT_FALSE(store.CreateKey(kRuntimeConfigKey)) << path.toStdString();
        EXPECT_EQ(store.LastError(), RegistryError::AccessDenied);
        EXPECT_FALSE(
            store.WriteString(kRuntimeConfigKey, QStringLiteral("v"), QStringLiteral("x")));
        EXPECT_EQ(store.LastError(), RegistryError::AccessDenied);
        EXPECT_FALSE(store.WriteBinary(kRuntimeConfigKey, QStringLiteral("b"), QByteArray("x")));
        EXPECT_FALSE(profile.WriteProfileInt(QStringLiteral("CoreRuntime"),
                                             QStringLiteral("VirtualCfgObj0001"), 1));
        // Nothing could be stored, so the read must fail too. A hit would mean that a refused
        // write had stayed in memory.
        EXPECT_FALSE(store.ReadString(kRuntimeConfigKey, QStringLiteral("v")));
    }
    EXPECT_EQ(testenv::fileBytes(blocker), QByteArray());

    // Permissions bind only a user other than root.
    if (geteuid() != 0) {
        ASSERT_TRUE(
            m_store.WriteString(kRuntimeConfigKey, QStringLiteral("v"), QStringLiteral("old")));
        // Only the file loses its write permission, not its folder. On Unix a file can be replaced
        // by a rename with folder permission alone, so the refusal must respect the file's own
        // mode.
        ASSERT_TRUE(QFile::setPermissions(m_file, QFileDevice::ReadOwner));
        EXPECT_FALSE(
            m_store.WriteString(kRuntimeConfigKey, QStringLiteral("v"), QStringLiteral("new")));
        EXPECT_EQ(m_store.LastError(), RegistryError::AccessDenied);
        // The file is still readable, and the refused text must not show through this same store,
        // either from disk or from memory.
        EXPECT_EQ(m_store.ReadString(kRuntimeConfigKey, QStringLiteral("v")),
                  QStringLiteral("old"));
        QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// A section is a subkey of the program key and an entry is a value in it, so what the profile
// writes is visible to the store. Getters return the default, or nothing for binary data, when the
// entry's kind does not match.
TEST_F(RegistryStoreTest, ProfileEntriesLieInSectionsBelowTheProgramKey)
{
    RegistryProfile profile(m_store, QStringLiteral("Quillbrook\\HourloomKQ"));
    const QString core = QStringLiteral("CoreRuntime");
    ASSERT_TRUE(profile.WriteProfileString(QStringLiteral("DataSources"),
                                           QStringLiteral("MasterDbType"),
                                           QStringLiteral("Microsoft Access 2000 (Jet 4.0)")));
    // A negative number must come back with its sign, which the read of virtualcfgobj0033 checks.
    ASSERT_TRUE(profile.WriteProfileInt(core, QStringLiteral("VirtualCfgObj0033"), -1));
    ASSERT_TRUE(
        profile.WriteProfileString(core, QStringLiteral("VirtualCfgObj0051"), QStringLiteral("7")));
    // The dot belongs to the entry's name and does not start another level.
    ASSERT_TRUE(profile.WriteProfileInt(QStringLiteral("AccelsMain"),
                                        QStringLiteral("VirtualAccelObj0000.Flags"), 0x09));
    // The length is passed because the data begins with NUL, which would otherwise end it at zero
    // bytes.
    ASSERT_TRUE(profile.WriteProfileBinary(QStringLiteral("General"), QStringLiteral("Blob"),
                                           QByteArray("\0\1\2", 3)));

    EXPECT_EQ(m_store.ReadString(kProgramKey.Child(QStringLiteral("DataSources")),
                                 QStringLiteral("MasterDbType")),
              QStringLiteral("Microsoft Access 2000 (Jet 4.0)"));
    EXPECT_EQ(m_store.SubkeyNames(kProgramKey),
              (QStringList{QStringLiteral("AccelsMain"), core, QStringLiteral("DataSources"),
                           QStringLiteral("General")}));
    EXPECT_EQ(profile.GetProfileInt(core, QStringLiteral("virtualcfgobj0033"), 0), -1);
    EXPECT_EQ(profile.GetProfileInt(QStringLiteral("accelsmain"),
                                    QStringLiteral("VirtualAccelObj0000.flags"), 0),
              9);
    EXPECT_EQ(profile.GetProfileBinary(QStringLiteral("GENERAL"), QStringLiteral("blob")),
              QByteArray("\0\1\2", 3));
    // An entry of another kind reads as missing.
    EXPECT_EQ(profile.GetProfileInt(core, QStringLiteral("VirtualCfgObj0051"), 42), 42);
    // The entry holds the number -1, and asking for text gives the default "d" rather than "-1".
    // In the same way, the text "7" read as a number gives 42.
    EXPECT_EQ(
        profile.GetProfileString(core, QStringLiteral("VirtualCfgObj0033"), QStringLiteral("d")),
        QStringLiteral("d"));
    EXPECT_FALSE(profile.GetProfileBinary(core, QStringLiteral("VirtualCfgObj0051")));
    EXPECT_EQ(profile.GetProfileString(core, QStringLiteral("VirtualCfgObj0051")),
              QStringLiteral("7"));
}

// ReplaceValues swaps the whole set of a key's values in one call and leaves its subkeys alone,
// unlike a delete followed by new writes, which would lose them.
TEST_F(RegistryStoreTest, ReplacingValuesLeavesOnlyTheNewOnesAndKeepsSubkeys)
{
    const RegistryPath entry =
        kRuntimeConfigKey.Child(QStringLiteral("QueriesTime")).Child(QStringLiteral("Last week"));
    ASSERT_TRUE(m_store.WriteString(entry, QStringLiteral("Client"), QStringLiteral("Acme")));
    ASSERT_TRUE(m_store.WriteDword(entry, QStringLiteral("Period"), 3));
    ASSERT_TRUE(m_store.CreateKey(entry.Child(QStringLiteral("Inner"))));

    // PERIOD changes both its spelling and its kind, from number to bytes. Note and note are one
    // name given twice: the first spelling stays and the last value, "b", wins.
    ASSERT_TRUE(m_store.ReplaceValues(
        entry, {{QStringLiteral("PERIOD"), RegistryValue(QByteArray("\x01", 1))},
                {QStringLiteral("Note"), RegistryValue(QStringLiteral("a"))},
                {QStringLiteral("note"), RegistryValue(QStringLiteral("b"))}}));
    const RegistryStore peer(m_file);
    // The earlier values are gone, so the new spelling is the one kept.
    EXPECT_EQ(peer.ValueNames(entry),
              QStringList({QStringLiteral("Note"), QStringLiteral("PERIOD")}));
    EXPECT_EQ(peer.ReadBinary(entry, QStringLiteral("period")), QByteArray("\x01", 1));
    EXPECT_EQ(peer.ReadString(entry, QStringLiteral("NOTE")), QStringLiteral("b"));
    // Client is absent from the new set, so it must be gone and not merely left unwritten.
    EXPECT_FALSE(peer.ValueExists(entry, QStringLiteral("Client")));
    EXPECT_EQ(peer.SubkeyNames(entry), QStringList({QStringLiteral("Inner")}));

    // A new key is made with its parents; an empty name is refused and writes nothing.
    const RegistryPath fresh =
        kRuntimeConfigKey.Child(QStringLiteral("New")).Child(QStringLiteral("a/b"));
    // An empty set is valid and still creates the key with its missing parent. "a/b" is one name
    // here, so two levels are made and not three.
    EXPECT_TRUE(m_store.ReplaceValues(fresh, {}));
    EXPECT_TRUE(peer.KeyExists(fresh));
    const QByteArray before = testenv::fileBytes(m_file);
    // The path ends in an empty name, so the call must fail before it writes anything, even though
    // the values themselves are valid.
    EXPECT_FALSE(m_store.ReplaceValues(kRuntimeConfigKey.Child(QString()),
                                       {{QStringLiteral("x"), RegistryValue(quint32(1))}}));
    EXPECT_EQ(m_store.LastError(), RegistryError::InvalidName);
    EXPECT_EQ(testenv::fileBytes(m_file), before);
}

} // namespace
