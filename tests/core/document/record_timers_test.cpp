/*
 * Checks the stopwatch entries kept per record identifier, from arithmetic on a single entry up to
 * stopping one and saving its time into a record. The plain tests cover carrying and look-up; the
 * clock-driven ones install a settable clock, so elapsed time comes from instants the test chooses
 * and no test waits. The record tests put an entry in the global table, move the clock and call
 * StopTimerAndSaveRecord. They then compare the entry, the document's cached record, the change
 * hints and the row as a second document reads it. Because the table, clock and configuration are
 * global, the fixtures install them before each test and clear the table on both sides of it.
 */
#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/clock.h"
#include "core/values/time_rounder.h"
#include "data_access/data_source_manager.h"
#include "platform/registry_profile.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/hint_log.h"
#include "tests/support/program_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/silent_progress.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// An instant in March 2026, in local time because no zone is passed. The cases about clock changes
// therefore build their own values with explicit offsets.
QDateTime At(int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second, ms));
}

// Hours are neither padded nor wrapped at 24, so two days and an hour reads "49:00:05".
QString TimeOf(const GlobalTimerEntry& entry)
{
    return QString::asprintf("%d:%02d:%02d", entry.m_nHours, entry.m_nMinutes, entry.m_nSeconds);
}

// Fields are set directly, without the carrying of AddMinutes or AddSeconds, so pass minutes and
// seconds below 60. The identifier is a fixed placeholder; a test that stops the entry must
// overwrite it with the record's identifier, or the look-up will not match.
GlobalTimerEntry Entry(int hours, int minutes, int seconds, int state = kTimerIdle,
                       const QDateTime& lastTick = {})
{
    GlobalTimerEntry entry(QStringLiteral("ID"));
    entry.m_nHours = static_cast<quint16>(hours);
    entry.m_nMinutes = static_cast<quint16>(minutes);
    entry.m_nSeconds = static_cast<quint16>(seconds);
    entry.m_nState = state;
    entry.m_lastTick = lastTick;
    return entry;
}

/// Pins the program's clock and starts every test with an empty stopwatch table.
class TimerClockTest : public testing::Test {
protected:
    void SetUp() override { GetGlobalTimerManager().clear(); }
    void TearDown() override { GetGlobalTimerManager().clear(); }

    // Must stay declared before the slot: members are destroyed in reverse order, so the slot
    // holding this address goes first.
    SettableClock m_clock;
    testsupport::ScopedSlot<&SetClock> m_clockSlot{&m_clock};
};

TEST(GlobalTimerEntry, CarriesKeepMinutesAndSecondsBelowSixty)
{
    struct Case {
        int hours, minutes, seconds;
        // Chooses the method under test and with it the unit of n: seconds if true, minutes if
        // false.
        bool addSeconds;
        int n;
        const char* want;
    };
    // One addition may carry more than once. For 0:00:30 plus 3700 seconds the total is 3730
    // seconds, which is 1:02:10; for 0:58:00 plus 125 seconds, the two extra minutes push the
    // minutes to 60 and so into the hour.
    const Case cases[] = {
        {0, 59, 0, false, 1, "1:00:00"},  {2, 30, 0, false, 150, "5:00:00"},
        {0, 12, 0, false, 7, "0:19:00"},  {1, 0, 10, true, 49, "1:00:59"},
        {0, 59, 59, true, 1, "1:00:00"},  {0, 0, 30, true, 3700, "1:02:10"},
        {0, 58, 0, true, 125, "1:00:05"}, {3, 59, 59, true, 7201, "6:00:00"},
    };
    for (const Case& c : cases) {
        GlobalTimerEntry entry = Entry(c.hours, c.minutes, c.seconds);
        c.addSeconds ? entry.AddSeconds(c.n) : entry.AddMinutes(c.n);
        EXPECT_EQ(TimeOf(entry), c.want) << c.hours << ":" << c.minutes << ":" << c.seconds
                                         << (c.addSeconds ? " + seconds " : " + minutes ") << c.n;
    }
}

