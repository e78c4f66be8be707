/*
 * Checks a time picker and the functions that carry times between it, a record and a date-time
 * value. The picker works on a 24-hour QTime, while records and values hold an hour, a minute and
 * a PM flag, so most checks compare the two forms. The locale decides the display format, but only
 * when SetPickerTimeFormat is called after it is set. The clock is fixed for the whole life of the
 * picker.
 */
#include "core/widgets/time_picker.h"
#include "tests/core/test_locales.h"
#include "tests/support/qt_print.h"

#include <QCheckBox>
#include <QTimeEdit>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using testlocale::ScopedLocale;

// A record that is nothing but its two times, left public so that tests can compare them directly.
class Times : public RecordTimes {
public:
    struct Time {
        int hour = kUnsetHour;
        int minute = 0;
        bool pm = false;
        bool operator==(const Time&) const = default;
    };
    bool GetStartTime(int& hour, int& minute, bool& pm) const override
    {
        return get(start, hour, minute, pm);
    }
    bool GetEndTime(int& hour, int& minute, bool& pm) const override
    {
        return get(end, hour, minute, pm);
    }
    void SetStartTime(int hour, int minute, bool pm) override { start = {hour, minute, pm}; }
    void SetEndTime(int hour, int minute, bool pm) override { end = {hour, minute, pm}; }

    Time start;
    Time end;

private:
    // Fills the three outputs even for an unset time; only the return value says whether they mean
    // anything.
    static bool get(const Time& time, int& hour, int& minute, bool& pm)
    {
        hour = time.hour;
        minute = time.minute;
        pm = time.pm;
        return hour != kUnsetHour;
    }
};

class TimePickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_picker.show();
        // The tests send real key presses and mouse clicks, so they wait until the window is on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_picker));
    }
    QCheckBox* check() { return m_picker.findChild<QCheckBox*>(QStringLiteral("hasTime")); }
    QTimeEdit* edit() { return m_picker.findChild<QTimeEdit*>(QStringLiteral("timeEdit")); }

    // Declared before the picker, so the fixed time already holds while the picker is built.
    testlocale::ScopedClock m_clock{QDateTime(QDate(2004, 2, 10), QTime(8, 20))};
    TimePicker m_picker;
};

TEST_F(TimePickerTest, StartsWithoutATime)
{
    EXPECT_FALSE(m_picker.HasTime());
    EXPECT_EQ(m_picker.Text(), QStringLiteral("--:--"));
    EXPECT_FALSE(m_picker.Time().isValid());
    CDateTimeValue value;
    value.SetTwelveHourTime(4, 4, true);
    // Without a time the call answers false and leaves the value at 4:04 PM.
    EXPECT_FALSE(GetPickerTime(value, m_picker));
    EXPECT_EQ(value.Hour(), 4);
    EXPECT_TRUE(value.IsPM());
    Times record;
    record.SetEndTime(9, 0, false);
    EXPECT_EQ(ReadRecordTimeFromPicker(m_picker, record, RecordTimes::EndTime), 0);
    // Reading an empty picker does not clear the record: 9:00 AM stays as it was.
    EXPECT_EQ(record.end, (Times::Time{9, 0, false}));
}

