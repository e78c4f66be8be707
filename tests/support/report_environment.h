#pragma once

// Everything a report run reaches pinned for one test: the locale, today's date, the
// configuration, the application object with its terms, the message boxes, the progress
// windows and a document of its own.

#include "core/document/document.h"
#include "core/values/clock.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/scratch_config.h"
#include "tests/support/silent_progress.h"
#include "tests/support/test_app_object.h"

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

} // namespace testsupport
