#include "platform/ini_document.h"
#include "platform/registry_store.h"
#include "tests/platform/file_step_faults.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <ostream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const RegistryPath kConfigKey = RegistryPath::Parse(u"Software\\Quillbrook\\HourloomKQ\\Cfg");

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

mode_t Mode(const QString& path)
{
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

const QStringList kAwkwardTexts = {
    QString(),
    QStringLiteral("plain"),
    QStringLiteral("  spaced  "),
    QStringLiteral("a,b;c=d \"quoted\" 'single'"),
    QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = C:\\Data\\hourloom.mdb;"),
    QStringLiteral("line1\r\nline2\nline3\ttab\a\b\f\v"),
    QStringLiteral("@ByteArray(abc)"),
    QStringLiteral("@@"),
    QStringLiteral("#;[x] 100%"),
    QStringLiteral("\u00e9t\u00e9 \u65e5\u672c \U0001F600"),
    QString(QChar(1)) + QStringLiteral("1f") + QChar(0x1f) + QStringLiteral("a"),
    QStringLiteral("nul") + QChar(0) + QStringLiteral("7inside"),
    QStringLiteral("\x7f del"),
    QStringLiteral("sz:Name:ends with a backslash\\"),
};

} // namespace

// The file stays readable by QSettings and QSettings' files stay readable by the store.
TEST(IniDocument, TextsRoundTripBetweenQSettingsAndTheDocument)
{
    const QString folder = testenv::scratchDir(QStringLiteral("ini-compat"));
    const QString byQt = folder + QStringLiteral("/qt.ini");
    {
        QSettings settings(byQt, QSettings::IniFormat);
        for (qsizetype i = 0; i < kAwkwardTexts.size(); ++i)
            settings.setValue(QStringLiteral("root.sec/v%1").arg(i), kAwkwardTexts[i]);
    }
    IniDocument::ParseError error = IniDocument::ParseError::Malformed;
    const auto parsed = IniDocument::Parse(testenv::fileBytes(byQt), {}, error);
    ASSERT_TRUE(parsed);
    IniDocument ours;
    for (qsizetype i = 0; i < kAwkwardTexts.size(); ++i) {
        const QString entry = QStringLiteral("v%1").arg(i);
        const QByteArray* raw = parsed->RawValue(QStringLiteral("root.sec"), entry);
        ASSERT_TRUE(raw) << entry.toStdString();
        EXPECT_EQ(IniDocument::DecodeValue(*raw), kAwkwardTexts[i]) << i;
        EXPECT_EQ(IniDocument::EncodeValue(kAwkwardTexts[i]), *raw) << i;
        ours.SetValue(QStringLiteral("root.sec"), entry, kAwkwardTexts[i]);
    }

    const QString byUs = folder + QStringLiteral("/ours.ini");
    WriteBytes(byUs, ours.Serialize());
    const QSettings settings(byUs, QSettings::IniFormat);
    ASSERT_EQ(settings.status(), QSettings::NoError);
    for (qsizetype i = 0; i < kAwkwardTexts.size(); ++i) {
        EXPECT_EQ(settings.value(QStringLiteral("root.sec/v%1").arg(i)), kAwkwardTexts[i]) << i;
    }
}

// A quote in a section header or a key opens no quoted text, so it never takes the lines after
// it along, neither when read nor when written back.
TEST(IniDocument, AQuoteInASectionNameOrKeyStaysOnItsLine)
{
    IniDocument::ParseError error = IniDocument::ParseError::None;
    const auto read =
        IniDocument::Parse(QByteArray("[s=\"x]\na\"b=1\nc=2\n\n[t]\nd=\"q\"\n"), {}, error);
    ASSERT_TRUE(read);
    const auto again = IniDocument::Parse(read->Serialize(), {}, error);
    ASSERT_TRUE(again);
    for (const auto& document : {read, again}) {
        EXPECT_EQ(document->EntryNames("s=\"x"), (QStringList{"a\"b", "c"}));
        EXPECT_EQ(IniDocument::DecodeValue(*document->RawValue("s=\"x", "c")), QStringLiteral("2"));
        EXPECT_EQ(IniDocument::DecodeValue(*document->RawValue("t", "d")), QStringLiteral("q"));
    }
}