TEST_F(TimePickerTest, ShowsRecordTimesOnEitherClock)
{
    Times record;
    record.SetStartTime(5, 30, true);
    {
        ScopedLocale locale(testlocale::UnitedStates());
        // Called after the locale is set, because the format is taken from the locale in force at
        // that moment.
        SetPickerTimeFormat(m_picker);
        EXPECT_EQ(SetPickerFromRecordTime(m_picker, record, RecordTimes::StartTime), 1);
        // 5:30 PM becomes 17:30. The comparison covers seconds and milliseconds too, so the 5 and
        // 5 have to match.
        EXPECT_EQ(m_picker.Time(), QTime(17, 30, 5, 5));
        EXPECT_EQ(m_picker.Text(), QStringLiteral(" 05:30 PM"));
    }
    ScopedLocale locale(testlocale::Germany());
    SetPickerTimeFormat(m_picker);
    // The time itself was not set again; only the format changed, from the 12-hour to the 24-hour
    // clock.
    EXPECT_EQ(m_picker.Text(), QStringLiteral(" 17:30"));

    // An unset end time shows midnight; a "which" naming neither time changes nothing.
    EXPECT_EQ(SetPickerFromRecordTime(m_picker, record, RecordTimes::EndTime), 1);
    EXPECT_EQ(m_picker.Text(), QStringLiteral(" 00:00"));
    EXPECT_EQ(SetPickerFromRecordTime(m_picker, record, 5), 0);
    EXPECT_EQ(m_picker.Text(), QStringLiteral(" 00:00"));
}

TEST_F(TimePickerTest, UserEditsReachTheRecord)
{
    ScopedLocale locale(testlocale::Germany());
    SetPickerTimeFormat(m_picker);
    Times record;
    record.SetStartTime(11, 15, false);
    SetPickerFromRecordTime(m_picker, record, RecordTimes::StartTime);

    int changes = 0;
    QObject::connect(&m_picker, &TimePicker::timeChanged, [&] { ++changes; });
    edit()->setFocus();
    // The Up key steps the current section, so the hour has to be selected first: 11 goes to 12
    // and then to 13.
    edit()->setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(edit(), Qt::Key_Up);
    QTest::keyClick(edit(), Qt::Key_Up);
    EXPECT_EQ(m_picker.Time().hour(), 13);
    // Only a lower bound, as a single step may signal more than once.
    EXPECT_GE(changes, 2);
    EXPECT_EQ(ReadRecordTimeFromPicker(m_picker, record, RecordTimes::EndTime), 1);
    // 13:15 on the picker is written as 1, 15 and PM, into the end time although the picker was
    // filled from the start time.
    EXPECT_EQ(record.end, (Times::Time{1, 15, true}));

    QTest::mouseClick(check(), Qt::LeftButton);
    EXPECT_FALSE(m_picker.HasTime());
    EXPECT_EQ(m_picker.Text(), QStringLiteral("--:--"));
    EXPECT_EQ(ReadRecordTimeFromPicker(m_picker, record, RecordTimes::StartTime), 0);
    // Unticking the box makes the read answer 0, and the start keeps its 11:15 AM.
    EXPECT_EQ(record.start, (Times::Time{11, 15, false}));

    QTest::mouseClick(check(), Qt::LeftButton);
    // The picker remembers the time while the box is off, so ticking it again brings back 13 and
    // not the hour of the clock.
    EXPECT_EQ(m_picker.Time().hour(), 13);
    CDateTimeValue value;
    EXPECT_TRUE(GetPickerTime(value, m_picker));
    EXPECT_EQ(value.Hour(), 1);
    EXPECT_TRUE(value.IsPM());
}

TEST_F(TimePickerTest, RefusesAnInvalidTime)
{
    m_picker.SetTime(QTime(6, 0));
    EXPECT_FALSE(m_picker.SetTime(QTime()));
    // A refused time leaves the earlier one standing instead of clearing it.
    EXPECT_EQ(m_picker.Time(), QTime(6, 0));
    m_picker.ClearTime();
    EXPECT_FALSE(m_picker.HasTime());
}

TEST(TimePickerFormat, PickerFormatsBecomeQtFormats)
{
    // The "tt" marker becomes Qt's "AP", which shows AM or PM in capitals; the leading blank and
    // the other letters stay.
    EXPECT_EQ(TimePicker::ToQtDisplayFormat(QStringLiteral(" hh:mm tt")),
              QStringLiteral(" hh:mm AP"));
    EXPECT_EQ(TimePicker::ToQtDisplayFormat(QStringLiteral(" HH:mm")), QStringLiteral(" HH:mm"));
}

} // namespace
