// Gives each test one instant: the program's clock is pinned to the moment the test starts and
// stands still until the test moves it, so a test that reads "today" twice never sees midnight
// (or a clock change) pass between the two reads. Which instant that is follows the real clock,
// so a run under a faked clock tries the program at that date and hour.
//
// Each test that looked up or set the program's clock is also marked, in a file named after it
// below the build's clock-marks folder, and the mark of one that no longer does is removed.
// CTest labels the marked tests "clock" (tests/clock_marks), and the runs under faked clocks
// (scripts/test-dates.sh) repeat just those: a test that never asks for the date or time does
// the same work at every instant.

#include "core/values/clock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

/// The file that marks a test of this program as one that used the clock. The program is
/// tests_<folder>, and CTest names its cases <folder>.<suite>.<case>.
QString markFile(const testing::TestInfo& test, QString& testName)
{
    QString folder = QString::fromLocal8Bit(program_invocation_short_name);
    if (!folder.startsWith(QLatin1String("tests_"))) {
        return {};
    }
    folder.remove(0, 6);
    testName = folder + u'.' + QString::fromUtf8(test.test_suite_name()) + u'.' +
               QString::fromUtf8(test.name());
    QString fileName = testName;
    fileName.replace(u'/', u'~');
    return QStringLiteral(HOURLOOM_CLOCK_MARKS_DIR "/") + folder + u'/' + fileName;
}

void mark(const testing::TestInfo& test, bool used)
{
    QString testName;
    const QString path = markFile(test, testName);
    if (path.isEmpty()) {
        return;
    }
    if (!used) {
        QFile::remove(path);
        return;
    }
    if (QFileInfo::exists(path)) {
        return;
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(testName.toUtf8()) < 0) {
        ADD_FAILURE() << "cannot mark the test as one that reads the clock: " << path.toStdString()
                      << ": " << file.errorString().toStdString();
    }
}

class FrozenClockListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        m_clock.Set(QDateTime::currentDateTime());
        m_previous = SetClock(&m_clock);
        m_usesAtStart = ClockUses();
    }
    void OnTestEnd(const testing::TestInfo& test) override
    {
        mark(test, ClockUses() != m_usesAtStart);
        SetClock(m_previous);
    }

private:
    SettableClock m_clock;
    const Clock* m_previous = nullptr;
    quint64 m_usesAtStart = 0;
};

[[maybe_unused]] const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FrozenClockListener);
    return true;
}();

} // namespace
