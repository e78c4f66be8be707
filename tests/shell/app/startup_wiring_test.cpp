// Services the start-up connects: the week's first day of the configuration, the document
// behind the pulldown cache, and the first-run offer of the synchronisation set-up.

#include "tests/shell/startup_fixture.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/date_time_value.h"
#include "platform/registry_profile.h"
#include "resources/command_ids.h"
#include "shell/panes/day_view_pane.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <QDockWidget>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kConfigSection = QStringLiteral("CoreRuntime");

RegistryProfile UserProfile()
{
    // A new profile object is made for each call, so a value is not taken from an object that was
    // opened before the program ran.
    return RegistryProfile(RegistryStore(RegistryStore::DefaultUserFile()),
                           QStringLiteral("Quillbrook\\HourloomKQ"));
}

QString DateText(int month, int day, int year)
{
    // The expected text goes through the program's own date formatting, so the cases do not depend
    // on how a date is written.
    CDateTimeValue value;
    value.SetDate(month, day, year);
    return value.FormatDateBuf();
}

using StartupWiring = StartupTest;

TEST_F(StartupWiring, StoredFirstDayOfTheWeekShapesTheRestoredWeek)
{
    // Wednesday, 14 May 2003.
    const testlocale::ScopedClock clock(QDateTime(QDate(2003, 5, 14), QTime(10, 0)));
    // One start and close come before the cases, so that each of them restarts a program that has
    // already run once.
    auto app = Start();
    ASSERT_NE(app, nullptr);
    Close(app);

    // The clock stands on a Wednesday. With 0 the week begins on Sunday the 11th, with 1 on Monday
    // the 12th, and with 6 on Saturday the 10th; each ends six days later, and the 14th lies in
    // all three.
    const struct {
        int firstDay;
        QString from;
        QString to;
    } cases[] = {
        {0, DateText(5, 11, 2003), DateText(5, 17, 2003)},
        {1, DateText(5, 12, 2003), DateText(5, 18, 2003)},
        {6, DateText(5, 10, 2003), DateText(5, 16, 2003)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.firstDay);
        RegistryProfile profile = UserProfile();
        ASSERT_TRUE(profile.WriteProfileInt(kConfigSection, QStringLiteral("VirtualCfgObj0034"),
                                            test.firstDay));
        // The week is stored as the active choice, so the start has a period to restore. Both
        // values must be written before Start.
        ASSERT_TRUE(profile.WriteProfileString(QStringLiteral("ActiveQuickNav"),
                                               QStringLiteral("Visible"),
                                               QStringLiteral("ASD_Week")));
        app = Start();
        ASSERT_NE(app, nullptr);
        const TimeRecordFilter& filter = app->GetDocument()->GetTimeFilter();
        EXPECT_EQ(filter.m_nPeriodKind, RecordQuery::kWeek);
        EXPECT_EQ(filter.GetFromText(), test.from);
        EXPECT_EQ(filter.GetToText(), test.to);
        Close(app);
    }
}

// The rename is asked of the pulldown cache and followed from there into the record the document
// holds and on to the day-view pane.
TEST_F(StartupWiring, RenameCarriedIntoRecordsReachesTheDocumentAndItsPanes)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(g_nRecordKind, kRecordKindTime);
    CHourloomDoc* document = app->GetDocument();
    CTRecord record;
    record.GenUnique();
    record.m_strClient = QStringLiteral("Acme");
    ASSERT_EQ(document->AddRecord(record, 0, 0, 0), 1);
    PulldownInfoCache* cache = app->GetPulldownCache();
    ASSERT_TRUE(cache->AddItem(QStringLiteral("Acme"), 16, false));

    auto* pane = qobject_cast<CSlatecalPane*>(app->GetMainFrame()->DayViewPane()->widget());
    ASSERT_NE(pane, nullptr);
    // The spy is attached after the record was added, so the notices of that step are not among
    // those it collects.
    QSignalSpy notices(pane, &CSlatecalPane::updateReceived);
    int count = 0;
    ASSERT_TRUE(cache->PropagateRename(16, QStringLiteral("Acme"), QStringLiteral("Apex"), count));
    EXPECT_EQ(count, 1);

    // A null here means that the record is gone or is of another kind.
    const auto* cached = dynamic_cast<const CTRecord*>(document->FindRecord(record.GetId()));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->m_strClient, QStringLiteral("Apex"));
    QList<int> hints;
    // The hint is the second argument of the signal. Other notices may arrive too, so the list
    // only has to contain the expected one.
    for (const QList<QVariant>& notice : notices)
        hints << notice.value(1).toInt();
    EXPECT_TRUE(hints.contains(HINT_RECORDS_CHANGED)) << hints.size();
    Close(app);
}

TEST_F(StartupWiring, SyncSetupWizardIsOfferedAtTheFirstStartOnly)
{
    const auto offeredFlag = [] {
        // The default of -1 tells a flag that was never written from one stored as 0.
        return UserProfile().GetProfileInt(kConfigSection, QStringLiteral("VirtualCfgObj0053"), -1);
    };
    // The first start opens the wizard; the user cancels it, which changes nothing but the
    // offer, made once.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        auto app = Start();
        ASSERT_NE(app, nullptr);
        // The wait runs the event loop, so an offer that is made only after Start returns is still
        // counted.
        QTest::qWait(100);
        Close(app);
        // The count runs on over both rounds: 1 after the first start, and still 1 after the
        // second.
        EXPECT_EQ(m_syncWizardRuns, 1);
        EXPECT_EQ(offeredFlag(), 1);
        EXPECT_TRUE(m_messages.Requests().isEmpty());
    }
}

} // namespace

TEST_F(StartupWiring, ExitInTheFileMenuClosesTheWindowAsItsCloseButtonDoes)
{
    auto app = Start();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_TRUE(frame->isVisible());
    QSignalSpy closed(frame, &CMainFrame::closed);
    EXPECT_TRUE(frame->ExecuteCommand(ids::ID_APP_EXIT));
    // The signal must have come by the time the command returns, as no events are run in between.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(frame->isVisible());
    // The command has already closed the window, so the program object is simply destroyed and
    // Close is not used.
    app.reset();
}