TEST_F(TimerClockTest, RunningEntryAddsTheTimeBetweenInstants)
{
    // Fixed offsets make the clock-change cases independent of the machine's zone. Going forward,
    // 1:59:30 at +1 h is 0:59:30 UTC and 3:00:30 at +2 h is 1:00:30 UTC, so one minute passed
    // although the wall clock moved by 61.
    const QTimeZone winter = QTimeZone(3600);
    const QTimeZone summer = QTimeZone(7200);
    struct Case {
        const char* what;
        QDateTime from, to;
        const char* want;
    };
    const Case cases[] = {
        {"within a minute", At(14, 10, 0, 0), At(14, 10, 0, 40), "0:00:40"},
        {"across midnight", At(14, 23, 59, 30), At(15, 0, 0, 30), "0:01:00"},
        {"several days in the tray", At(14, 9, 0, 0), At(16, 10, 0, 5), "49:00:05"},
        {"clocks going forward", QDateTime(QDate(2026, 3, 29), QTime(1, 59, 30), winter),
         QDateTime(QDate(2026, 3, 29), QTime(3, 0, 30), summer), "0:01:00"},
        {"clocks going back", QDateTime(QDate(2027, 11, 7), QTime(1, 59, 30), QTimeZone(-4 * 3600)),
         QDateTime(QDate(2027, 11, 7), QTime(1, 0, 30), QTimeZone(-5 * 3600)), "0:01:00"},
        {"across a year's end", QDateTime(QDate(2027, 12, 31), QTime(23, 59, 30)),
         QDateTime(QDate(2028, 1, 1), QTime(0, 0, 45)), "0:01:15"},
        {"past 2038", QDateTime(QDate(2038, 1, 19), QTime(3, 14, 0), QTimeZone::utc()),
         QDateTime(QDate(2038, 1, 19), QTime(3, 15, 10), QTimeZone::utc()), "0:01:10"},
        {"within one second", At(14, 10, 0, 0, 100), At(14, 10, 0, 0, 900), "0:00:00"},
    };
    for (const Case& c : cases) {
        GlobalTimerEntry entry = Entry(0, 0, 0, kTimerRunning, c.from);
        m_clock.Set(c.to);
        // The result is 1 even in the last case, where 10:00:00.100 to 10:00:00.900 adds no whole
        // second. The last tick still moves to the new instant, milliseconds included.
        EXPECT_EQ(entry.Advance(), 1) << c.what;
        EXPECT_EQ(TimeOf(entry), c.want) << c.what;
        EXPECT_EQ(entry.m_lastTick, c.to) << c.what;
        EXPECT_EQ(entry.m_nState, kTimerRunning) << c.what;
    }
}

TEST_F(TimerClockTest, ClockGoingBackAddsNothingAndRestartsFromNow)
{
    GlobalTimerEntry entry = Entry(0, 5, 0, kTimerRunning, At(14, 10, 0, 0));
    m_clock.Set(At(14, 9, 59, 58));
    EXPECT_EQ(entry.Advance(), 0);
    EXPECT_EQ(TimeOf(entry), "0:05:00");
    // The last tick follows the clock backwards. The next step then counts from 9:59:58 to
    // 10:00:08, ten seconds; measured from the old tick at 10:00:00 it would give eight, and
    // 0:05:08.
    EXPECT_EQ(entry.m_lastTick, At(14, 9, 59, 58));
    m_clock.Set(At(14, 10, 0, 8));
    EXPECT_EQ(entry.Advance(), 1);
    EXPECT_EQ(TimeOf(entry), "0:05:10");
}