// The file's last line may end inside quotes or in a backslash that escapes nothing (a cut
// write). Written back with other entries and sections after it in order, it joins none of
// them and is kept as it was read, so whoever reads it still sees the cut.
TEST(IniDocument, AnOpenEndOfTheFileJoinsNoLineWhenWrittenBack)
{
    struct Case {
        const char* last;
        QString text;
    };
    const Case cases[] = {
        {"a=C:\\\\Data\\\\\\", QStringLiteral("C:\\Data\\")},
        {"a=x \\", QStringLiteral("x ")},
        {"a=\\x41\\", QStringLiteral("A")},
        {"a=two\\\\", QStringLiteral("two\\")},
        {"a=\"open, quote\n", QStringLiteral("open, quote")},
        {"a=\"x \\", QStringLiteral("x ")},
        {"a=\"x\\\"", QStringLiteral("x\"")},
        {"a=C:\\\n\\", QStringLiteral("C:")},
        {"a=y \\\r\n\\", QStringLiteral("y ")},
    };
    for (const Case& c : cases) {
        IniDocument::ParseError error = IniDocument::ParseError::None;
        auto read = IniDocument::Parse(QByteArray("[s]\nb=1\n") + c.last, {}, error);
        ASSERT_TRUE(read) << c.last;
        EXPECT_EQ(IniDocument::DecodeValue(*read->RawValue("s", "a")), c.text) << c.last;
        const QByteArray raw = *read->RawValue("s", "a");
        read->SetValue(QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("3"));
        read->SetValue(QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("4"));
        const auto again = IniDocument::Parse(read->Serialize(), {}, error);
        ASSERT_TRUE(again) << c.last;
        EXPECT_EQ(again->EntryNames("s"), (QStringList{"a", "b", "c"})) << c.last;
        EXPECT_EQ(*again->RawValue("s", "a"), raw) << c.last;
        EXPECT_EQ(IniDocument::DecodeValue(*again->RawValue("s", "a")), c.text) << c.last;
        EXPECT_EQ(IniDocument::DecodeValue(*again->RawValue("s", "b")), QStringLiteral("1"));
        EXPECT_EQ(IniDocument::DecodeValue(*again->RawValue("s", "c")), QStringLiteral("3"));
        ASSERT_TRUE(again->RawValue("t", "d")) << c.last;
        EXPECT_EQ(IniDocument::DecodeValue(*again->RawValue("t", "d")), QStringLiteral("4"));
    }
    // An escape of nothing also ends a value before a blank or comment line; only the file's
    // last line stays open, so every value reads back as it was read.
    const struct {
        const char* file;
        const char* a;
    } closedBefore[] = {{"[s]\na=x\\\n;c\nb=y\\", "x"}, {"[s]\na=x \\\n\n[t]\nb=\"y", "x "}};
    for (const auto& c : closedBefore) {
        IniDocument::ParseError error = IniDocument::ParseError::None;
        const auto read = IniDocument::Parse(QByteArray(c.file), {}, error);
        ASSERT_TRUE(read) << c.file;
        const auto again = IniDocument::Parse(read->Serialize(), {}, error);
        ASSERT_TRUE(again) << c.file;
        EXPECT_EQ(again->SectionsWithPrefix({}), read->SectionsWithPrefix({})) << c.file;
        for (const QString& section : read->SectionsWithPrefix({})) {
            EXPECT_EQ(again->EntryNames(section), read->EntryNames(section)) << c.file;
            for (const QString& entry : read->EntryNames(section)) {
                ASSERT_TRUE(again->RawValue(section, entry)) << c.file;
                EXPECT_EQ(*again->RawValue(section, entry), *read->RawValue(section, entry))
                    << c.file;
            }
        }
        EXPECT_EQ(IniDocument::DecodeValue(*again->RawValue("s", "a")), QString::fromLatin1(c.a))
            << c.file;
    }
    // Only one line can be last: a second open value (moved with its key) is closed instead,
    // reading the same.
    {
        IniDocument::ParseError error = IniDocument::ParseError::None;
        auto read = IniDocument::Parse(QByteArray("[s]\na=\"cut\n"), {}, error);
        ASSERT_TRUE(read);
        read->SetRawValue(QStringLiteral("r"), QStringLiteral("m"), "y \\");
        read->SetRawValue(QStringLiteral("t"), QStringLiteral("m"), "\"q");
        const auto again = IniDocument::Parse(read->Serialize(), {}, error);
        ASSERT_TRUE(again);
        const struct {
            const char* section;
            const char* entry;
            const char* text;
        } entries[] = {{"r", "m", "y "}, {"s", "a", "cut"}, {"t", "m", "q"}};
        for (const auto& e : entries) {
            EXPECT_EQ(again->EntryNames(QString::fromLatin1(e.section)).size(), 1) << e.section;
            const QByteArray* value =
                again->RawValue(QString::fromLatin1(e.section), QString::fromLatin1(e.entry));
            ASSERT_TRUE(value) << e.section;
            EXPECT_EQ(IniDocument::DecodeValue(*value), QString::fromLatin1(e.text)) << e.section;
        }
    }
    // A key whose "=" an escaped line end moved to the next line keeps no escape that would
    // hide the "=" when written back.
    for (const char* file : {"[s]\nk\\\r=v\nb=1\n", "[s]\nk\\\t\\\r=v\nb=1\n"}) {
        IniDocument::ParseError error = IniDocument::ParseError::None;
        const auto key = IniDocument::Parse(QByteArray(file), {}, error);
        ASSERT_TRUE(key);
        const auto keyAgain = IniDocument::Parse(key->Serialize(), {}, error);
        ASSERT_TRUE(keyAgain);
        EXPECT_EQ(keyAgain->EntryNames("s"), (QStringList{"b", "k"})) << file;
        EXPECT_EQ(IniDocument::DecodeValue(*keyAgain->RawValue("s", "k")), QStringLiteral("v"));
    }
}

