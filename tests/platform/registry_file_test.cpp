#include "platform/ini_document.h"
#include "platform/registry_store.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>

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
