#include "platform/activesync/manager/manager_channel.h"
#include "platform/activesync/manager/manager_status.h"
#include "platform/activesync/manager/manager_window.h"
#include "platform/activesync/manager/sync_manager.h"
#include "platform/activesync/partnership.h"
#include "platform/activesync/sync_manager_control.h"
#include "platform/instance_channel.h"
#include "platform/private_files.h"
#include "tests/platform/activesync/sync_fixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace synctest;

TEST(SyncManagerSwitches, TakesTheManagersFiveCommandLines)
{
    EXPECT_EQ(ParseManagerSwitches({}), ManagerMode::Stay);
    EXPECT_EQ(ParseManagerSwitches({QStringLiteral("/show")}), ManagerMode::Show);
    EXPECT_EQ(ParseManagerSwitches({QStringLiteral("/syncnow")}), ManagerMode::SyncNow);
    EXPECT_EQ(ParseManagerSwitches({QStringLiteral("/quit")}), ManagerMode::Quit);
    for (const QStringList& shown :
         {QStringList{QStringLiteral("/syncnow"), QStringLiteral("/show")},
          QStringList{QStringLiteral("/show"), QStringLiteral("/syncnow")}})
        EXPECT_EQ(ParseManagerSwitches(shown), ManagerMode::SyncNowShown);
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("/SHOW")}, QStringList{QStringLiteral("-show")},
          QStringList{QStringLiteral("/show"), QStringLiteral("/quit")},
          QStringList{QStringLiteral("/syncnow"), QStringLiteral("/syncnow")},
          QStringList{QStringLiteral("/syncnow"), QStringLiteral("/show"), QStringLiteral("/show")},
          QStringList{QStringLiteral("show")}})
        EXPECT_FALSE(ParseManagerSwitches(wrong)) << wrong.join(u' ').toStdString();
}

class SyncManagerTest : public SyncTest {
protected:
    void SetUpEngine() override
    {
        SyncTest::SetUpEngine();
        SetUpPartnershipOfOneRecord();
        InsertTime(m_desktop, QStringLiteral("T2"), QStringLiteral("Bob"), 1, 1);
    }

    /// Runs hl-wcesmgr with `arguments` to its end, answering meanwhile the requests made to
    /// this process; its exit code.
    int RunManager(const QStringList& arguments)
    {
        QProcess process;
        process.start(OwnSyncManagerPath(), arguments);
        EXPECT_TRUE(process.waitForStarted());
        EXPECT_TRUE(WaitFor([&process] { return process.state() == QProcess::NotRunning; }));
        return process.exitCode();
    }