// Half a surrogate pair (read from an escape in a damaged or hand-edited file) has no UTF-8
// form, and a byte order mark is dropped by UTF-8 readers where it starts what they decode: both
// are written as escapes, which this reader and QSettings read back as they were.
TEST(IniDocument, TextsWithoutAPlainUtf8FormAreWrittenAsEscapes)
{
    const QChar mark(QChar::ByteOrderMark);
    struct Case {
        QByteArray raw; ///< the value as a file holds it; empty for a text never read
        QString text;
    };
    const Case cases[] = {
        {"\\777377", QString(mark)},
        {"\\xfeff", QString(mark)},
        {"\xEF\xBB\xBF", QString(mark)},
        {"a \xEF\xBB\xBF\xEF\xBB\xBF\xC3\xA9", QStringLiteral("a ") + mark + mark + u'\u00e9'},
        {"\\xd800", QString(QChar(0xd800))},
        {"\\xdc00z", QChar(0xdc00) + QStringLiteral("z")},
        {"\\154000", QString(QChar(0xd800))},
        {"\\xd83d\\xde00", QStringLiteral("\U0001F600")},
        {{}, mark + QStringLiteral("feff")},
        {{}, QStringLiteral("\u00e9") + mark + QStringLiteral("\u00e9")},
        {{}, QString(QChar(0xde2d)) + QStringLiteral("e2d")},
        {{}, QStringLiteral("a") + QChar(0xd83d) + QStringLiteral("1 \u00e9")},
        {{}, QString(QChar(0xdc00)) + QStringLiteral("\U0001F600") + QChar(0xd800)},
    };
    const QString path =
        testenv::scratchDir(QStringLiteral("ini-surrogates")) + QStringLiteral("/surrogates.ini");
    IniDocument document;
    for (qsizetype i = 0; i < std::ssize(cases); ++i) {
        const Case& c = cases[i];
        if (!c.raw.isEmpty()) {
            EXPECT_EQ(IniDocument::DecodeValue(c.raw), c.text) << i;
        }
        EXPECT_EQ(IniDocument::DecodeValue(IniDocument::EncodeValue(c.text)), c.text) << i;
        document.SetValue(QStringLiteral("s"), QStringLiteral("v%1").arg(i), c.text);
    }
    WriteBytes(path, document.Serialize());
    const QSettings settings(path, QSettings::IniFormat);
    for (qsizetype i = 0; i < std::ssize(cases); ++i) {
        EXPECT_EQ(settings.value(QStringLiteral("s/v%1").arg(i)).toString(), cases[i].text) << i;
    }
}