TEST_F(TimerClockTest, TicksOfUnevenLengthLoseNoFractionOfASecond)
{
    // A timer that fires every 1.05 s: counting each tick's whole seconds alone would lose
    // 50 ms a tick.
    const QDateTime start = At(14, 10, 0, 0, 900);
    GlobalTimerEntry entry = Entry(0, 0, 0, kTimerRunning, start);
    for (int tick = 1; tick <= 100; ++tick) {
        // Each instant is computed from the start, so the test itself gathers no rounding. A
        // hundred ticks of 1.05 s make 105 s, or 0:01:45, where one second per tick would give
        // 0:01:40.
        m_clock.Set(start.addMSecs(tick * 1050));
        ASSERT_EQ(entry.Advance(), 1);
    }
    EXPECT_EQ(TimeOf(entry), "0:01:45"); // 10:00:00.900 to 10:01:45.900
}

TEST_F(TimerClockTest, OnlyARunningEntryAdvances)
{
    m_clock.Set(At(14, 12, 0, 0));
    for (const int state : {kTimerIdle, kTimerPaused}) {
        GlobalTimerEntry entry = Entry(0, 3, 0, state, At(14, 10, 0, 0));
        // A result of 1 does not mean that time was added: two hours after the last tick, an idle
        // or paused entry also returns 1 and keeps both its time and its tick.
        EXPECT_EQ(entry.Advance(), 1) << state;
        EXPECT_EQ(TimeOf(entry), "0:03:00") << state;
        EXPECT_EQ(entry.m_lastTick, At(14, 10, 0, 0)) << state;
    }
}

TEST(GlobalTimerManager, LooksUpIdentifiersExactlyAndAddsIdleEntriesOnce)
{
    GlobalTimerManager timers;
    EXPECT_EQ(timers.Find("A1"), -1);
    EXPECT_TRUE(timers.isEmpty()) << "a plain look-up adds nothing";
    // The reference is last used before "a1" is added, so the test does not rely on it staying
    // valid while the table grows.
    GlobalTimerEntry& first = timers.FindOrAdd("A1");
    EXPECT_EQ(first.m_strRecordId, "A1");
    EXPECT_EQ(first.m_nState, kTimerIdle);
    EXPECT_EQ(TimeOf(first), "0:00:00");
    EXPECT_FALSE(first.m_lastTick.isValid());
    first.m_nMinutes = 9;
    EXPECT_EQ(timers.FindOrAdd("A1").m_nMinutes, 9);
    EXPECT_EQ(timers.FindOrAdd("a1").m_nMinutes, 0) << "identifiers compare case-sensitively";
    EXPECT_EQ(timers.size(), 2);
    // Unlike FindOrAdd, AddEntry does not look for an existing identifier, so this makes a
    // duplicate.
    timers.AddEntry("A1");
    EXPECT_EQ(timers.size(), 3);
    EXPECT_EQ(timers.Find("A1"), 0) << "the first entry counts";
}

/// A document on a new database with a time table, a configuration that rounds durations up to
/// five minutes, and one stored record that starts at 9:00 AM.
class StopIntoRecordTest : public ProgramDatabaseTest {
protected:
    void SetUpEngine() override
    {
        EngineTest::SetUpEngine();
        StartProgramDatabase({table_names::kTime});
        // A fatal assertion inside a helper returns from that helper alone, so the failure has to
        // be checked here before setup continues.
        if (HasFatalFailure()) {
            return;
        }
        GetGlobalTimerManager().clear();
        const QString file = QDir(testenv::scratchDir("config")).filePath("user.ini");
        m_config = std::make_unique<CHLMAppCfg>(
            RegistryProfile(RegistryStore(file), QStringLiteral("Quillbrook\\HourloomKQ")),
            QStringLiteral("Software\\Quillbrook\\HourloomKQ\\RuntimeCfg821"));
        // Rounding up to five minutes makes the saved value differ from the measured one: 0:01:40
        // is stored as 0:05 and 2:52:59 as 2:55.
        m_config->m_nDurationRoundMode = TimeRounder::kUp;
        m_config->m_nDurationRoundMinutes = 5;
        m_installedConfig.emplace(m_config.get());

        CTRecord record;
        record.GenUnique();
        record.m_strClient = QStringLiteral("Acme");
        record.m_Date.Set(3, 14, 2026);
        // The record gets a start but no duration, so a duration found later must come from
        // stopping the timer.
        record.SetStartTime(9, 0, false);
        ASSERT_EQ(m_doc.AddRecord(record, 0, 0, 0), 1);
        m_id = record.GetId();
        // Connected after AddRecord, so the log holds the hints of the stop and not those of this
        // setup.
        m_doc.SetUpdateBroadcast(&m_hints);
    }