    bool WaitFor(const std::function<bool()>& condition)
    {
        const QDeadlineTimer deadline(20000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }
};

TEST_P(SyncManagerTest, SyncNowWithoutARunningManagerSynchronisesAndEnds)
{
    EXPECT_EQ(RunManager({QStringLiteral("/syncnow")}), 0);
    ExpectSidesEqual();
    EXPECT_EQ(PartnershipKeys().SyncManagerPath(), OwnSyncManagerPath());
}

TEST_P(SyncManagerTest, ARunningDesktopProgramIsAskedToReloadOnceItsRecordsChanged)
{
    // This process stands for the running desktop program.
    const auto desktop = InstanceChannel::ForSession(QString::fromLatin1(kDesktopInstanceName));
    ASSERT_TRUE(desktop->Acquire());
    desktop->SetAcceptedRequests({InstanceRequest::Activate, InstanceRequest::SyncRefresh});
    QList<InstanceRequest> asked;
    QObject::connect(desktop.get(), &InstanceChannel::requested,
                     [&asked](InstanceRequest request) { asked.append(request); });
    // Only the desktop's new record goes across: the desktop has nothing new to show.
    EXPECT_EQ(RunManager({QStringLiteral("/syncnow")}), 0);
    EXPECT_TRUE(asked.isEmpty());
    InsertTime(DeviceLocator(*m_device), QStringLiteral("T3"), QStringLiteral("Cy"), 3, 2);
    EXPECT_EQ(RunManager({QStringLiteral("/syncnow")}), 0);
    EXPECT_EQ(asked, QList<InstanceRequest>{InstanceRequest::SyncRefresh});
    ExpectSidesEqual();
    // A deletion from the device changes the desktop's records too.
    Exec(DeviceLocator(*m_device),
         QStringLiteral("DELETE FROM %1 WHERE FLD_GUID = 'T1'").arg(kTimeTable));
    EXPECT_EQ(RunManager({QStringLiteral("/syncnow")}), 0);
    EXPECT_EQ(asked.size(), 2);
    EXPECT_FALSE(DesktopRows().contains(QStringLiteral("T1")));
}

TEST_P(SyncManagerTest, AnEmptyLockOfAKilledManagerIsTakenOverOnceAbandoned)
{
    // A killed manager leaves its lock file and no one to answer: the lock went with it, and
    // the next start runs.
    QFile lock(PrivateRuntimeFolder() + QStringLiteral("/wcesmgr.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    EXPECT_EQ(RunManager({QStringLiteral("/syncnow")}), 0);
    ExpectSidesEqual();
}

TEST_P(SyncManagerTest, ARunningManagerTakesTheRequestsOfLaterStarts)
{
    QProcess manager;
    manager.start(OwnSyncManagerPath(), {});
    ASSERT_TRUE(manager.waitForStarted());
    ASSERT_TRUE(WaitFor([] { return ManagerChannel::Send(ManagerRequest::Show); }));
    // A second manager without a switch ends at once; the running one synchronises.
    EXPECT_EQ(RunManager({}), 0);
    EXPECT_EQ(RunManager({QStringLiteral("/syncnow")}), 0);
    EXPECT_TRUE(WaitFor([this] { return DeviceRows().size() == 2; }));
    // Asked for its window and a run at once, it does both; the start ends at once.
    InsertTime(m_desktop, QStringLiteral("T3"), QStringLiteral("Cy"), 3, 2);
    EXPECT_EQ(RunManager({QStringLiteral("/syncnow"), QStringLiteral("/show")}), 0);
    EXPECT_TRUE(WaitFor([this] { return DeviceRows().size() == 3; }));
    EXPECT_EQ(RunManager({QStringLiteral("/quit")}), 0);
    EXPECT_TRUE(WaitFor([&manager] { return manager.state() == QProcess::NotRunning; }));
    EXPECT_EQ(manager.exitCode(), 0);
    // With no manager running, quitting is done at once.
    EXPECT_EQ(RunManager({QStringLiteral("/quit")}), 0);
    EXPECT_EQ(RunManager({QStringLiteral("/bogus")}), 2);
}

/// Starts `count` hl-wcesmgr processes with `arguments` at once and waits, a minute at most, for
/// all of them to end; what each said when it did not end with 0.
QStringList RunManagersAtOnce(int count, const QStringList& arguments)
{
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < count; ++i) {
        starts.push_back(std::make_unique<QProcess>());
        starts.back()->setProcessChannelMode(QProcess::MergedChannels);
        starts.back()->start(OwnSyncManagerPath(), arguments);
    }
    const QDeadlineTimer deadline(60000);
    QStringList failed;
    for (const auto& start : starts) {
        if (!start->waitForFinished(static_cast<int>(deadline.remainingTime())))
            start->kill();
        if (start->exitStatus() != QProcess::NormalExit || start->exitCode() != 0)
            failed << QStringLiteral("%1: %2")
                          .arg(start->exitCode())
                          .arg(QString::fromLocal8Bit(start->readAll()).trimmed());
    }
    return failed;
}

TEST_P(SyncManagerTest, RequestsToABusyManagerAreTakenAtOnceAndServedByARunAfterThem)
{
    ManagerChannel channel;
    ASSERT_TRUE(channel.Listen());
    SyncManager manager(channel);
    // This thread takes no events while the starts run, as in the middle of a synchronisation:
    // each is answered all the same.
    EXPECT_EQ(RunManagersAtOnce(20, {QStringLiteral("/syncnow")}), QStringList());
    // A record made after every request was confirmed still goes across: the run that serves
    // them starts after them.
    InsertTime(DeviceLocator(*m_device), QStringLiteral("T3"), QStringLiteral("Cy"), 3, 2);
    EXPECT_TRUE(WaitFor([this] { return DesktopRows().contains(QStringLiteral("T3")); }));
    ExpectSidesEqual();
}

TEST_P(SyncManagerTest, ConcurrentSyncNowStartsAllEndWellWithBothSidesJoined)
{
    // One of them becomes the manager; the others hand their requests over, during its run or
    // after it, or wait for it to end and take its place.
    EXPECT_EQ(RunManagersAtOnce(21, {QStringLiteral("/syncnow")}), QStringList());
    ExpectSidesEqual();
    EXPECT_FALSE(IsProcessLockHeld(PrivateRuntimeFolder() + QStringLiteral("/wcesmgr.lock")));
}

TEST_P(SyncManagerTest, AWindowAskedForDuringARunFollowsItToItsResult)
{
    ManagerChannel channel;
    ASSERT_TRUE(channel.Listen());
    SyncManager manager(channel);
    // Taken while this thread is busy (confirmed once a wait for the window is over); it reaches
    // the manager with the run's first steps.
    ASSERT_EQ(RunManagersAtOnce(1, {QStringLiteral("/show")}), QStringList());
    ASSERT_FALSE(manager.Window());
    ASSERT_TRUE(manager.Synchronise());
    ManagerWindow* window = manager.Window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("stepLabel"))->text(),
              manager.LastSummary());
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("syncNowButton"))->isEnabled());
    ExpectSidesEqual();
}