// A byte order mark that starts a later line (a line of a joined file) belongs to the name it
// starts, as it is written back: it never turns the line into a section header. The mark an
// editor puts at the start of the file is the file's, not its first line's.
TEST(IniDocument, AByteOrderMarkStartingANameStaysInIt)
{
    const QString mark(QChar::ByteOrderMark);
    IniDocument::ParseError error = IniDocument::ParseError::Malformed;
    const auto read = IniDocument::Parse(
        QByteArray("\xEF\xBB\xBFk=1\n\xEF\xBB\xBFm=2\n[\xEF\xBB\xBFs]\n\xEF\xBB\xBF[B=]\n"), {},
        error);
    ASSERT_TRUE(read);
    const auto again = IniDocument::Parse(read->Serialize(), {}, error);
    ASSERT_TRUE(again);
    for (const IniDocument* document : {&*read, &*again}) {
        EXPECT_EQ(document->SectionsWithPrefix({}), QStringList({"General", mark + "s"}));
        EXPECT_EQ(document->EntryNames("General"), QStringList({"k", mark + "m"}));
        EXPECT_EQ(document->EntryNames(mark + "s"), QStringList({mark + "[B"}));
    }
    // A file saved by an editor that marks its encoding keeps its first section.
    const auto edited =
        IniDocument::Parse(QByteArray("\xEF\xBB\xBF[Options]\nShowTree=1\n"), {}, error);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->SectionsWithPrefix({}), QStringList({"Options"}));
    EXPECT_EQ(edited->EntryNames("Options"), QStringList({"ShowTree"}));
}

TEST(IniDocument, ListsAndTypedFormsAreNotTexts)
{
    for (const char* raw : {"a, b", "@ByteArray(x)", "@Variant(\\0\\0)", "@Invalid()"})
        EXPECT_FALSE(IniDocument::DecodeValue(QByteArray(raw))) << raw;
    EXPECT_EQ(IniDocument::DecodeValue(QByteArray("\"a, b\"")), QStringLiteral("a, b"));
    EXPECT_EQ(IniDocument::DecodeValue(QByteArray("@@x")), QStringLiteral("@x"));
}

TEST(IniDocument, CommentsContinuationsAndUnknownLines)
{
    IniDocument::ParseError error = IniDocument::ParseError::None;
    const auto document = IniDocument::Parse(QByteArray("; comment\r\n[s]\r\n a = 1 ; note\r\n"
                                                        "b=\"x\ny\"\nc=one\\\ntwo\n"),
                                             {}, error);
    ASSERT_TRUE(document);
    EXPECT_EQ(IniDocument::DecodeValue(*document->RawValue("s", "a")), QStringLiteral("1"));
    EXPECT_EQ(IniDocument::DecodeValue(*document->RawValue("s", "b")), QStringLiteral("x\ny"));
    EXPECT_EQ(IniDocument::DecodeValue(*document->RawValue("s", "c")), QStringLiteral("onetwo"));
    for (const char* malformed : {"[unclosed\na=1\n", "not a settings file\nat all\n"}) {
        EXPECT_FALSE(IniDocument::Parse(QByteArray(malformed), {}, error)) << malformed;
        EXPECT_EQ(error, IniDocument::ParseError::Malformed) << malformed;
    }
    // A line without "=" is passed over; the rest of its section stays.
    const auto stray = IniDocument::Parse(QByteArray("[s]\na=1\nno equals sign\nb=2\n"), {}, error);
    ASSERT_TRUE(stray);
    EXPECT_EQ(error, IniDocument::ParseError::None);
    EXPECT_EQ(stray->EntryNames("s"), (QStringList{"a", "b"}));
}

class RegistryFileTest : public testing::Test {
protected:
    RegistryFileTest()
        : m_folder(testenv::scratchDir(QStringLiteral("registry-file")))
        , m_file(m_folder + QStringLiteral("/HourloomKQ.ini"))
        , m_store(m_file)
    {
    }

    QString m_folder;
    QString m_file;
    RegistryStore m_store;
};

