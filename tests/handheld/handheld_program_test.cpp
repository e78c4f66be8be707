// The handheld program itself, started on a device through DeviceProcess as the device and the
// desktop start it: the hand-offs between a running program and later starts with switches.

#include "handheld/handheld_startup.h"
#include "platform/device/device_notifications.h"
#include "platform/device/device_process.h"
#include "platform/device/handheld_instance.h"
#include "platform/instance_channel.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/eventually.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A hundred starts at once share the machine's cores; under AddressSanitizer each start and its
// leak check at exit cost many times more, so the burst gets one longer deadline there. A start
// that never ends still fails it.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kBurstDeadlineMs = 900'000;
#else
constexpr int kBurstDeadlineMs = 60'000;
#endif

using handheldtest::kProgram;
using testenv::Eventually;

int SyncEndNotifications(const Device& device)
{
    int count = 0;
    if (const auto list = DeviceNotifications(device).List()) {
        for (const DeviceNotification& n : list->notifications)
            count += n.arguments == QStringLiteral("-syncend") ? 1 : 0;
    }
    return count;
}

class HandheldProgram : public testing::Test {
protected:
    /// Starts the program with `arguments` and waits for it to end; gives its exit code, or -1
    /// when it was still running after `timeoutMs` (it is then killed). The bound only tells a
    /// start that waits for something that never comes from one that ends: it is generous, as
    /// other tests may keep the machine busy.
    int RunToEnd(const QStringList& arguments, int timeoutMs = 30000)
    {
        QProcess process;
        if (!m_launcher.Start(process, kProgram, arguments)) {
            ADD_FAILURE() << m_launcher.ErrorText().toStdString();
            return -2;
        }
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        return process.exitCode();
    }

    /// Starts the program to keep running, and waits until it holds its device's instance.
    void StartRunning()
    {
        ASSERT_TRUE(m_launcher.Start(m_running, kProgram, {}))
            << m_launcher.ErrorText().toStdString();
        ASSERT_TRUE(Eventually([&] { return SyncEndNotifications(m_device) == 1; }))
            << "the program did not come up: " << m_running.readAllStandardError().toStdString();
        ASSERT_TRUE(IsHandheldInstanceRunning(m_device));
    }

    void TearDown() override
    {
        if (m_running.state() != QProcess::NotRunning) {
            m_running.kill();
            m_running.waitForFinished(5000);
        }
    }

    Device m_device = handheldtest::MakeInstalledDevice(QStringLiteral("program"));
    DeviceProcess m_launcher{m_device, QStringLiteral(HOURLOOM_HOST_PROGRAMS)};
    QProcess m_running;
};

TEST_F(HandheldProgram, ASecondStartBringsTheFirstForwardAndEnds)
{
    StartRunning();
    EXPECT_EQ(RunToEnd({}), 0);
    EXPECT_EQ(m_running.state(), QProcess::Running);
    EXPECT_EQ(SyncEndNotifications(m_device), 1);
}

TEST_F(HandheldProgram, SyncEndIsHandedToTheRunningProgramAndEndsAtOnce)
{
    StartRunning();
    for (const QString& syncEnd : {QStringLiteral("-syncend"), QStringLiteral("/syncend")})
        EXPECT_EQ(RunToEnd({syncEnd}), 0) << syncEnd.toStdString();
    EXPECT_EQ(m_running.state(), QProcess::Running);
}

TEST_F(HandheldProgram, ShutdownClosesTheRunningProgramAndClearsItsNotification)
{
    StartRunning();
    EXPECT_EQ(RunToEnd({QStringLiteral("-shutdown")}), 0);
    // The switch start has waited for the running program to end.
    EXPECT_FALSE(IsHandheldInstanceRunning(m_device));
    EXPECT_TRUE(m_running.waitForFinished(5000));
    EXPECT_EQ(m_running.exitCode(), 0);
    EXPECT_EQ(SyncEndNotifications(m_device), 0);
}

TEST_F(HandheldProgram, ShutdownEndsWithOneWhenTheProgramStaysAndWithZeroWhenItEnds)
{
    // This process stands for the running program: it takes the request to exit and either
    // stays (its user said No to the question about running timers) or ends.
    const std::unique_ptr<InstanceChannel> running = InstanceChannel::ForDevice(m_device.Id());
    ASSERT_TRUE(running->Acquire());
    running->SetAcceptedRequests({InstanceRequest::Activate, InstanceRequest::Exit});
    bool endsOnExit = false;
    QList<InstanceRequest> asked;
    QObject::connect(running.get(), &InstanceChannel::requested, [&](InstanceRequest request) {
        asked << request;
        if (request == InstanceRequest::Exit && endsOnExit)
            running->Release();
    });
    const auto shutdown = [this] {
        QProcess process;
        EXPECT_TRUE(m_launcher.Start(process, kProgram, {QStringLiteral("-shutdown")}));
        // This thread answers the requests meanwhile.
        const QDeadlineTimer deadline(kShutdownWaitMs + 30000);
        while (!process.waitForFinished(20) && !deadline.hasExpired())
            QCoreApplication::processEvents();
        EXPECT_EQ(process.state(), QProcess::NotRunning);
        return process.exitCode();
    };
    EXPECT_EQ(shutdown(), 1);
    EXPECT_EQ(asked, (QList<InstanceRequest>{InstanceRequest::Activate, InstanceRequest::Exit}));
    endsOnExit = true;
    EXPECT_EQ(shutdown(), 0);
}

TEST_F(HandheldProgram, SwitchStartsWithoutARunningProgramEndSilentlyAndTouchNothing)
{
    DevicePathError error = DevicePathError::None;
    const QString database =
        m_device.MapPath(QStringLiteral("\\Program Files\\Hourloom"), error)->host +
        QStringLiteral("/hourloom.cdb");
    for (const QString& which : {QStringLiteral("-syncend"), QStringLiteral("-shutdown")})
        EXPECT_EQ(RunToEnd({which}), 0) << which.toStdString();
    EXPECT_FALSE(QFileInfo::exists(database));
    EXPECT_EQ(SyncEndNotifications(m_device), 0);
}

TEST_F(HandheldProgram, AHundredSyncEndStartsInABurstAllEndAndLoseNothing)
{
    StartRunning();
    // Started back to back, all within a second or so, as a burst of synchronisations would.
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 100; ++i) {
        starts.push_back(std::make_unique<QProcess>());
        ASSERT_TRUE(m_launcher.Start(*starts.back(), kProgram, {QStringLiteral("-syncend")}));
    }
    const QDeadlineTimer burst(kBurstDeadlineMs);
    for (const auto& start : starts) {
        EXPECT_TRUE(start->waitForFinished(static_cast<int>(burst.remainingTime())));
        EXPECT_EQ(start->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(start->exitCode(), 0);
    }
    EXPECT_EQ(m_running.state(), QProcess::Running);
    EXPECT_EQ(SyncEndNotifications(m_device), 1);
    // The running program still answers, and ends through its own Exit with its state kept.
    EXPECT_EQ(RunToEnd({QStringLiteral("-shutdown")}), 0);
    EXPECT_TRUE(m_running.waitForFinished(5000));
    EXPECT_EQ(m_running.exitCode(), 0);
    EXPECT_TRUE(QFileInfo(m_device.HiveFile(DeviceHive::CurrentUser)).size() > 0);
}

} // namespace