TEST_P(SyncManagerTest, SyncNowWithTheWindowFollowsTheRunToItsResultAndEndsOnceClosed)
{
    // What the window showed while the run went on and once it was over; closing it then ends
    // the start.
    bool busyWhileRunning = false;
    QString result;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<ManagerWindow*>(widget);
            if (!window || !window->isVisible())
                continue;
            const auto* bar = window->findChild<QProgressBar*>(QStringLiteral("progressBar"));
            if (bar->maximum() == 0) {
                busyWhileRunning = true;
            } else if (busyWhileRunning) {
                result = window->findChild<QLabel*>(QStringLiteral("stepLabel"))->text();
                window->hide();
            }
        }
    });
    look.start();
    QString said;
    QTextStream out(&said);
    EXPECT_EQ(SyncManager::Run({QStringLiteral("/syncnow"), QStringLiteral("/show")}, out), 0);
    look.stop();
    EXPECT_TRUE(busyWhileRunning);
    EXPECT_EQ(result, kDeviceDatabase + QStringLiteral(": 1 record copied to the device."));
    EXPECT_TRUE(said.startsWith(result)) << said.toStdString();
    ExpectSidesEqual();
    EXPECT_FALSE(IsProcessLockHeld(PrivateRuntimeFolder() + QStringLiteral("/wcesmgr.lock")));
}

TEST_P(SyncManagerTest, SyncNowInTheWindowSynchronisesAndShowsTheOutcome)
{
    ManagerChannel channel;
    ASSERT_TRUE(channel.Listen());
    SyncManager manager(channel);
    manager.ShowWindow();
    ManagerWindow* window = manager.Window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("connectionValue"))->text(),
              QStringLiteral("Connected"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("partnershipValue"))->text(),
              QStringLiteral("Test PDA"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("databasesValue"))->text(),
              kDeviceDatabase);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("syncNowButton"));
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ExpectSidesEqual();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("stepLabel"))->text(),
              kDeviceDatabase + QStringLiteral(": 1 record copied to the device."));
    EXPECT_NE(window->findChild<QLabel*>(QStringLiteral("lastSyncValue"))->text(),
              QStringLiteral("Never"));
    // Pulled: the button goes off at the next look.
    DeviceError error = DeviceError::None;
    ASSERT_TRUE(m_device->SetConnected(false, error));
    window->ShowStatus(ReadManagerStatus());
    EXPECT_FALSE(button->isEnabled());
}

TEST_P(SyncManagerTest, ConflictsBringTheWindowUpSayingWhereTheDevicesVersionsAre)
{
    ASSERT_EQ(RunManager({QStringLiteral("/syncnow")}), 0);
    const QString edit =
        QStringLiteral("UPDATE %1 SET FLD_CLIENT = ? WHERE FLD_GUID = 'T1'").arg(kTimeTable);
    Exec(m_desktop, edit, {QStringLiteral("Desk")});
    Exec(DeviceLocator(*m_device), edit, {QStringLiteral("Dev")});
    ManagerChannel channel;
    ASSERT_TRUE(channel.Listen());
    SyncManager manager(channel);
    ASSERT_TRUE(manager.Synchronise());
    ManagerWindow* window = manager.Window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    const QString shown = window->findChild<QLabel*>(QStringLiteral("stepLabel"))->text();
    EXPECT_EQ(shown, manager.LastSummary());
    EXPECT_TRUE(shown.contains(QStringLiteral("1 conflict"))) << shown.toStdString();
    const QString file = shown.section(u'\n', -1);
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    ExpectSidesEqual();

    // With no screen to show it on, the window stays down.
    window->hide();
    Exec(m_desktop, edit, {QStringLiteral("Desk 2")});
    Exec(DeviceLocator(*m_device), edit, {QStringLiteral("Dev 2")});
    manager.SetShowsConflicts(false);
    ASSERT_TRUE(manager.Synchronise());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(manager.LastSummary().contains(QStringLiteral("1 conflict")));
}