TEST_F(RegistryFileTest, ABatchWritesTheFileOnceAtItsCommit)
{
    ASSERT_TRUE(m_store.WriteString(kConfigKey, QStringLiteral("before"), QStringLiteral("1")));
    const QByteArray before = testenv::fileBytes(m_file);
    RegistryStore other(m_file); // another store of this process shares the batch
    {
        RegistryBatch batch(m_store);
        for (quint32 i = 0; i < 200; ++i)
            ASSERT_TRUE(other.WriteDword(kConfigKey, QStringLiteral("Obj%1").arg(i), i));
        ASSERT_TRUE(m_store.DeleteValue(kConfigKey, QStringLiteral("before")));
        EXPECT_EQ(m_store.ReadDword(kConfigKey, QStringLiteral("obj199")), 199u);
        EXPECT_EQ(testenv::fileBytes(m_file), before);
        ASSERT_TRUE(batch.Commit());
    }
    QFile::copy(m_file, m_folder + QStringLiteral("/copy.ini"));
    const RegistryStore reopened(m_folder + QStringLiteral("/copy.ini"));
    EXPECT_EQ(reopened.ValueNames(kConfigKey)->size(), 200);
    EXPECT_EQ(reopened.ReadDword(kConfigKey, QStringLiteral("Obj7")), 7u);
}

TEST_F(RegistryFileTest, ABatchKeepsWhatAnotherProcessWroteMeanwhile)
{
    ASSERT_TRUE(m_store.WriteString(kConfigKey, QStringLiteral("mine"), QStringLiteral("0")));
    RegistryBatch batch(m_store);
    ASSERT_TRUE(m_store.WriteString(kConfigKey, QStringLiteral("mine"), QStringLiteral("1")));
    QProcess peer;
    peer.start(QStringLiteral(HOURLOOM_REGISTRY_PEER),
               {m_file, QStringLiteral("write"), kConfigKey.ToString(), QStringLiteral("theirs"),
                QStringLiteral("2")});
    ASSERT_TRUE(peer.waitForFinished(30000));
    ASSERT_EQ(peer.exitCode(), 0);
    ASSERT_TRUE(batch.Commit());
    EXPECT_EQ(m_store.ReadString(kConfigKey, QStringLiteral("mine")), QStringLiteral("1"));
    EXPECT_EQ(m_store.ReadString(kConfigKey, QStringLiteral("theirs")), QStringLiteral("2"));
}

TEST_F(RegistryFileTest, WritersTakeTurnsAndALockLeftBehindHoldsNoOneUp)
{
    const QByteArray lockPath = QFile::encodeName(m_file + QStringLiteral(".lock"));
    const auto peerWrite = [this](QProcess& peer, const QString& value) {
        peer.start(QStringLiteral(HOURLOOM_REGISTRY_PEER),
                   {m_file, QStringLiteral("write"), kConfigKey.ToString(),
                    QStringLiteral("theirs"), value});
    };
    // Left by writers that ended: an empty file, and one naming a process long gone.
    for (const QByteArray& left : {QByteArray(), QByteArray("999999\nHourloom\nhost\n")}) {
        WriteBytes(QFile::decodeName(lockPath), left);
        QProcess peer;
        peerWrite(peer, QStringLiteral("free"));
        ASSERT_TRUE(peer.waitForFinished(30000));
        EXPECT_EQ(peer.exitCode(), 0);
        EXPECT_EQ(m_store.ReadString(kConfigKey, QStringLiteral("theirs")), QStringLiteral("free"));
    }

    // While another writer has its turn, a write waits for it and then goes ahead.
    const int held = open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    QProcess peer;
    peerWrite(peer, QStringLiteral("after"));
    EXPECT_FALSE(peer.waitForFinished(500));
    EXPECT_EQ(m_store.ReadString(kConfigKey, QStringLiteral("theirs")), QStringLiteral("free"));
    // Ending the holder (a kill does the same) ends its turn.
    close(held);
    ASSERT_TRUE(peer.waitForFinished(30000));
    EXPECT_EQ(peer.exitCode(), 0);
    EXPECT_EQ(m_store.ReadString(kConfigKey, QStringLiteral("theirs")), QStringLiteral("after"));
}