    // The reading documents and the installed configuration are released before the base class
    // takes down the database. The slot is reset while the configuration it points to still
    // exists.
    void TearDown() override
    {
        m_readers.clear();
        GetGlobalTimerManager().clear();
        m_installedConfig.reset();
        ProgramDatabaseTest::TearDown();
    }

    /// The record as a new document reads it from the table. The reading document lives as
    /// long as the test: a loaded record's texts stay in its document's text blocks, which
    /// must outlive every copy taken of them.
    CTRecord Stored()
    {
        m_readers.push_back(std::make_unique<CHourloomDoc>());
        CHourloomDoc& reader = *m_readers.back();
        EXPECT_EQ(reader.LoadRecords(0, 0), 1);
        const auto* record = dynamic_cast<const CTRecord*>(reader.FindRecord(m_id));
        // If the record is missing or of another type, an empty one is returned, so callers need
        // no null check.
        return record ? *record : CTRecord();
    }

    RecordingMessageService m_messages;
    // Held by pointer so that a growing vector never moves a document whose text blocks are in use
    // by copies.
    std::vector<std::unique_ptr<CHourloomDoc>> m_readers;
    SilentProgressFactory m_progress;
    SettableClock m_clock;
    testsupport::ScopedSlot<&SetClock> m_clockSlot{&m_clock};
    HintLog m_hints;
    std::unique_ptr<CHLMAppCfg> m_config;
    std::optional<testsupport::ScopedSlot<&SetAppCfg>> m_installedConfig;
    // Declared after the hint log and the configuration, so it is destroyed before them; it holds
    // the log's address.
    CHourloomDoc m_doc;
    QString m_id;
};

TEST_P(StopIntoRecordTest, RoundedTimeBecomesTheSavedDurationAndTheEntryGoes)
{
    // 40 seconds before a pause, resumed at 10:05:00 and stopped at 10:06:00: 0:01:40.
    GetGlobalTimerManager().append(Entry(0, 0, 40, kTimerRunning, At(14, 10, 5, 0)));
    GetGlobalTimerManager()[0].m_strRecordId = m_id;
    m_clock.Set(At(14, 10, 6, 0));
    EXPECT_EQ(StopTimerAndSaveRecord(m_doc, m_id), 1);
    // The announcement that the record is changing must come before the one that it has changed,
    // each once.
    EXPECT_EQ(m_hints.Take(),
              (QStringList{"HINT_RECORDS_CHANGING " + m_id, "HINT_RECORDS_CHANGED " + m_id}));
    EXPECT_EQ(GetGlobalTimerManager().Find(m_id), -1);

    const CTRecord stored = Stored();
    EXPECT_EQ(stored.Spans().Duration().Hours(), 0);
    EXPECT_EQ(stored.Spans().Duration().Minutes(), 5);
    // The end follows from the 9:00 start plus the rounded five minutes, not from the clock's
    // 10:06.
    EXPECT_EQ(stored.EndHour(), 9);
    EXPECT_EQ(stored.EndMinute(), 5);
    EXPECT_EQ(stored.m_strClient, QStringLiteral("Acme"));
    const auto* cached = dynamic_cast<const CTRecord*>(m_doc.FindRecord(m_id));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->Spans().Duration().Minutes(), 5);
    EXPECT_TRUE(m_messages.Requests().isEmpty());
}

