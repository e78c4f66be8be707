#pragma once

// Everything a report run reaches pinned for one test: the locale, today's date, the
// configuration, the application object with its terms, the message boxes, the progress
// windows and a document of its own.

#include "core/document/document.h"
#include "core/values/clock.h"
#include "core/widgets/message_box_rules.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/scratch_config.h"
#include "tests/support/silent_progress.h"
#include "tests/support/test_app_object.h"

#include <gtest/gtest.h>

namespace testsupport {

/// Today is 31 March 2026, 17:00.
struct ReportEnvironment {
    PinnedLocale locale;
    SettableClock clock{QDateTime(QDate(2026, 3, 31), QTime(17, 0))};
    ScopedSlot<&SetClock> clockSlot{&clock};
    ScratchConfig config;
    TestAppObject app;
    RecordingMessageService messages;
    SilentProgressFactory progress;
    CHourloomDoc doc;
};

/// A report run cancelled under its progress window: the one information message `message`,
/// the progress window with Cancel titled "Generating" showing `progressText` and closed, and the
/// document's report text still `previousHtml`.
inline void ExpectCancelledRun(ReportEnvironment& env, const QString& message,
                               const QString& progressText, const QString& previousHtml)
{
    constexpr unsigned kIconMask = 0xF0;
    ASSERT_EQ(env.messages.Requests().size(), 1);
    EXPECT_EQ(env.messages.Requests()[0].text, message);
    EXPECT_EQ(env.messages.Requests()[0].caption, "Hourloom");
    EXPECT_EQ(env.messages.Requests()[0].type & kIconMask, MB_ICONINFORMATION);
    EXPECT_EQ(env.doc.GetReportBuffer().Html(), previousHtml);
    ASSERT_EQ(env.progress.Opened().size(), 1u);
    const ProgressLog& log = *env.progress.Opened()[0];
    EXPECT_EQ(log.title, "Generating");
    EXPECT_TRUE(log.cancelButton);
    EXPECT_TRUE(log.destroyed);
    EXPECT_EQ(log.texts.value(0), progressText);
}

} // namespace testsupport