TEST_F(RegistryFileTest, ABatchTheFileRefusesLeavesNothingBehind)
{
    RegistryBatch batch(m_store);
    ASSERT_TRUE(m_store.WriteString(kConfigKey, QStringLiteral("v"), QStringLiteral("x")));
    // Another writer leaves a file that cannot be read before the batch is written.
    WriteBytes(m_file, "not an ini line\n");
    EXPECT_FALSE(batch.Commit());
    EXPECT_EQ(m_store.LastError(), RegistryError::Corrupt);
    EXPECT_EQ(testenv::fileBytes(m_file), "not an ini line\n");
    WriteBytes(m_file, "");
    EXPECT_FALSE(m_store.ReadString(kConfigKey, QStringLiteral("v")));
    EXPECT_EQ(m_store.LastError(), RegistryError::NotFound);
}

TEST_F(RegistryFileTest, AChangeThatKeepsTheFileSizeAndTimeIsSeen)
{
    ASSERT_TRUE(m_store.WriteString(kConfigKey, QStringLiteral("v"), QStringLiteral("aaaa")));
    ASSERT_EQ(m_store.ReadString(kConfigKey, QStringLiteral("v")), QStringLiteral("aaaa"));
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(m_file).constData(), &before), 0);

    // Another writer changes the file in place within the same tick of a coarse clock.
    QByteArray bytes = testenv::fileBytes(m_file);
    bytes.replace("aaaa", "bbbb");
    {
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(m_file).constData(), times, 0), 0);
    EXPECT_EQ(m_store.ReadString(kConfigKey, QStringLiteral("v")), QStringLiteral("bbbb"));
}

TEST_F(RegistryFileTest, AFileBeyondTheBoundsIsRefusedAndLeftAsItIs)
{
    struct Case {
        const char* what;
        QByteArray content;
    };
    const QByteArray line = "x=sz:X:" + QByteArray(1000, 'y') + '\n';
    QByteArray manyEntries;
    for (int i = 0; i < 600'000; ++i)
        manyEntries += "e" + QByteArray::number(i) + "=1\n";
    const Case cases[] = {
        {"tens of megabytes", "[root]\n" + line.repeated(17 * 1024)},
        {"too many entries", "[root]\n" + manyEntries},
    };
    for (const Case& c : cases) {
        WriteBytes(m_file, c.content);
        EXPECT_FALSE(m_store.KeyExists(kConfigKey)) << c.what;
        EXPECT_EQ(m_store.LastError(), RegistryError::TooLarge) << c.what;
        EXPECT_FALSE(m_store.WriteString(kConfigKey, QStringLiteral("v"), QStringLiteral("x")))
            << c.what;
        EXPECT_EQ(m_store.LastError(), RegistryError::TooLarge) << c.what;
        EXPECT_EQ(QFileInfo(m_file).size(), c.content.size()) << c.what;
    }
}

TEST_F(RegistryFileTest, ANewFileIsTheUsersAloneAndSoAreTheFoldersMadeForIt)
{
    const QString file = m_folder + QStringLiteral("/made/for/it/HourloomKQ.ini");
    RegistryStore store(file);
    ASSERT_TRUE(store.WriteString(kConfigKey, QStringLiteral("v"), QStringLiteral("x")));
    EXPECT_EQ(Mode(file), 0600u);
    for (const char* folder : {"/made", "/made/for", "/made/for/it"})
        EXPECT_EQ(Mode(m_folder + QLatin1String(folder)), 0700u) << folder;

    // A file the user opened up keeps the mode chosen.
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0644), 0);
    ASSERT_TRUE(store.WriteString(kConfigKey, QStringLiteral("v"), QStringLiteral("y")));
    EXPECT_EQ(Mode(file), 0644u);
}

