/*
 * Checks the modal dialog watch on real dialogs, both when it works and when it must report a
 * fault. The faults are provoked under a reporter that intercepts test failures, so their messages
 * can be compared with the expected ones without failing the test itself.
 */
#include "tests/support/modal_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The result 7 is neither Accepted nor Rejected, so it can only come from the action's done()
// call.
TEST(NextModalDialog, ActionThatClosesTheDialogPassesAndDecidesItsResult)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Settings"));
    QString seen;
    int result = 0;
    {
        const testsupport::NextModalDialog next([&seen](QDialog* shown) {
            seen = shown->windowTitle();
            shown->done(7);
        });
        result = dialog.exec();
        EXPECT_TRUE(next.Acted());
    }
    EXPECT_EQ(result, 7);
    EXPECT_EQ(seen, QStringLiteral("Settings"));
}

/// The failures that `run` reports, in order; they do not fail the test that calls this.
std::vector<std::string> FailuresOf(const std::function<void()>& run)
{
    // The array must outlive the reporter that fills it. The reporter's own scope ends before the
    // messages are read, so later failures reach the real test again.
    testing::TestPartResultArray results;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        run();
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i) {
        std::string message = results.GetTestPartResult(i).message();
        // ADD_FAILURE() puts "Failed" and a line feed, seven characters, before the streamed text.
        // Messages of failed EXPECT checks lack that prefix and stay whole.
        if (message.starts_with("Failed\n"))
            message.erase(0, 7);
        messages.push_back(message);
    }
    return messages;
}

// Each fault fails the test and returns instead of hanging; short bounds keep it quick.
TEST(NextModalDialog, FaultsFailTheTestAndLeaveNoDialogOpen)
{
    // The lists are compared whole, so a failed EXPECT inside a run shows up as an extra message
    // and fails its row.
    const struct {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> failures;
    } cases[] = {
        {"action leaves the dialog open",
         [] {
             QDialog dialog;
             dialog.setWindowTitle(QStringLiteral("Left open"));
             const testsupport::NextModalDialog next([](QDialog*) {});
             EXPECT_EQ(dialog.exec(), -1);
             EXPECT_FALSE(dialog.isVisible());
         },
         {"the dialog Left open is still open after the action"}},
        {"no dialog within the bound",
         [] {
             const testsupport::NextModalDialog next(testsupport::Reject, 50ms);
             // The wait leaves time for many polls after the bound. The single expected message
             // shows that neither they nor the destructor report the timeout again.
             QTest::qWait(200);
         },
         {"no modal dialog showed within 50 ms"}},
        {"no dialog before the scope ends",
         [] { const testsupport::NextModalDialog next(testsupport::Reject); },
         {"no modal dialog showed"}},
        {"a second dialog",
         [] {
             QDialog first;
             QDialog second;
             second.setWindowTitle(QStringLiteral("Second"));
             // The one action is spent on the first dialog, so the second is closed with -1
             // instead of being rejected.
             const testsupport::NextModalDialog next(testsupport::Reject);
             EXPECT_EQ(first.exec(), QDialog::Rejected);
             EXPECT_EQ(second.exec(), -1);
         },
         {"an unexpected modal dialog showed: Second"}},
        {"a dialog after the bound",
         [] {
             QDialog late;
             late.setWindowTitle(QStringLiteral("Late"));
             // With a zero bound the first poll, after about 10 ms, gives up, well before the late
             // dialog opens.
             const testsupport::NextModalDialog next(testsupport::Reject, 0ms);
             QTest::qWait(50);
             EXPECT_EQ(late.exec(), -1);
         },
         {"no modal dialog showed within 0 ms", "an unexpected modal dialog showed: Late"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FailuresOf(c.run), c.failures) << c.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    }
}

TEST(NextModalDialog, AnActionMayWatchForADialogItOpens)
{
    QDialog outer;
    QDialog inner(&outer);
    int innerResult = 0;
    const testsupport::NextModalDialog next([&](QDialog* shown) {
        {
            // The outer dialog is already visible and modal here, so the nested watch skips it and
            // rejects the inner one. It ends before the outer dialog is accepted.
            const testsupport::NextModalDialog nested(testsupport::Reject);
            innerResult = inner.exec();
        }
        shown->accept();
    });
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_EQ(innerResult, QDialog::Rejected);
}

} // namespace
