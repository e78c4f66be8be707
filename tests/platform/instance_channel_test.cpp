/*
 * Tests that one program instance runs per session or device, and that later starts hand it their
 * request. Most tests run the probe program as separate processes and judge them by the lines they
 * print; the rest use InstanceChannel objects in the test process to look at locks, paths and
 * request parsing. A probe prints "first" once it has the instance, so tests wait for that line
 * before making a competing start. Each test uses scope names of its own, which keeps its locks
 * and sockets apart from those of the others.
 */
#include "platform/instance_channel.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/qt_print.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// Starts the probe with `arguments` (the scope first) and waits for its first line.
QString StartProbe(QProcess& process, const QStringList& arguments)
{
    process.start(QStringLiteral(INSTANCE_CHANNEL_PROBE), arguments);
    // A failed or silent start gives an empty string, which matches no expected line, so the
    // caller's comparison fails. The probe flushes after each line, so the first output to arrive
    // holds a whole line.
    if (!process.waitForStarted(5000) || !process.waitForReadyRead(10000))
        return {};
    return QString::fromUtf8(process.readLine()).trimmed();
}

/// The probe's next line, waiting for it.
QString NextLine(QProcess& process)
{
    // Looks at what is already buffered before waiting: waitForReadyRead waits for new output, so
    // a line that had arrived earlier would otherwise be missed until the timeout.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(10000))
            return QStringLiteral("no line");
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

// Waits for the probe to end by itself and returns the output not read before. A line already
// taken by StartProbe is not in it, so "released" can be compared on its own.
QString FinishProbe(QProcess& process)
{
    if (!process.waitForFinished(15000))
        return QStringLiteral("still running");
    return QString::fromUtf8(process.readAll()).trimmed();
}

// Kills the probe and waits until it is gone, so that no QProcess is destroyed while its program
// still runs. It does no harm on a probe that has already ended.
void Stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(5000);
}

} // namespace

TEST(InstanceChannel, SecondStartHandsOverToTheFirstAndEnds)
{
    QProcess first;
    ASSERT_EQ(StartProbe(first, {QStringLiteral("session:handover")}), QStringLiteral("first"));

    QProcess second;
    // Started directly rather than through StartProbe, which would take the one line that
    // FinishProbe is to return.
    second.start(QStringLiteral(INSTANCE_CHANNEL_PROBE), {QStringLiteral("session:handover")});
    EXPECT_EQ(FinishProbe(second), QStringLiteral("handed-over"));
    EXPECT_EQ(second.exitCode(), 0);

    // The second probe was given no request, so it sent its default, "activate", and the first
    // prints what it received.
    EXPECT_EQ(NextLine(first), QStringLiteral("activate"));
    Stop(first);
}

/// A request handed by a later start on the same device, and whether the running instance ends
/// on it.
struct RequestCase {
    // Passed to the later probe as its request, and expected unchanged as the running probe's next
    // line.
    const char* line;
    // True for the exit and close requests, on which the probe releases the instance and quits.
    bool ends;
};

class DeviceRequests : public testing::TestWithParam<RequestCase> {};

TEST_P(DeviceRequests, ReachTheRunningInstanceAcknowledged)
{
    const RequestCase& c = GetParam();
    // The first four characters give each case a scope of its own, such as "device:req-acti" or
    // "device:req-exit", so no case meets the lock of another.
    const QString scope = QStringLiteral("device:req-%1").arg(QString::fromLatin1(c.line).left(4));
    QProcess running;
    ASSERT_EQ(StartProbe(running, {scope}), QStringLiteral("first"));

    QProcess later;
    later.start(QStringLiteral(INSTANCE_CHANNEL_PROBE),
                {scope, QStringLiteral("0"), QString::fromLatin1(c.line)});
    EXPECT_EQ(FinishProbe(later), QStringLiteral("handed-over"));
    EXPECT_EQ(NextLine(running), QString::fromLatin1(c.line));

    // Skips the seven characters of "device:", leaving for example "req-exit". This channel never
    // acquires the instance; it just observes the lock the probe holds.
    const std::unique_ptr<InstanceChannel> channel = InstanceChannel::ForDevice(scope.mid(7));
    if (c.ends) {
        EXPECT_TRUE(channel->WaitForEnd(10000));
        EXPECT_TRUE(running.waitForFinished(10000));
    } else {
        // An acknowledged request that does not end the instance must leave its lock in place.
        EXPECT_TRUE(channel->IsHeldElsewhere());
    }
    Stop(running);
}

