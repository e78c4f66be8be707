// The install launcher with stub programs in place of the application manager and the sync
// manager: its quiet rule, its registry keys and their messages, the ini path it hands over and
// the order in which it stops and starts the sync manager.

#include "install/launcher.h"
#include "platform/activesync/partnership.h"
#include "tests/install/install_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The whole argument list is compared, not just searched for the switch: case, blanks and the
// number of arguments count. So "/quiet" followed by "now" is two arguments and is not quiet.
TEST(DeviceInstallCommandLine, OnlyTheExactQuietSwitchSilences)
{
    const struct {
        QStringList arguments;
        bool quiet;
    } cases[] = {
        {{QStringLiteral("/quiet")}, true},
        {{}, false},
        {{QStringLiteral("/QUIET")}, false},
        {{QStringLiteral("/Quiet")}, false},
        {{QStringLiteral(" /quiet")}, false},
        {{QStringLiteral("/quiet ")}, false},
        {{QStringLiteral("-quiet")}, false},
        {{QStringLiteral("/quiet"), QStringLiteral("now")}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsQuietCommandLine(c.arguments), c.quiet) << c.arguments.join(u'|').toStdString();
}

/// A launcher folder (with blanks) holding stub programs that log each start to one file:
/// "<program>|<working folder>|<argument>|...".
class LauncherTest : public testing::Test {
protected:
    // Both stubs are the same script and tell themselves apart by the name they were started
    // under. They append to the log, so its lines stand in the order of the starts. The log path
    // is in single quotes in the script because the folder name has blanks, which the shell would
    // otherwise split.
    void SetUp() override
    {
        m_folder = testenv::scratchDir(QStringLiteral("launcher")) +
                   QStringLiteral("/Program Files/Hourloom KQ");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_log = m_folder + QStringLiteral("/starts.log");
        for (const char* name : {"hl-ceappmgr", "hl-wcesmgr"}) {
            const QString path = m_folder + u'/' + QLatin1String(name);
            QFile stub(path);
            ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
            stub.write("#!/bin/sh\n"
                       "line=\"$(basename \"$0\")|$(pwd)\"\n"
                       "for a in \"$@\"; do line=\"$line|$a\"; done\n"
                       "echo \"$line\" >> '" +
                       QFile::encodeName(m_log) + "'\n");
            stub.close();
            // A file newly made by QFile is not executable, and the launcher could not start the
            // stub without this permission.
            stub.setPermissions(stub.permissions() | QFile::ExeOwner);
        }
        m_context.ownFolder = m_folder;
        m_context.machineHive =
            testenv::scratchDir(QStringLiteral("hive")) + QStringLiteral("/machine.ini");
        // Messages are collected instead of shown, so a test can check both their text and that
        // none came.
        m_context.showError = [this](const QString& text) { m_errors.append(text); };
        m_context.showDone = [this](const QString& text) { m_done.append(text); };
    }

    // Writes `path` under an empty value name, the key's default value. A second call for the same
    // key replaces the path, which lets a test spoil one registration after RegisterBoth.
    void Register(const char16_t* key, const QString& path)
    {
        ASSERT_TRUE(RegistryStore(m_context.machineHive)
                        .WriteString(RegistryPath::Parse(key), QString(), path));
    }
    void RegisterBoth()
    {
        Register(kAppManagerAppPathKey, m_folder + QStringLiteral("/hl-ceappmgr"));
        Register(kSyncManagerAppPathKey, m_folder + QStringLiteral("/hl-wcesmgr"));
    }
    /// The log once it has `count` lines, waiting for a program started without a wait.
    QStringList Starts(int count)
    {
        QStringList lines;
        // The result of the wait is dropped on purpose: when too few lines come in time, the
        // caller gets those there are and its comparison shows what is missing. `count` is a lower
        // bound, so extra lines already logged are returned too.
        testenv::Eventually([&] {
            lines = QString::fromUtf8(testenv::fileBytes(m_log)).split(u'\n', Qt::SkipEmptyParts);
            return lines.size() >= count;
        });
        return lines;
    }

    QString m_folder;
    QString m_log;
    LauncherContext m_context;
    QStringList m_errors;
    QStringList m_done;
};

// Three starts are expected: the sync manager with /quit, the application manager, then the sync
// manager without arguments. The ini path must arrive as one argument although it has blanks; had
// it been split, the log line would show another "|" within it. The fixture makes no such ini
// file, so the launcher has to pass the path on without needing the file.
TEST_F(LauncherTest, HandsTheQuotedIniPathOverWithTheSyncManagerStoppedMeanwhile)
{
    RegisterBoth();
    EXPECT_EQ(RunDeviceInstall({QStringLiteral("/quiet")}, m_context), 1);
    const QString ini = m_folder + QStringLiteral("/cedeviceinstall.ini");
    EXPECT_EQ(Starts(3), (QStringList{
                             QStringLiteral("hl-wcesmgr|") + m_folder + QStringLiteral("|/quit"),
                             QStringLiteral("hl-ceappmgr|") + m_folder + u'|' + ini,
                             QStringLiteral("hl-wcesmgr|") + m_folder,
                         }));
    EXPECT_TRUE(m_errors.isEmpty());
}

// Leaving the sync manager's key out is no error: the result is still 1 and no message comes, even
// without /quiet. The single line in the log shows that no /quit start was tried before the
// application manager.
TEST_F(LauncherTest, WithoutASyncManagerTheApplicationManagerStillRuns)
{
    Register(kAppManagerAppPathKey, m_folder + QStringLiteral("/hl-ceappmgr"));
    EXPECT_EQ(RunDeviceInstall({}, m_context), 1);
    const QStringList starts = Starts(1);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_TRUE(starts[0].startsWith(QStringLiteral("hl-ceappmgr|")));
    EXPECT_TRUE(m_errors.isEmpty());
}

// Each case replaces the application manager's stub and runs it loud and quiet. The result is 1 in
// every case, even for a script that fails or is killed, because it tells that the manager was
// started and not how it ended. The manager's standard output becomes the done message and its
// standard error the error message, without the line end that echo adds.
TEST_F(LauncherTest, UnlessQuietItEndsSayingWhatTheApplicationManagerDidOrWhyNot)
{
    RegisterBoth();
    const struct {
        const char* script;
        QString done;
        QString error;
    } cases[] = {
        {"echo 'Hourloom was installed on the device PDA in \\Program Files\\Hourloom.'\n"
         "exit 0\n",
         QStringLiteral("Hourloom was installed on the device PDA in \\Program Files\\Hourloom."),
         QString()},
        {"echo 'Windows CE Application Manager: No device is connected.' >&2\nexit 1\n", QString(),
         QStringLiteral("Windows CE Application Manager: No device is connected.")},
        // A failure says why even when the manager said something on its way.
        {"echo 'copying'\necho 'Windows CE Application Manager: It broke.' >&2\nexit 1\n",
         QString(), QStringLiteral("Windows CE Application Manager: It broke.")},
        // Ended by a signal: not a success, whatever it printed.
        {"echo 'Hourloom was installed'\nkill -9 $$\n", QString(), QString()},
    };
    const QString manager = m_folder + QStringLiteral("/hl-ceappmgr");
    for (const auto& c : cases) {
        QFile stub(manager);
        // Truncating keeps the existing file and with it the execute permission given in SetUp, so
        // it need not be set again.
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stub.write(QByteArray("#!/bin/sh\n") + c.script);
        stub.close();
        for (const bool quiet : {false, true}) {
            m_errors.clear();
            m_done.clear();
            EXPECT_EQ(RunDeviceInstall(
                          quiet ? QStringList{QStringLiteral("/quiet")} : QStringList{}, m_context),
                      1);
            // An empty text in a case means that the callback is not called at all, not that it is
            // called with an empty text. The killed script has both empty, so even a loud run
            // shows nothing.
            const QStringList none;
            EXPECT_EQ(m_done, quiet || c.done.isEmpty() ? none : QStringList{c.done}) << c.script;
            EXPECT_EQ(m_errors, quiet || c.error.isEmpty() ? none : QStringList{c.error})
                << c.script;
        }
    }
}

// Nothing is registered at first, so the key itself is missing; later the key exists with another
// value but no default one, which has its own message. Both end with 0, unlike a run that got the
// manager started.
TEST_F(LauncherTest, MissingKeysEndWithExitCodeZeroAndTheirMessageUnlessQuiet)
{
    const QString key = QString::fromUtf16(kAppManagerAppPathKey);
    for (const bool quiet : {true, false}) {
        m_errors.clear();
        EXPECT_EQ(RunDeviceInstall(quiet ? QStringList{QStringLiteral("/quiet")} : QStringList{},
                                   m_context),
                  0);
        if (quiet) {
            EXPECT_TRUE(m_errors.isEmpty());
            continue;
        }
        ASSERT_EQ(m_errors.size(), 1);
        EXPECT_EQ(m_errors[0], QStringLiteral("Could not successfully open registry to extract "
                                              "the location of Windows CE Application Manager:"
                                              "\n\nHKEY_LOCAL_MACHINE\\%1\n\n Your installation "
                                              "of Windows CE Services might be damaged.\n\n "
                                              "Windows error:\n\nThe key or value does not "
                                              "exist.")
                                   .arg(key));
    }
    // The key without its default value.
    ASSERT_TRUE(RegistryStore(m_context.machineHive)
                    .WriteString(RegistryPath::Parse(kAppManagerAppPathKey),
                                 QStringLiteral("Other"), QStringLiteral("x")));
    // The loud turn of the loop left its message in the list, which would spoil the count below.
    m_errors.clear();
    // The leading blank makes this a different argument from /quiet, so the message has to appear
    // although the command line looks quiet.
    EXPECT_EQ(RunDeviceInstall({QStringLiteral(" /quiet")}, m_context), 0);
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].startsWith(
        QStringLiteral("Could not successfully read registry key to exctract the location of "
                       "Windows CE Application Manager:\n\nHKEY_LOCAL_MACHINE\\%1\\(Default)")
            .arg(key)));
    // The stubs make the log at their first start, so a missing file shows that none of the runs
    // above started one.
    EXPECT_FALSE(QFile::exists(m_log));
}

// The second Register replaces the application manager's path and leaves the sync manager's as it
// was. /bin/true would end with success if it were run, so the result 0 together with the message
// shows that the launcher turned it down. The expected text ends with the quote that opens the ini
// path.
TEST_F(LauncherTest, ARegisteredProgramThatIsNotOursIsNeverStarted)
{
    RegisterBoth();
    Register(kAppManagerAppPathKey, QStringLiteral("/bin/true"));
    EXPECT_EQ(RunDeviceInstall({}, m_context), 0);
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].startsWith(QStringLiteral(
        "Could not successfully invoke Windows CE Application Manager:\n\n/bin/true\n\nwith the "
        "Windows CE install initialization file:\n\n\"")));
    // The sync manager was stopped, so it is started again.
    const QStringList starts = Starts(2);
    ASSERT_EQ(starts.size(), 2);
    EXPECT_TRUE(starts[0].endsWith(QStringLiteral("|/quit")));
    EXPECT_EQ(starts[1], QStringLiteral("hl-wcesmgr|") + m_folder);
}

} // namespace