// A save with each of its file steps failing in turn: the old file stays byte for byte, nothing
// is left beside it, and the caller hears the system's reason.
TEST(ReplaceFileWhole, EachFailingStepLeavesTheOldFileAndSaysWhy)
{
    const QString folder = testenv::scratchDir(QStringLiteral("replace-whole"));
    const QString path = folder + QStringLiteral("/HKLM.ini");
    const QByteArray before = "[root]\nkept=1\n";
    const QByteArray after = QByteArray("[root]\nnew=2\n").repeated(5000);
    WriteBytes(path, before);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const QStringList entries = filefaults::FolderEntries(folder);

    bool saved = false;
    QString error;
    const int steps = filefaults::ForEachFailingStep(
        [&] { saved = ReplaceFileWhole(path, after, error, 0600, FolderSync::No); },
        [&](const filefaults::InjectedFault& fault) {
            EXPECT_FALSE(saved) << fault.at;
            EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
            EXPECT_TRUE(error.contains(qt_error_string(ENOSPC))) << error.toStdString();
            EXPECT_EQ(testenv::fileBytes(path), before) << fault.at;
            EXPECT_EQ(filefaults::FolderEntries(folder), entries) << fault.at;
        },
        ENOSPC);
    // Make, write, force to the disk, close, rename.
    EXPECT_GE(steps, 5);
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(testenv::fileBytes(path), after);
    EXPECT_EQ(Mode(path), 0640u);
    EXPECT_EQ(filefaults::FolderEntries(folder), entries);
}

TEST_F(RegistryFileTest, NewFilesThatAWriteLeftUnplacedAreTakenAwayLater)
{
    ASSERT_TRUE(m_store.WriteString(kConfigKey, QStringLiteral("kept"), QStringLiteral("1")));
    const QByteArray kept = testenv::fileBytes(m_file);
    // The folder taken away while a write is under way, at each of its steps, and put back:
    // a new file made before the rename is left, as its name is gone when it is removed.
    const QString away = m_folder + QStringLiteral("-away");
    int leftBehind = 0;
    for (int at = 1; at <= 5; ++at) {
        int steps = 0;
        SetFileStepFault([&](FileStep) {
            if (++steps == at) {
                EXPECT_TRUE(QDir().rename(m_folder, away));
            }
            return 0;
        });
        EXPECT_FALSE(m_store.WriteString(kConfigKey, QStringLiteral("new"), QStringLiteral("2")));
        SetFileStepFault({});
        ASSERT_TRUE(QDir().rename(away, m_folder)) << at;
        EXPECT_EQ(testenv::fileBytes(m_file), kept) << at;
        leftBehind = static_cast<int>(filefaults::FolderEntries(m_folder).size()) - 2;
        // Made, written, forced to the disk, closed: each run after the make leaves one more.
        EXPECT_EQ(leftBehind, at - 1) << at;
    }
    ASSERT_GT(leftBehind, 0);
    // Names that are not such new files stay: the lock, other files, other lengths.
    for (const char* name : {"HourloomKQ.ini.bak", "HourloomKQ.ini.Ab12Cd7", "Other.ini.Ab12Cd",
                             "HourloomKQ.ini.Ab-2Cd"})
        WriteBytes(m_folder + u'/' + QLatin1String(name), "other");
    const QStringList others = {
        QStringLiteral("HourloomKQ.ini"),         QStringLiteral("HourloomKQ.ini.Ab-2Cd"),
        QStringLiteral("HourloomKQ.ini.Ab12Cd7"), QStringLiteral("HourloomKQ.ini.bak"),
        QStringLiteral("HourloomKQ.ini.lock"),    QStringLiteral("Other.ini.Ab12Cd")};
    EXPECT_EQ(m_store.RemoveUnplacedWrites(), leftBehind);
    EXPECT_EQ(filefaults::FolderEntries(m_folder), others);
    EXPECT_EQ(testenv::fileBytes(m_file), kept);
    EXPECT_EQ(m_store.RemoveUnplacedWrites(), 0);
    EXPECT_TRUE(m_store.WriteString(kConfigKey, QStringLiteral("new"), QStringLiteral("2")));
}

TEST(ReplaceFileWhole, ANewFileFailingLeavesNoFileAndOneMadeIsTheUsersAlone)
{
    const QString folder = testenv::scratchDir(QStringLiteral("replace-new"));
    const QString path = folder + QStringLiteral("/HourloomKQ-machine.ini");
    bool saved = false;
    QString error;
    filefaults::ForEachFailingStep([&] { saved = ReplaceFileWhole(path, "[a]\nb=c\n", error); },
                                   [&](const filefaults::InjectedFault& fault) {
                                       EXPECT_TRUE(error.contains(qt_error_string(EIO)))
                                           << error.toStdString();
                                       if (fault.step == FileStep::SyncFolder) {
                                           // The rename was made: the new file stands, and the call
                                           // still says it failed.
                                           EXPECT_FALSE(saved);
                                           EXPECT_EQ(testenv::fileBytes(path), "[a]\nb=c\n");
                                           QFile::remove(path);
                                       }
                                       EXPECT_EQ(filefaults::FolderEntries(folder), QStringList())
                                           << fault.at;
                                   },
                                   EIO);
    ASSERT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(Mode(path), 0600u);
}