// Had the pause counted, the 38 hours from Saturday 18:00 to Monday 8:00 would have been added.
TEST_P(StopIntoRecordTest, PausedEntryKeepsItsTimeAcrossDays)
{
    // Paused on Saturday at 2:52:59, stopped on Monday: the pause adds nothing.
    GetGlobalTimerManager().append(Entry(2, 52, 59, kTimerPaused, At(14, 18, 0, 0)));
    GetGlobalTimerManager()[0].m_strRecordId = m_id;
    m_clock.Set(At(16, 8, 0, 0));
    EXPECT_EQ(StopTimerAndSaveRecord(m_doc, m_id), 1);
    const CTRecord stored = Stored();
    EXPECT_EQ(stored.Spans().Duration().Hours(), 2);
    EXPECT_EQ(stored.Spans().Duration().Minutes(), 55);
}

TEST_P(StopIntoRecordTest, FailedSaveLeavesAnIdleEntryWithItsTime)
{
    GetGlobalTimerManager().append(Entry(1, 0, 0, kTimerRunning, At(14, 10, 0, 0)));
    GetGlobalTimerManager()[0].m_strRecordId = m_id;
    m_clock.Set(At(14, 10, 2, 30));
    // Dropped after setup has stored the record, so it is the save during the stop that fails.
    ASSERT_EQ(m_manager->DropTable(table_names::MakeTableName(table_names::kTime)), 1);
    EXPECT_EQ(StopTimerAndSaveRecord(m_doc, m_id), 0);
    ASSERT_EQ(GetGlobalTimerManager().size(), 1);
    const GlobalTimerEntry& entry = GetGlobalTimerManager()[0];
    EXPECT_EQ(entry.m_nState, kTimerIdle);
    // The 2:30 since the last tick is already added when the save fails, and the entry keeps the
    // unrounded time.
    EXPECT_EQ(TimeOf(entry), "1:02:30");
    EXPECT_EQ(m_messages.Requests().size(), 1) << "the document reports the failure";
    const auto* cached = dynamic_cast<const CTRecord*>(m_doc.FindRecord(m_id));
    ASSERT_NE(cached, nullptr);
    // The cached record must not show a duration that never reached the table.
    EXPECT_FALSE(cached->Spans().Duration().IsSet());
}

TEST_P(StopIntoRecordTest, NothingIsStoppedWithoutARecordOrARunningEntry)
{
    GlobalTimerManager& timers = GetGlobalTimerManager();
    m_clock.Set(At(14, 11, 0, 0));
    EXPECT_EQ(StopTimerAndSaveRecord(m_doc, m_id), 0) << "no entry";
    EXPECT_TRUE(timers.isEmpty()) << "stopping creates no entry";

    timers.append(Entry(0, 7, 0, kTimerIdle));
    timers[0].m_strRecordId = m_id;
    EXPECT_EQ(StopTimerAndSaveRecord(m_doc, m_id), 0) << "idle entry";
    EXPECT_EQ(TimeOf(timers[0]), "0:07:00");

    timers.append(Entry(0, 0, 0, kTimerRunning, At(14, 10, 0, 0)));
    timers[1].m_strRecordId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(StopTimerAndSaveRecord(m_doc, timers[1].m_strRecordId), 0) << "no record";
    // With no record to save into, the entry is left running, whereas a failed save leaves it
    // idle. Both return 0, so the result alone does not tell them apart.
    EXPECT_EQ(timers[1].m_nState, kTimerRunning);

    // Checked after all three refusals, so it covers each of them.
    EXPECT_TRUE(m_hints.Take().isEmpty());
    EXPECT_FALSE(Stored().Spans().Duration().IsSet());
}

// Value-parameterised tests run only once their suite is instantiated, so the TEST_P cases above
// depend on this line.
HOURLOOM_BOTH_ENGINES(StopIntoRecordTest);

} // namespace
