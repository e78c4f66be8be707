/*
 * Plays the hand-over between real processes: most tests start the probe program under an instance
 * name of their own and judge it by the lines it prints. StartProbe takes the first line, and
 * FinishProbe waits for the end and takes what is left, so they are called in that order on one
 * process. The last test holds the instance in the test process itself and talks to its socket
 * directly.
 */
#include "shell/app/single_instance.h"
#include "tests/support/qt_print.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// Starts the probe with `arguments` (the instance name first) and waits for its first line.
QString StartProbe(QProcess& process, const QStringList& arguments)
{
    process.start(QStringLiteral(SINGLE_INSTANCE_PROBE), arguments);
    // A probe that does not start or says nothing in time gives an empty string, which matches
    // none of its words, so the caller's comparison fails.
    if (!process.waitForStarted(5000) || !process.waitForReadyRead(10000))
        return {};
    return QString::fromUtf8(process.readLine()).trimmed();
}

QString FinishProbe(QProcess& process)
{
    if (!process.waitForFinished(15000))
        return QStringLiteral("still running");
    return QString::fromUtf8(process.readAll()).trimmed();
}

} // namespace

TEST(SingleInstance, SecondStartHandsOverToTheFirstAndEnds)
{
    QProcess first;
    ASSERT_EQ(StartProbe(first, {QStringLiteral("handover")}), QStringLiteral("first"));

    QProcess second;
    second.start(QStringLiteral(SINGLE_INSTANCE_PROBE), {QStringLiteral("handover")});
    EXPECT_EQ(FinishProbe(second), QStringLiteral("handed-over"));
    EXPECT_EQ(second.exitCode(), 0);

    // The first ends by itself after the activation. Its own limit of 20 seconds would end it with
    // code 3, so code 0 confirms which way it ended.
    EXPECT_EQ(FinishProbe(first), QStringLiteral("activated"));
    EXPECT_EQ(first.exitCode(), 0);
}

/// A first instance that closes, busy for `busyMs` before it frees the instance, and a second
/// start made while it is busy, waiting at most `closingWaitMs` for it.
struct ClosingCase {
    const char* name;
    int busyMs;
    int closingWaitMs;
    const char* secondSays;
};

class StartDuringClosing : public testing::TestWithParam<ClosingCase> {};

TEST_P(StartDuringClosing, WaitsForTheEndAndStartsOrSaysSoNeverEndsSilently)
{
    const ClosingCase& c = GetParam();
    QProcess first;
    first.start(
        QStringLiteral(SINGLE_INSTANCE_PROBE),
        {QString::fromLatin1(c.name), QStringLiteral("closing"), QString::number(c.busyMs)});
    ASSERT_TRUE(first.waitForStarted(5000) && first.waitForReadyRead(10000));
    ASSERT_EQ(QString::fromUtf8(first.readLine()).trimmed(), QStringLiteral("first"));
    // The probe reacts to input arriving and never reads it, so the word itself does not matter.
    first.write("close\n");
    QTest::qWait(200); // the first is now busy closing, its lock and socket still in place

    QProcess second;
    ASSERT_EQ(StartProbe(second, {QString::fromLatin1(c.name), QString::number(c.closingWaitMs)}),
              QString::fromLatin1(c.secondSays));
    EXPECT_EQ(FinishProbe(first), QStringLiteral("released"));
    // A second that became the first instance would wait up to 20 seconds for an activation, so it
    // is ended here.
    second.kill();
    second.waitForFinished(5000);
}

// In the first case about 1.3 of the 1.5 busy seconds remain, well within the wait of 10. In the
// other nearly 6 seconds remain against a wait of 0.3, so the second gives up.
INSTANTIATE_TEST_SUITE_P(SingleInstance, StartDuringClosing,
                         testing::Values(ClosingCase{"closing-ends", 1500, 10000, "first"},
                                         ClosingCase{"closing-outlasts", 6000, 300,
                                                     "still-closing"}),
                         [](const testing::TestParamInfo<ClosingCase>& param) {
                             // Test names may not hold a hyphen. The one after "closing" is at
                             // index 7, so "closing-ends" becomes "closing_ends"; a new case needs
                             // its hyphen at the same place.
                             return std::string(param.param.name).replace(7, 1, "_");
                         });

TEST(SingleInstance, TheNextStartAfterTheFirstEndedIsFirstAgain)
{
    QProcess earlier;
    ASSERT_EQ(StartProbe(earlier, {QStringLiteral("restart")}), QStringLiteral("first"));
    // A killed process cannot free the instance, so what it leaves behind must not stop the next
    // start.
    earlier.kill();
    earlier.waitForFinished(5000);

    QProcess later;
    EXPECT_EQ(StartProbe(later, {QStringLiteral("restart")}), QStringLiteral("first"));
    later.kill();
    later.waitForFinished(5000);
}

TEST(SingleInstance, OtherInstanceNamesAreIndependent)
{
    QProcess one;
    ASSERT_EQ(StartProbe(one, {QStringLiteral("name-a")}), QStringLiteral("first"));
    QProcess other;
    EXPECT_EQ(StartProbe(other, {QStringLiteral("name-b")}), QStringLiteral("first"));
    one.kill();
    other.kill();
    one.waitForFinished(5000);
    other.waitForFinished(5000);
}

TEST(SingleInstance, AnyOtherRequestIsDroppedUnanswered)
{
    SingleInstance instance(QStringLiteral("requests"));
    ASSERT_TRUE(instance.Acquire()) << instance.ErrorText().toStdString();
    QSignalSpy activations(&instance, &SingleInstance::activationRequested);

    // The client runs in this thread, so it waits by pumping events for the server's side.
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::RuntimeFolder() + QStringLiteral("/requests.socket"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    socket.write("quit\n");
    // The refusal shows as the server ending the connection, with nothing sent before it.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(socket.readAll(), QByteArray());
    EXPECT_EQ(activations.count(), 0);
}
