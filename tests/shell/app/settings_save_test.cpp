// A save of the settings that the file does not take, at the window's closing: said once, with
// the file and the system's reason, and the file left whole. Once with each file step failing
// through the writer's hook, and once on a disk that is really full.

#include "tests/shell/startup_fixture.h"

#include "core/config/app_config.h"
#include "platform/file_writing.h"
#include "tests/platform/file_step_faults.h"
#include "tests/support/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/statvfs.h>

namespace {

class SettingsSave : public StartupTest {
protected:
    /// A settings file as a first start and its closing leave it.
    void MakeSettings()
    {
        auto app = Start();
        ASSERT_NE(app, nullptr);
        Close(app);
        m_settings = RegistryStore::DefaultUserFile();
        m_before = testenv::fileBytes(m_settings);
        ASSERT_FALSE(m_before.isEmpty());
    }

    /// Starts, turns off the question before deletions (an option of the Options sheet) and
    /// closes with `fault` failing the file's steps; the messages said at the closing.
    QList<MessageRequest> ChangeAnOptionAndClose(const FileStepFault& fault)
    {
        auto app = Start();
        EXPECT_NE(app, nullptr);
        if (!app)
            return {};
        GetAppCfg()->m_bConfirmDelete = false;
        const qsizetype before = m_messages.Requests().size();
        SetFileStepFault(fault);
        Close(app);
        SetFileStepFault({});
        return m_messages.Requests().mid(before);
    }

    /// What the next start reads of the option.
    bool ConfirmsDeletions()
    {
        auto app = Start();
        EXPECT_NE(app, nullptr);
        const bool confirms = app && GetAppCfg()->m_bConfirmDelete;
        if (app)
            Close(app);
        return confirms;
    }

    void ExpectSaidOnceAndKept(const QList<MessageRequest>& said, int error)
    {
        ASSERT_EQ(said.size(), 1);
        const QString& text = said[0].text;
        EXPECT_TRUE(text.startsWith(u"Hourloom could not save its settings:"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(m_settings + QStringLiteral(": ") + qt_error_string(error)))
            << text.toStdString();
        EXPECT_EQ(testenv::fileBytes(m_settings), m_before);
        // No new file of the save is left beside the settings.
        EXPECT_EQ(filefaults::FolderEntries(QFileInfo(m_settings).path())
                      .filter(QRegularExpression(QStringLiteral("\\.ini\\.[^.]{6}$"))),
                  QStringList());
    }

    QString m_settings;
    QByteArray m_before;
};

TEST_F(SettingsSave, ClosingWithAFailingWriteRenameOrSyncSaysSoOnceAndKeepsTheFile)
{
    MakeSettings();
    for (const FileStep failing : {FileStep::Write, FileStep::Sync, FileStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        const QList<MessageRequest> said =
            ChangeAnOptionAndClose([failing](FileStep step) { return step == failing ? EIO : 0; });
        ExpectSaidOnceAndKept(said, EIO);
        EXPECT_TRUE(ConfirmsDeletions()) << "the change was not stored";
    }
    // Without a failure the same closing stores the change and says nothing.
    EXPECT_TRUE(ChangeAnOptionAndClose({}).isEmpty());
    EXPECT_FALSE(ConfirmsDeletions());
}

/// Where the settings live in the run on a full disk; empty in the run that makes that disk.
const char kFullDiskVariable[] = "HOURLOOM_TEST_FULL_SETTINGS_FOLDER";

/// Leaves `free` bytes of the file system of `folder` unused; false when it cannot.
bool FillLeaving(const QString& folder, qint64 free)
{
    struct statvfs disk {};
    if (statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return false;
    const qint64 available = static_cast<qint64>(disk.f_bavail) * disk.f_frsize;
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    return available > free && filler.open(QIODevice::WriteOnly) &&
           filler.write(QByteArray(available - free, 'x')) == available - free && filler.flush();
}

TEST_F(SettingsSave, ClosingOnAFullDiskSaysSoOnceAndKeepsTheFile)
{
    const QString folder = qEnvironmentVariable(kFullDiskVariable);
    if (folder.isEmpty()) {
        // This test again, in a process of its own that sees a 64 KiB file system mounted over
        // a folder, in a user and mount namespace of its own: no mount outside it.
        const QString mountPoint = testenv::scratchDir(QStringLiteral("full-disk"));
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("unshare"),
                  {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("mount -t tmpfs -o size=64k hourloom-full \"$1\" || exit 77\n"
                                  "%1=\"$1\" exec \"$2\" --gtest_filter=\"$3\"")
                       .arg(QString::fromLatin1(kFullDiskVariable)),
                   QStringLiteral("sh"), mountPoint, QCoreApplication::applicationFilePath(),
                   QStringLiteral("%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                               QString::fromLatin1(test->name()))});
        if (!run.waitForStarted())
            GTEST_SKIP() << "unshare cannot be started: " << run.errorString().toStdString();
        EXPECT_TRUE(run.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(run.readAll());
        if (output.contains(QStringLiteral("unshare failed")) || run.exitCode() == 77)
            GTEST_SKIP() << "no file system of our own can be mounted here: "
                         << output.toStdString();
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    const QString config = QDir(folder).filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    MakeSettings();
    ASSERT_TRUE(FillLeaving(folder, 4096));
    ExpectSaidOnceAndKept(ChangeAnOptionAndClose({}), ENOSPC);
    EXPECT_TRUE(ConfirmsDeletions()) << "the change was not stored";
}

} // namespace