TEST_P(SyncManagerTest, StatusTellsWhatStandsInTheWayOfASynchronisation)
{
    ManagerStatus status = ReadManagerStatus();
    EXPECT_TRUE(status.canSync);
    EXPECT_EQ(status.device, QStringLiteral("Test PDA (%1)").arg(m_device->Root()));
    EXPECT_EQ(status.lastSync, QStringLiteral("Never"));
    ASSERT_TRUE(PartnershipKeys().SetTableSync(false));
    EXPECT_EQ(ReadManagerStatus().partnership,
              QStringLiteral("Test PDA (synchronisation of database tables is off)"));
    const Device other = MakeInstalledDevice(QStringLiteral("other"));
    {
        const testsupport::ScopedEnv root(kDeviceRootVariable, other.Root());
        status = ReadManagerStatus();
        EXPECT_FALSE(status.canSync);
        EXPECT_TRUE(
            status.partnership.endsWith(QStringLiteral("(not the device set up for the desktop)")));
    }
    const testsupport::ScopedEnv none(kDeviceRootVariable, std::nullopt);
    status = ReadManagerStatus();
    EXPECT_EQ(status.device, QStringLiteral("No device is set up for the desktop."));
    EXPECT_EQ(status.connection, QStringLiteral("Not connected"));
}

TEST_P(SyncManagerTest, SyncNowWithNothingSetUpSaysSoWithoutABarOrAnEarlierOutcome)
{
    // Each way of having no synchronisation set up, after one that was set up had run.
    const std::pair<const char*, std::function<bool(PartnershipKeys&)>> cases[] = {
        {"removed as Remove Synchronization does",
         [](PartnershipKeys& keys) {
             return keys.RemoveSyncDatabases(QStringLiteral("hourloom.cdb")) == 0 &&
                    keys.SetTableSync(false);
         }},
        {"database unregistered",
         [](PartnershipKeys& keys) {
             return keys.RemoveSyncDatabases(QStringLiteral("hourloom.cdb")) == 0;
         }},
        {"table synchronisation off",
         [](PartnershipKeys& keys) { return keys.SetTableSync(false); }},
        {"no partnership", [](PartnershipKeys& keys) { return keys.RemovePartnership(); }},
    };
    for (const auto& [name, undo] : cases) {
        SCOPED_TRACE(name);
        SetUpPartnership();
        ASSERT_TRUE(PartnershipKeys().SetTableSync(true));
        ManagerChannel channel;
        ASSERT_TRUE(channel.Listen());
        SyncManager manager(channel);
        manager.ShowWindow();
        ManagerWindow* window = manager.Window();
        ASSERT_TRUE(manager.Synchronise());
        auto* step = window->findChild<QLabel*>(QStringLiteral("stepLabel"));
        auto* bar = window->findChild<QProgressBar*>(QStringLiteral("progressBar"));
        auto* button = window->findChild<QPushButton*>(QStringLiteral("syncNowButton"));
        const QString outcome = step->text();
        ASSERT_TRUE(outcome.startsWith(kDeviceDatabase)) << outcome.toStdString();
        EXPECT_TRUE(bar->isVisible());

        PartnershipKeys keys;
        ASSERT_TRUE(undo(keys));
        ASSERT_FALSE(ReadManagerStatus().setUp);
        // The look the window takes every two seconds, then Sync Now asked for all the same.
        window->ShowStatus(ReadManagerStatus());
        EXPECT_EQ(step->text(), NotSetUpText());
        EXPECT_FALSE(button->isEnabled());
        ASSERT_TRUE(manager.Synchronise());
        for (const ManagerStatus& status : {ReadManagerStatus(), ReadManagerStatus()}) {
            window->ShowStatus(status);
            EXPECT_EQ(step->text(), NotSetUpText());
            EXPECT_TRUE(NotSetUpText().contains(QStringLiteral("Set Up Synchronization")));
            EXPECT_FALSE(bar->isVisible());
            EXPECT_FALSE(button->isEnabled());
        }

        // Set up again, the window shows the bar and the outcomes again.
        SetUpPartnership();
        ASSERT_TRUE(PartnershipKeys().SetTableSync(true));
        window->ShowStatus(ReadManagerStatus());
        EXPECT_TRUE(bar->isVisible());
        EXPECT_TRUE(button->isEnabled());
        ASSERT_TRUE(manager.Synchronise());
        EXPECT_TRUE(step->text().startsWith(kDeviceDatabase)) << step->text().toStdString();
        window->hide();
    }
}

TEST_P(SyncManagerTest, OnlyTheProjectsOwnManagerIsStarted)
{
    QString error;
    EXPECT_FALSE(RunSyncManager(QStringLiteral("/quit"), true, &error));
    PartnershipKeys keys;
    ASSERT_TRUE(keys.SetSyncManagerPath(QStringLiteral("/bin/true")));
    EXPECT_FALSE(RunSyncManager(QStringLiteral("/quit"), true, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not Hourloom's own")));
    ASSERT_TRUE(RegisterOwnSyncManager());
    EXPECT_EQ(keys.SyncManagerPath(), OwnSyncManagerPath());
    EXPECT_TRUE(RunSyncManager(QStringLiteral("/syncnow"), true, &error)) << error.toStdString();
    ExpectSidesEqual();
}

HOURLOOM_BOTH_ENGINES(SyncManagerTest);

} // namespace