INSTANTIATE_TEST_SUITE_P(InstanceChannel, DeviceRequests,
                         testing::Values(RequestCase{"activate", false},
                                         RequestCase{"post 1045", false},
                                         RequestCase{"exit 57665", true},
                                         RequestCase{"close", true}),
                         [](const testing::TestParamInfo<RequestCase>& param) {
                             // Test names may not contain spaces, so "exit 57665" becomes "exit".
                             // Without a space, find gives npos and substr keeps the whole word,
                             // as for "close".
                             std::string name = param.param.line;
                             return name.substr(0, name.find(' '));
                         });

/// A first instance that closes, busy for `busyMs` before it frees the instance, and a second
/// start made while it is busy, waiting at most `closingWaitMs` for it.
struct ClosingCase {
    // Serves as the session scope and, with its hyphen replaced, as the test's name.
    const char* name;
    int busyMs;
    int closingWaitMs;
    const char* secondSays;
};

class StartDuringClosing : public testing::TestWithParam<ClosingCase> {};

TEST_P(StartDuringClosing, WaitsForTheEndAndStartsOrSaysSoNeverEndsSilently)
{
    const ClosingCase& c = GetParam();
    const QString scope = QStringLiteral("session:") + QString::fromLatin1(c.name);
    QProcess first;
    first.start(QStringLiteral(INSTANCE_CHANNEL_PROBE),
                {scope, QStringLiteral("closing"), QString::number(c.busyMs)});
    ASSERT_TRUE(first.waitForStarted(5000) && first.waitForReadyRead(10000));
    ASSERT_EQ(QString::fromUtf8(first.readLine()).trimmed(), QStringLiteral("first"));
    // The probe reacts to its input becoming readable and does not read the text, so any bytes
    // would start the closing.
    first.write("close\n");
    QTest::qWait(200); // the first is now busy closing, its lock and socket still in place

    QProcess second;
    // After the 200 ms pause, "closing-ends" has about 1300 ms of its 1500 left, well within the
    // 10000 ms wait, so the second start becomes first. "closing-outlasts" has about 5800 ms left
    // against a wait of 300 ms, so the second start gives up and says so.
    ASSERT_EQ(StartProbe(second, {scope, QString::number(c.closingWaitMs)}),
              QString::fromLatin1(c.secondSays));
    // Holds in both cases: the second start, whether it waited or gave up, must not keep the first
    // from finishing its closing.
    EXPECT_EQ(FinishProbe(first), QStringLiteral("released"));
    Stop(second);
}

INSTANTIATE_TEST_SUITE_P(InstanceChannel, StartDuringClosing,
                         testing::Values(ClosingCase{"closing-ends", 1500, 10000, "first"},
                                         ClosingCase{"closing-outlasts", 6000, 300,
                                                     "still-closing"}),
                         [](const testing::TestParamInfo<ClosingCase>& param) {
                             // Index 7 is the hyphen right after "closing", so "closing-ends"
                             // becomes "closing_ends", which is allowed in a test name. A new case
                             // must also start with "closing-" for this to work.
                             return std::string(param.param.name).replace(7, 1, "_");
                         });

TEST(InstanceChannel, AStartAfterTheFirstWasKilledIsFirstAgain)
{
    QProcess earlier;
    ASSERT_EQ(StartProbe(earlier, {QStringLiteral("device:killed")}), QStringLiteral("first"));
    earlier.kill(); // SIGKILL: the lock file and the socket file stay behind
    earlier.waitForFinished(5000);

    const std::unique_ptr<InstanceChannel> channel =
        InstanceChannel::ForDevice(QStringLiteral("killed"));
    // The files left behind must not count as a running instance; what matters is whether a living
    // process holds the lock.
    EXPECT_FALSE(channel->IsHeldElsewhere());
    QProcess later;
    EXPECT_EQ(StartProbe(later, {QStringLiteral("device:killed")}), QStringLiteral("first"));
    Stop(later);
}