TEST(CommitSaveFile, AFileThatDoesNotFitIsDroppedAndTheOldOneStays)
{
    // Bytes that stay in the file's buffer until the commit, more than that buffer holds, and
    // no buffer at all: on a disk with room for 64 bytes, none of them takes the old file's place.
    const struct {
        const char* what;
        qsizetype size;
        QIODevice::OpenMode mode;
    } cases[] = {
        {"buffered until the commit", 200, QIODevice::WriteOnly},
        {"more than the buffer", 40000, QIODevice::WriteOnly},
        {"unbuffered", 200, QIODevice::WriteOnly | QIODevice::Unbuffered},
    };
    const QString folder = testenv::scratchDir(QStringLiteral("save-file"));
    const QString path = folder + QStringLiteral("/layout.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testenv::writeFile(path, "old"));
        const QByteArray bytes(c.size, 'n');
        bool saved = true;
        QString error;
        {
            QSaveFile file(path);
            ASSERT_TRUE(file.open(c.mode));
            const testsupport::FileSizeLimit limit(64);
            ASSERT_TRUE(limit.IsSet());
            saved = WriteAndCommitSaveFile(file, bytes, &error);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, qt_error_string(EFBIG));
        EXPECT_EQ(testenv::fileBytes(path), "old");
        EXPECT_EQ(filefaults::FolderEntries(folder), QStringList{"layout.json"});

        // With room, the file is replaced.
        QSaveFile file(path);
        ASSERT_TRUE(file.open(c.mode));
        ASSERT_TRUE(WriteAndCommitSaveFile(file, bytes, &error)) << error.toStdString();
        EXPECT_EQ(testenv::fileBytes(path), bytes);
    }
}

TEST(RegistryStoreFaults, AFailedSaveKeepsTheSettingsFileAndReportsTheReason)
{
    const QString folder = testenv::scratchDir(QStringLiteral("registry-faults"));
    const QString path = folder + QStringLiteral("/HourloomKQ.ini");
    {
        RegistryStore seed(path);
        ASSERT_TRUE(seed.WriteString(kConfigKey, QStringLiteral("DataSource"),
                                     QStringLiteral("/home/user/hourloom.db")));
        ASSERT_TRUE(seed.WriteDword(kConfigKey, QStringLiteral("Columns"), 7));
    }
    const QByteArray before = testenv::fileBytes(path);
    const QStringList entries = filefaults::FolderEntries(folder);

    RegistryStore store(path);
    bool saved = false;
    filefaults::ForEachFailingStep(
        [&] {
            RegistryBatch batch(store);
            store.WriteDword(kConfigKey, QStringLiteral("Columns"), 9);
            store.WriteString(kConfigKey, QStringLiteral("Window"), QStringLiteral("1,2,3,4"));
            saved = batch.Commit();
        },
        [&](const filefaults::InjectedFault& fault) {
            EXPECT_FALSE(saved) << fault.at;
            EXPECT_EQ(store.LastError(), RegistryError::AccessDenied);
            EXPECT_TRUE(store.LastWriteProblem().contains(qt_error_string(ENOSPC)))
                << store.LastWriteProblem().toStdString();
            EXPECT_EQ(testenv::fileBytes(path), before) << fault.at;
            EXPECT_EQ(filefaults::FolderEntries(folder), entries) << fault.at;
            // What the process reads next is what the file holds.
            EXPECT_EQ(store.ReadDword(kConfigKey, QStringLiteral("Columns")), 7u);
            EXPECT_FALSE(store.ValueExists(kConfigKey, QStringLiteral("Window")));
        },
        ENOSPC);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(store.LastWriteProblem().isEmpty());
    EXPECT_EQ(RegistryStore(path).ReadDword(kConfigKey, QStringLiteral("Columns")), 9u);
}
