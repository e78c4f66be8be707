// What a synchronisation stamps with the time of day (its record, the partnership's last result,
// the conflict files, a damaged device database set aside) takes that time from the program's
// clock, so the clock a test pins in this process is the one the link reads.

#include "platform/activesync/manager/manager_channel.h"
#include "platform/activesync/manager/manager_status.h"
#include "platform/activesync/manager/sync_manager.h"
#include "platform/activesync/partnership.h"
#include "platform/activesync/sync_record.h"
#include "platform/clock.h"
#include "tests/platform/activesync/sync_fixture.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace synctest;

// Far from any day the suite runs on, with the date turning between the set-up and the
// synchronisation, in local time and (for most zones) in UTC too.
const QDateTime kSetUpAt(QDate(2031, 2, 28), QTime(23, 59, 58));
const QDateTime kSyncAt(QDate(2031, 3, 1), QTime(0, 0, 1));

/// The instant `time` stands for, as text that a failure shows.
std::string Utc(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

class SyncTimeTest : public SyncTest {
protected:
    void SetUpEngine() override
    {
        SyncTest::SetUpEngine();
        SetUpPartnershipOfOneRecord();
        m_clock.Set(kSyncAt);
    }

    QDateTime RecordedTime() const
    {
        SyncRecordStatus status = SyncRecordStatus::Missing;
        const auto record = ReadSyncRecord(SyncRecordFile(m_device->Id(), kDeviceDatabase), status);
        return record ? record->time : QDateTime();
    }

    SettableClock m_clock{kSetUpAt};
    testsupport::ScopedSlot<&SetClock> m_pinned{&m_clock};
};

TEST_P(SyncTimeTest, TheSetUpTheRecordTheLastResultAndTheConflictFileCarryTheClocksTime)
{
    EXPECT_EQ(Utc(RecordedTime()), Utc(kSetUpAt));

    const QString edit =
        QStringLiteral("UPDATE %1 SET FLD_CLIENT = ? WHERE FLD_GUID = 'T1'").arg(kTimeTable);
    Exec(m_desktop, edit, {QStringLiteral("Desk")});
    Exec(DeviceLocator(*m_device), edit, {QStringLiteral("Dev")});
    ManagerChannel channel;
    ASSERT_TRUE(channel.Listen());
    SyncManager manager(channel);
    manager.SetShowsConflicts(false);
    ASSERT_TRUE(manager.Synchronise());
    ExpectSidesEqual();

    const QString file = manager.LastSummary().section(u'\n', -1);
    const QString stamp = kSyncAt.toUTC().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    EXPECT_EQ(QFileInfo(file).fileName().toStdString(),
              QStringLiteral("conflicts-%1-%2.csv").arg(stamp, kTimeTable).toStdString());
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(Utc(RecordedTime()), Utc(kSyncAt));
    const auto partnership = PartnershipKeys().CurrentPartnership();
    ASSERT_TRUE(partnership);
    EXPECT_EQ(Utc(partnership->lastSyncTime), Utc(kSyncAt));
    EXPECT_EQ(partnership->lastSyncResult, manager.LastSummary());
    EXPECT_EQ(ReadManagerStatus().lastSync.toStdString(),
              QLocale().toString(kSyncAt, QLocale::ShortFormat).toStdString());
}

TEST_P(SyncTimeTest, ADamagedDeviceDatabaseIsSetAsideUnderTheClocksStamp)
{
    const QString deviceFile =
        m_device->FileSystemRoot() + QStringLiteral("/Program Files/Hourloom/hourloom.cdb");
    QFile file(deviceFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
    file.close();
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();

    const QString aside = QStringLiteral("hourloom.cdb.damaged-") +
                          kSyncAt.toUTC().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const QStringList asides =
        QDir(QFileInfo(deviceFile).path()).entryList({QStringLiteral("hourloom.cdb.damaged-*")});
    EXPECT_EQ(asides.join(u' ').toStdString(), aside.toStdString());
    EXPECT_EQ(testenv::fileBytes(QFileInfo(deviceFile).path() + u'/' + aside),
              QByteArray(8192, 'x'));
    EXPECT_EQ(Utc(RecordedTime()), Utc(kSyncAt));
}

HOURLOOM_BOTH_ENGINES(SyncTimeTest);

} // namespace