TEST(InstanceChannel, ALockThatCannotBeHadIsSaidAsSuchNotAsAnInstanceStillClosing)
{
    const std::unique_ptr<InstanceChannel> channel =
        InstanceChannel::ForDevice(QStringLiteral("no-lock"));
    // A folder where the lock file belongs: the lock cannot be opened.
    ASSERT_TRUE(QDir().mkpath(channel->LockPath()));
    // The program still starts when its lock cannot be opened. StillClosing would be wrong, as no
    // other instance exists, so the trouble is reported through LockProblem and ErrorText instead.
    EXPECT_EQ(channel->Start(InstanceRequest::Activate, 300), InstanceChannel::Outcome::First);
    EXPECT_EQ(channel->LockProblem(), QStringLiteral("Is a directory"));
    EXPECT_EQ(channel->ErrorText(),
              QStringLiteral("cannot write the instance lock %1: Is a directory")
                  .arg(channel->LockPath()));
    // Gives up the instance before the second channel, made for the same id and so with the same
    // paths, starts below.
    channel->Release();

    // With the name free again, the lock is taken as usual.
    ASSERT_TRUE(QDir().rmdir(channel->LockPath()));
    const std::unique_ptr<InstanceChannel> later =
        InstanceChannel::ForDevice(QStringLiteral("no-lock"));
    EXPECT_EQ(later->Start(InstanceRequest::Activate, 300), InstanceChannel::Outcome::First);
    EXPECT_TRUE(later->LockProblem().isEmpty());
    EXPECT_TRUE(later->ErrorText().isEmpty());
}

TEST(InstanceChannel, TheLockNeedsNothingWrittenAndHoldsOnAFullDisk)
{
    const std::unique_ptr<InstanceChannel> first =
        InstanceChannel::ForDevice(QStringLiteral("full-disk"));
    const std::unique_ptr<InstanceChannel> second =
        InstanceChannel::ForDevice(QStringLiteral("full-disk"));
    // As on a full disk: files can be made, but nothing written into them.
    const testsupport::FileSizeLimit full(0);
    // The limit must be in force before Acquire creates the lock file, and it stays until the test
    // ends, so the second channel's takeover runs under it too.
    ASSERT_TRUE(full.IsSet());
    ASSERT_TRUE(first->Acquire());
    EXPECT_TRUE(first->LockProblem().isEmpty());
    EXPECT_TRUE(first->ErrorText().isEmpty());
    // Both channels live in this process, yet the second must see the first as another holder.
    EXPECT_TRUE(second->IsHeldElsewhere());
    EXPECT_FALSE(second->Acquire());
    first->Release();
    EXPECT_FALSE(second->IsHeldElsewhere());
    EXPECT_TRUE(second->Acquire());
}

TEST(InstanceChannel, StartsMadeAtOnceGiveExactlyOneInstance)
{
    constexpr int kStarts = 8;
    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < kStarts; ++i) {
        starts.push_back(std::make_unique<QProcess>());
        // Returns without waiting for the probe to come up, so the eight starts overlap and
        // compete for the lock.
        starts.back()->start(QStringLiteral(INSTANCE_CHANNEL_PROBE),
                             {QStringLiteral("device:at-once"), QStringLiteral("300")});
    }
    QStringList said;
    for (const auto& start : starts)
        said << NextLine(*start);
    // With the check below, all eight answers are accounted for: one "first" and seven others. A
    // probe that printed nothing would give "no line" and break the sum.
    EXPECT_EQ(said.count(QStringLiteral("first")), 1) << said.join(u' ').toStdString();
    // The others handed their request over, or found the one instance not yet listening.
    EXPECT_EQ(said.count(QStringLiteral("handed-over")) +
                  said.count(QStringLiteral("still-closing")),
              kStarts - 1)
        << said.join(u' ').toStdString();
    // Stopping begins after every line has been read. Killing the winner earlier would free the
    // instance, and a start still waiting could then become a second "first".
    for (const auto& start : starts)
        Stop(*start);
}

TEST(InstanceChannel, ScopesAreIndependent)
{
    // The first two share the name "scope-a" and differ in kind, the last two share the kind and
    // differ in id; either difference must be enough to separate them.
    const QStringList scopes{QStringLiteral("session:scope-a"), QStringLiteral("device:scope-a"),
                             QStringLiteral("device:scope-b")};
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QString& scope : scopes) {
        running.push_back(std::make_unique<QProcess>());
        EXPECT_EQ(StartProbe(*running.back(), {scope}), QStringLiteral("first"))
            << scope.toStdString();
    }
    // All three are kept running until here, so each later one said "first" while the earlier ones
    // still held theirs.
    for (const auto& process : running)
        Stop(*process);
}

TEST(InstanceChannel, LocksAndSocketsLieInThePrivateRuntimeFolderNamedByScope)
{
    // Slashes and braces become underscores while letters, digits and dots stay, giving
    // "ZB.Win_.._x_1_". With no slash left, the ".." is part of a file name and cannot lead out of
    // the folder.
    const auto session = InstanceChannel::ForSession(QStringLiteral("ZB.Win/../x{1}"));
    const auto device = InstanceChannel::ForDevice(QStringLiteral("a1-b2"));
    EXPECT_TRUE(session->LockPath().endsWith(QStringLiteral("/hourloom/ZB.Win_.._x_1_.lock")))
        << session->LockPath().toStdString();
    EXPECT_TRUE(device->LockPath().endsWith(QStringLiteral("/hourloom/device-a1-b2.lock")));
    EXPECT_TRUE(device->SocketPath().endsWith(QStringLiteral("/hourloom/device-a1-b2.socket")));
}

TEST(InstanceChannel, RequestLinesAreAFixedSet)
{
    // Each request must survive being turned into its line and parsed back, with the line's
    // closing newline accepted.
    for (const InstanceRequest request : {InstanceRequest::Activate, InstanceRequest::SyncRefresh,
                                          InstanceRequest::Exit, InstanceRequest::Close})
        EXPECT_EQ(ParseInstanceRequest(InstanceRequestLine(request) + '\n'), request);
    // Near misses: a different number, a missing number, a capital letter and a trailing space are
    // each enough to make a line no request.
    for (const char* other : {"quit", "post 1046", "exit", "Activate", "activate "})
        EXPECT_EQ(ParseInstanceRequest(other), std::nullopt) << other;
}

/// A request that is not in the set the running instance accepts, or no request at all, is
/// dropped unanswered and changes nothing.
TEST(InstanceChannel, RequestsOutsideTheAcceptedSetAreDroppedUnanswered)
{
    // SetAcceptedRequests is not called here, so "exit 57665" is refused although it parses, while
    // "quit" is no request at all.
    const auto instance = InstanceChannel::ForSession(QStringLiteral("requests"));
    ASSERT_TRUE(instance->Acquire()) << instance->ErrorText().toStdString();
    QSignalSpy requests(instance.get(), &InstanceChannel::requested);

    for (const QByteArray& line : {QByteArray("quit\n"), QByteArray("exit 57665\n")}) {
        // The client runs in this thread, so it waits by pumping events for the server's side.
        QLocalSocket socket;
        socket.connectToServer(instance->SocketPath());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }));
        socket.write(line);
        // The client does not disconnect by itself, so reaching this state means the instance
        // closed the connection.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000));
        // No bytes came back, so the sender cannot mistake the closed connection for an
        // acknowledgement.
        EXPECT_EQ(socket.readAll(), QByteArray()) << line.constData();
    }
    EXPECT_EQ(requests.count(), 0);
}

TEST(InstanceChannel, SendingToNoRunningInstanceFailsWithinItsTimeout)
{
    const auto channel = InstanceChannel::ForDevice(QStringLiteral("nobody"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(channel->Send(InstanceRequest::SyncRefresh, 500));
    // Leaves 1500 ms of slack over the 500 ms timeout for a slow machine, while still catching a
    // send that hangs.
    EXPECT_LT(timer.elapsed(), 2000);
    // With nobody holding the instance there is nothing to wait for, so even a wait of 0 ms
    // succeeds.
    EXPECT_TRUE(channel->WaitForEnd(0));
}
