/*
 * Runs the synchronisation of a desktop database with a device's database and checks result codes,
 * counts, rows, the conflict sink and the files left behind. A test typically lets the fixture
 * give both sides the same rows, changes one or both, calls Sync() and compares. The stored record
 * of the rows last agreed on tells a deletion from an addition, so several tests damage, remove or
 * compare it. Tests about skipped reading first need a run that leaves marks of the sides' bytes.
 * Fault tests repeat their whole set-up for each device write, and HaltedCommit freezes a commit
 * midway so that a side changes while it is read.
 */
#include "data_access/connection.h"
#include "data_access/data_source_locator.h"
#include "data_access/sqlite_handle.h"
#include "platform/activesync/remote_result.h"
#include "platform/activesync/required_fields.h"
#include "platform/activesync/sync_record.h"
#include "platform/device/handheld_instance.h"
#include "platform/private_files.h"
#include "tests/platform/activesync/sync_fixture.h"
#include "tests/platform/file_step_faults.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace synctest;

// Rows are held as text joined by '|', so "T1|Client 1|1|10.5|note 1" gives "Client 1". An
// identifier that is not in `rows` gives an empty string, not a failure.
QString Client(const QMap<QString, QString>& rows, const QString& id)
{
    return rows.value(id).section(u'|', 1, 1);
}

// Adds the edits and the end states that the tests share. The edits are plain SQL on one side, so
// a run has to find them by itself. An ASSERT that fails inside one of the helpers leaves that
// helper but not the test that called it.
class SyncEngineTest : public SyncTest {
protected:
    void SetClient(const CVOLocator& locator, const QString& id, const QString& client)
    {
        // Values are bound in the order of the question marks, client before identifier, which is
        // the reverse of the parameter order.
        Exec(locator,
             QStringLiteral("UPDATE %1 SET FLD_CLIENT = ? WHERE FLD_GUID = ?").arg(kTimeTable),
             {client, id});
    }
    void DeleteTime(const CVOLocator& locator, const QString& id)
    {
        Exec(locator, QStringLiteral("DELETE FROM %1 WHERE FLD_GUID = ?").arg(kTimeTable), {id});
    }

    /// Changes on both sides covering every kind of row of the merge table:
    ///   desktop: T1 changed, T2 deleted, T7 added, T5 changed, T6 deleted
    ///   device:  T3 changed, T4 deleted, T8 added, T5 changed, T6 changed, E1 changed
    void ChangeBothSides()
    {
        // T1 to T6 and E1 have to be on both sides already, so StartWithRows() comes first. An
        // UPDATE or DELETE that matches no row is no error in SQL and would quietly leave a case
        // out.
        const CVOLocator device = DeviceLocator(*m_device);
        SetClient(m_desktop, QStringLiteral("T1"), QStringLiteral("Desk-1"));
        DeleteTime(m_desktop, QStringLiteral("T2"));
        InsertTime(m_desktop, QStringLiteral("T7"), QStringLiteral("Desk-7"), 7, 1.5);
        // Together with the device's change of T5 below, this makes the one row that was changed
        // on both sides, hence the single conflict of a run.
        SetClient(m_desktop, QStringLiteral("T5"), QStringLiteral("Desk-5"));
        DeleteTime(m_desktop, QStringLiteral("T6"));
        SetClient(device, QStringLiteral("T3"), QStringLiteral("Dev-3"));
        DeleteTime(device, QStringLiteral("T4"));
        InsertTime(device, QStringLiteral("T8"), QStringLiteral("Dev-8"), 8, 2.5);
        SetClient(device, QStringLiteral("T5"), QStringLiteral("Dev-5"));
        // Meets the desktop's deletion of T6. A change outweighs a deletion, so T6 is expected
        // back on the desktop as "Dev-6".
        SetClient(device, QStringLiteral("T6"), QStringLiteral("Dev-6"));
        Exec(device, QStringLiteral("UPDATE %1 SET FLD_AMOUNT = 99.5 WHERE FLD_GUID = 'E1'")
                         .arg(kExpenseTable));
    }

    /// Identifier → client once the changes above are synchronised.
    static QMap<QString, QString> ExpectedClients()
    {
        // T2 and T4 are absent because each was deleted on one side and left untouched on the
        // other. T5 carries the desktop's version, which wins the conflict.
        return {{QStringLiteral("T1"), QStringLiteral("Desk-1")},
                {QStringLiteral("T3"), QStringLiteral("Dev-3")},
                {QStringLiteral("T5"), QStringLiteral("Desk-5")},
                {QStringLiteral("T6"), QStringLiteral("Dev-6")},
                {QStringLiteral("T7"), QStringLiteral("Desk-7")},
                {QStringLiteral("T8"), QStringLiteral("Dev-8")}};
    }

    // Equality of the sides is checked first, so the desktop's rows can then stand for both.
    // Comparing whole maps also catches a surplus row, such as T2 coming back.
    void ExpectChangesSynchronised()
    {
        ExpectSidesEqual();
        const auto rows = DesktopRows();
        QMap<QString, QString> clients;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            clients.insert(it.key(), Client(rows, it.key()));
        EXPECT_EQ(clients, ExpectedClients());
        // Expense rows end with the identifier instead of starting with it, so the whole text is
        // compared; Client() would return the amount here.
        EXPECT_EQ(DesktopRows(kExpenseTable).value(QStringLiteral("E1")),
                  QStringLiteral("Taxi|99.5|E1"));
        EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
    }

    /// Nothing that either side held is gone: every row of the end state is on one side or
    /// the other, and the device's losing version is on the device or with the sink.
    void ExpectNothingLost()
    {
        const auto desktop = DesktopRows();
        const auto device = DeviceRows();
        QStringList versions;
        // An interrupted run may have left a version on either side or on both, so the clients of
        // the two databases go into one pool.
        for (const auto& rows : {desktop, device}) {
            for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                versions.append(Client(rows, it.key()));
        }
        // Column 1 is the client. The sink's copy counts because "Desk-5" may already have
        // replaced "Dev-5" on the device when the run broke off.
        for (const SyncConflict& conflict : m_sink.kept)
            versions.append(conflict.deviceRow.at(1).toString());
        const QMap<QString, QString> expected = ExpectedClients();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            EXPECT_TRUE(desktop.contains(it.key()) || device.contains(it.key()))
                << it.key().toStdString();
        }
        // Both versions of T5 are listed, since neither may vanish. The clients of T2 and T4 are
        // left out: their deletion may or may not have been carried over yet.
        for (const QString& version :
             {QStringLiteral("Desk-1"), QStringLiteral("Dev-3"), QStringLiteral("Desk-5"),
              QStringLiteral("Dev-5"), QStringLiteral("Dev-6"), QStringLiteral("Desk-7"),
              QStringLiteral("Dev-8")}) {
            EXPECT_TRUE(versions.contains(version)) << version.toStdString();
        }
        if (!IsServer()) {
            EXPECT_TRUE(PassesIntegrityCheck(m_desktop));
        }
    }

    // Called after a disk-full fault as well as after a disconnection, so it has to succeed in
    // both states.
    void Reconnect()
    {
        DeviceError error = DeviceError::None;
        ASSERT_TRUE(m_device->SetConnected(true, error));
    }

    QString RecordFile() const { return SyncRecordFile(m_device->Id(), kDeviceDatabase); }
    QString DeviceFile() const
    {
        return m_device->FileSystemRoot() + QStringLiteral("/Program Files/Hourloom/hourloom.cdb");
    }
};

TEST_P(SyncEngineTest, CopiesEachSidesChangesAndDeletions)
{
    StartWithRows();
    ChangeBothSides();
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    // Two rows go to the device (T1, T7) and four to the desktop (T3, T6, T8, E1). One deletion is
    // carried each way (T2, T4), and T5 is the one conflict. T5 is not counted among the copied
    // rows as well.
    EXPECT_EQ(result.counts, (SyncCounts{2, 4, 1, 1, 1}));
    EXPECT_TRUE(result.deviceChanged);
    EXPECT_TRUE(result.desktopChanged);
    EXPECT_TRUE(result.firstTimeTables.isEmpty());
    ExpectChangesSynchronised();
}

TEST_P(SyncEngineTest, ConflictKeepsTheDesktopsRowAndHandsTheDevicesToTheSink)
{
    StartWithRows();
    ChangeBothSides();
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    // T6, changed on one side and deleted on the other, does not reach the sink: a row counts as a
    // conflict here when both sides still hold differing versions of it.
    ASSERT_EQ(m_sink.kept.size(), 1);
    const SyncConflict& conflict = m_sink.kept.first();
    EXPECT_EQ(conflict.table, kTimeTable);
    EXPECT_EQ(conflict.deviceRow.at(0).toString(), QStringLiteral("T5"));
    EXPECT_EQ(conflict.deviceRow.at(1).toString(), QStringLiteral("Dev-5"));
    EXPECT_EQ(conflict.desktopRow.at(1).toString(), QStringLiteral("Desk-5"));
    EXPECT_EQ(result.conflicts.size(), 1);
    EXPECT_EQ(Client(DeviceRows(), QStringLiteral("T5")), QStringLiteral("Desk-5"));
}

TEST_P(SyncEngineTest, SecondRunChangesNothing)
{
    StartWithRows();
    ChangeBothSides();
    ASSERT_TRUE(Sync().Succeeded());
    // Taken after the first run, which has already brought the record up to date, so any later
    // difference is the second run's doing.
    const QByteArray record = testenv::fileBytes(RecordFile());
    const auto desktop = DesktopRows();
    const DatabaseSyncResult again = Sync();
    ASSERT_TRUE(again.Succeeded()) << again.errorText.toStdString();
    EXPECT_EQ(again.counts, SyncCounts());
    EXPECT_FALSE(again.deviceChanged);
    EXPECT_FALSE(again.desktopChanged);
    EXPECT_EQ(DesktopRows(), desktop);
    EXPECT_EQ(testenv::fileBytes(RecordFile()), record);
    ExpectSidesEqual();
}

TEST_P(SyncEngineTest, RowDeletedOnBothSidesLeavesTheRecord)
{
    StartWithRows();
    ASSERT_TRUE(Sync().Succeeded());
    DeleteTime(m_desktop, QStringLiteral("T2"));
    DeleteTime(DeviceLocator(*m_device), QStringLiteral("T2"));
    const DatabaseSyncResult both = Sync();
    ASSERT_TRUE(both.Succeeded()) << both.errorText.toStdString();
    // Neither side needs a write, so the counts stay at zero, yet the record still has to drop T2.
    // A run that skipped the record whenever the counts are zero would fail the check below.
    EXPECT_EQ(both.counts, SyncCounts());
    SyncRecordStatus status = SyncRecordStatus::Missing;
    const std::optional<SyncRecord> record = ReadSyncRecord(RecordFile(), status);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->FindTable(kTimeTable)->rows.contains(QStringLiteral("T2")));
    // A later run that takes a side's rows from the record does not ask for the row there.
    SetClient(DeviceLocator(*m_device), QStringLiteral("T3"), QStringLiteral("Dev-3"));
    const DatabaseSyncResult next = Sync();
    ASSERT_TRUE(next.Succeeded()) << next.errorText.toStdString();
    // The second count is rows copied to the desktop: T3 alone, with nothing left over from the
    // deleted T2.
    EXPECT_EQ(next.counts, (SyncCounts{0, 1, 0, 0, 0}));
    EXPECT_EQ(Client(DesktopRows(), QStringLiteral("T3")), QStringLiteral("Dev-3"));
    ExpectSidesEqual();
}

TEST_P(SyncEngineTest, ColumnsRenamedOnTheDeviceAreSeenThoughNoPageChanged)
{
    // Renaming two listed columns into each other changes every row's values but not one byte
    // of the table's pages.
    StartWithRows();
    // The first run leaves marks of the sides' bytes and the second finds them unchanged. From
    // then on a run has grounds not to read the device's rows again, which is the shortcut this
    // test puts under strain.
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(Sync().Succeeded());
    const CVOLocator device = DeviceLocator(*m_device);
    // A column cannot be renamed to a name still in use, so the exchange goes through FLD_SWAP as
    // a third name.
    for (const auto& [from, to] : {std::pair{"FLD_CLIENT", "FLD_SWAP"},
                                   {"FLD_NOTE", "FLD_CLIENT"},
                                   {"FLD_SWAP", "FLD_NOTE"}})
        Exec(device, QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                         .arg(kTimeTable, QLatin1StringView(from), QLatin1StringView(to)));
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    // All six time rows now differ from the record: T1, for example, has the client "note 1" and
    // the note "Client 1". Comparing table pages alone would have found nothing to copy.
    EXPECT_EQ(result.counts.toDesktop, 6);
    EXPECT_EQ(Client(DesktopRows(), QStringLiteral("T1")), QStringLiteral("note 1"));
    ExpectSidesEqual();
}

// Needs no database, hence a plain TEST. Quotes, brackets and a trailing cast are taken off a
// literal default, so "'-1'::integer" gives -1 and a doubled quote gives one. An expression such
// as nextval(...) or CURRENT_TIMESTAMP is not evaluated; the kind of the type then decides between
// 0 and empty text.
TEST(RequiredFieldFiller, TakesAPlainDefaultElseTheEmptyValueOfTheKind)
{
    const struct {
        const char* type;
        const char* declaredDefault;
        QVariant filler;
    } cases[] = {
        {"VARCHAR(255)", "'none'", QStringLiteral("none")},
        {"character varying", "'it''s'::character varying", QStringLiteral("it's")},
        {"SMALLINT", "", 0},
        {"integer", "5", 5},
        {"integer", "'-1'::integer", -1},
        {"double precision", "(2.5)", 2.5},
        {"REAL", "nextval('counter'::regclass)", 0},
        {"TEXT", "CURRENT_TIMESTAMP", QStringLiteral("")},
        {"", "", QStringLiteral("")},
    };
    for (const auto& test : cases) {
        const QVariant filler = RequiredFieldFiller(QString::fromLatin1(test.type),
                                                    QString::fromLatin1(test.declaredDefault));
        // A null filler would be refused by the very NOT NULL field it is meant for.
        EXPECT_FALSE(filler.isNull()) << test.declaredDefault;
        // Compared as text, so the exact numeric type does not matter. The check after it then
        // tells a number from a string, which the text alone cannot do: 0 and "0" look the same.
        EXPECT_EQ(filler.toString(), test.filler.toString()) << test.declaredDefault;
        EXPECT_EQ(filler.typeId() == QMetaType::QString, test.filler.typeId() == QMetaType::QString)
            << test.declaredDefault;
    }
}

TEST_P(SyncEngineTest, DeviceRowWithoutAValueTheDesktopRequiresIsFilledAndSetAside)
{
    // The desktop's time table refuses NULL in two fields, one with a default.
    Exec(m_desktop, QStringLiteral("DROP TABLE %1").arg(kTimeTable));
    // Only the client has a default, so the test covers both sources of a filler: 'nobody' from
    // the declaration and 0 from the kind of FLD_DURATION_HRS.
    Exec(m_desktop, QStringLiteral("CREATE TABLE %1 (FLD_CLIENT VARCHAR(255) DEFAULT 'nobody' "
                                   "NOT NULL, FLD_DURATION_HRS SMALLINT NOT NULL, FLD_RATE "
                                   "FLOAT NULL, FLD_NOTE TEXT NULL, FLD_GUID VARCHAR(32) NOT "
                                   "NULL PRIMARY KEY)")
                        .arg(kTimeTable));
    InsertTime(m_desktop, QStringLiteral("T1"), QStringLiteral("Ann"), 1, 10);
    InsertTime(m_desktop, QStringLiteral("T2"), QStringLiteral("Bob"), 2, 20);
    // T1 and T2 are inserted before this call and so become rows known to both sides. What follows
    // it counts as changes: T3 and T4 as new device rows, T1 as a changed one.
    SetUpPartnership();
    const CVOLocator device = DeviceLocator(*m_device);
    const QString insert = QStringLiteral("INSERT INTO %1 (FLD_GUID, FLD_CLIENT, "
                                          "FLD_DURATION_HRS, FLD_RATE) VALUES (?, ?, ?, ?)")
                               .arg(kTimeTable);
    // T3 lacks both required values, so it becomes "nobody" and 0. T4 below lacks neither and has
    // to pass through unchanged.
    Exec(device, insert, {QStringLiteral("T3"), QVariant(), QVariant(), 3.5});
    Exec(device, insert, {QStringLiteral("T4"), QStringLiteral("Dan"), 4, 4.5});
    // T1 is already on the desktop, so here the filler is needed to update a row, where T3 needs
    // it to insert one.
    Exec(device, QStringLiteral("UPDATE %1 SET FLD_DURATION_HRS = NULL WHERE FLD_GUID = 'T1'")
                     .arg(kTimeTable));
    InsertTime(m_desktop, QStringLiteral("T5"), QStringLiteral("Eve"), 5, 50);

    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    EXPECT_TRUE(result.desktopChanged);
    // The filled values have to reach the device too. If its NULLs stayed, the sides would differ
    // and the next run would find the same rows changed again.
    ExpectSidesEqual();
    const auto rows = DesktopRows();
    EXPECT_EQ(rows.value(QStringLiteral("T1")), QStringLiteral("T1|Ann|0|10|<null>"));
    EXPECT_EQ(rows.value(QStringLiteral("T3")), QStringLiteral("T3|nobody|0|3.5|<null>"));
    EXPECT_EQ(rows.value(QStringLiteral("T4")), QStringLiteral("T4|Dan|4|4.5|<null>"));
    EXPECT_TRUE(rows.contains(QStringLiteral("T5")));
    // The device's versions are kept as they were, and the user is told of each.
    ASSERT_EQ(m_sink.kept.size(), 2);
    // The two rows are T1 and T3. Index 2 is the duration, the field that both of them lack; T3's
    // missing client is part of the same kept row and does not make a third.
    for (const SyncConflict& kept : m_sink.kept) {
        EXPECT_TRUE(kept.deviceRow.at(2).isNull());
        EXPECT_EQ(kept.desktopRow.at(2).toInt(), 0);
    }
    EXPECT_EQ(result.counts.conflicts, 2);
    ASSERT_EQ(result.notices.size(), 2);
    EXPECT_TRUE(result.notices.at(0).contains(QStringLiteral("FLD_DURATION_HRS")));
    if (!IsServer()) {
        EXPECT_TRUE(PassesIntegrityCheck(m_desktop));
    }

    // Filling is done once: a further run must not take the filled rows for new changes or
    // conflicts.
    const DatabaseSyncResult again = Sync();
    ASSERT_TRUE(again.Succeeded()) << again.errorText.toStdString();
    EXPECT_EQ(again.counts, SyncCounts());
    ExpectSidesEqual();
}

TEST_P(SyncEngineTest, WithoutARecordBothSidesAreJoinedAndNothingDeleted)
{
    StartWithRows();
    ChangeBothSides();
    // Without the record, a row found on one side alone could be an addition or the remains of a
    // deletion. Keeping it is the choice that loses nothing.
    ASSERT_TRUE(QFile::remove(RecordFile()));
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    // Both tables are reported, in this order, as joined for the first time.
    EXPECT_EQ(result.firstTimeTables, QStringList({kTimeTable, kExpenseTable}));
    ExpectSidesEqual();
    // Rows deleted on one side come back; rows changed on both are conflicts the desktop wins.
    const auto rows = DesktopRows();
    for (const QString& id : {QStringLiteral("T2"), QStringLiteral("T4"), QStringLiteral("T6")})
        EXPECT_TRUE(rows.contains(id)) << id.toStdString();
    // Only the device changed T3, but without the record that cannot be known. The row looks
    // changed on both sides, and the desktop's old "Client 3" wins over "Dev-3".
    EXPECT_EQ(Client(rows, QStringLiteral("T3")), QStringLiteral("Client 3"));
    // T1 to T8: the six starting rows, the three deleted ones among them, plus T7 and T8, which
    // were added on one side each.
    EXPECT_EQ(rows.size(), 8);
    // The record is written again: the next run is an ordinary one.
    EXPECT_TRUE(Sync().firstTimeTables.isEmpty());
}

TEST_P(SyncEngineTest, DamagedOrForeignRecordIsNoRecord)
{
    StartWithRows();
    DeleteTime(m_desktop, QStringLiteral("T2"));
    QByteArray record = testenv::fileBytes(RecordFile());
    // Flips one bit in the middle and keeps the length, so neither the size nor the start of the
    // file gives the damage away.
    record[record.size() / 2] = static_cast<char>(record[record.size() / 2] ^ 0x20);
    QFile file(RecordFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(record);
    file.close();
    DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    // The user gets one notice that the record could not be used.
    EXPECT_EQ(result.notices.size(), 1);
    // Had the damaged record been believed, T2 would count as deleted on the desktop and be
    // removed from the device. Joined without a record, it comes back instead.
    EXPECT_TRUE(DesktopRows().contains(QStringLiteral("T2")));
    ExpectSidesEqual();
}

TEST_P(SyncEngineTest, DeviceDatabaseThatIsNoDatabaseIsKeptAsideAndMadeAgain)
{
    StartWithRows();
    QFile file(DeviceFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // These bytes lack the header that an SQLite file begins with, so there is nothing to recover
    // and the device's rows can come from the desktop alone.
    file.write(QByteArray(8192, 'x'));
    file.close();
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    EXPECT_TRUE(result.deviceChanged);
    EXPECT_EQ(DesktopRows().size(), 6);
    ExpectSidesEqual();
    const QStringList aside =
        QDir(QFileInfo(DeviceFile()).path()).entryList({QStringLiteral("hourloom.cdb.damaged-*")});
    // One copy is set aside, under a name that starts with that of the database, and it has to
    // hold the damaged bytes unaltered.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testenv::fileBytes(QFileInfo(DeviceFile()).path() + u'/' + aside.first()),
              QByteArray(8192, 'x'));
}

TEST_P(SyncEngineTest, TruncatedDeviceDatabaseGivesUpWhatCanBeRead)
{
    StartWithRows();
    const CVOLocator device = DeviceLocator(*m_device);
    // T9 is on the device alone. Whether it outlives the cut depends on which pages remain, so no
    // check below asks for it.
    InsertTime(device, QStringLiteral("T9"), QStringLiteral("Dev-9"), 9, 1);
    // Many pages, so that cutting the file leaves a part that can still be opened.
    for (int i = 0; i < 300; ++i)
        InsertExpense(device, QStringLiteral("X%1").arg(i), QString(200, u'e'), i);
    {
        // A clean close folds the log into the file, which is then cut.
        const QString path = DeviceFile();
        QFile file(path);
        ASSERT_TRUE(file.exists());
        // The 300 texts of 200 characters take at least 60,000 bytes, so the half that is left
        // still spans several pages.
        ASSERT_TRUE(file.resize(file.size() / 2));
    }
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    EXPECT_FALSE(result.notices.isEmpty());
    ExpectSidesEqual();
    EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
    // Every desktop row is still there.
    const auto rows = DesktopRows();
    // Rows that cannot be read from the cut file must not pass for deletions, or the desktop would
    // lose them although the record still lists them.
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(rows.contains(QStringLiteral("T%1").arg(i)));
}

TEST_P(SyncEngineTest, MissingDeviceTableIsMadeAgainWithoutDeletingOnTheDesktop)
{
    StartWithRows();
    // The record still lists the expenses. If the absent table were taken for an empty one, both
    // rows would count as deleted on the device and go from the desktop too.
    Exec(DeviceLocator(*m_device), QStringLiteral("DROP TABLE %1").arg(kExpenseTable));
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    EXPECT_EQ(result.firstTimeTables, QStringList{kExpenseTable});
    EXPECT_EQ(DesktopRows(kExpenseTable).size(), 2);
    ExpectSidesEqual();
}

TEST_P(SyncEngineTest, MissingDeviceFieldIsAddedAndTheRowsJoined)
{
    StartWithRows();
    // Once the field is added again it is empty in all six device rows, so each differs from the
    // desktop's. That is why six conflicts are expected below although no row was edited.
    Exec(DeviceLocator(*m_device),
         QStringLiteral("ALTER TABLE %1 DROP COLUMN FLD_NOTE").arg(kTimeTable));
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    EXPECT_EQ(result.firstTimeTables, QStringList{kTimeTable});
    // The desktop keeps its notes; the device's rows without them were set aside as conflicts.
    EXPECT_EQ(DesktopRows().value(QStringLiteral("T1")),
              QStringLiteral("T1|Client 1|1|10.5|note 1"));
    EXPECT_EQ(m_sink.kept.size(), 6);
    ExpectSidesEqual();
}

TEST_P(SyncEngineTest, DesktopTableMissingChangesNothing)
{
    StartWithRows();
    ChangeBothSides();
    const auto device = DeviceRows();
    // The time table keeps its pending changes and could be synchronised by itself. That the
    // device's rows stay as they are shows that the run gives up before it writes any table.
    Exec(m_desktop, QStringLiteral("DROP TABLE %1").arg(kExpenseTable));
    const DatabaseSyncResult result = Sync();
    EXPECT_EQ(result.result, rapi::kFail);
    EXPECT_TRUE(result.errorText.contains(kExpenseTable));
    EXPECT_EQ(DeviceRows(), device);
}

TEST_P(SyncEngineTest, NotConnectedChangesNothing)
{
    StartWithRows();
    ChangeBothSides();
    const auto desktop = DesktopRows();
    const auto device = DeviceRows();
    DeviceError error = DeviceError::None;
    // The device's rows can still be read by the test while it is disconnected, so the comparison
    // below does look at the database.
    ASSERT_TRUE(m_device->SetConnected(false, error));
    EXPECT_EQ(Sync().result, rapi::kNotConnected);
    EXPECT_EQ(DesktopRows(), desktop);
    EXPECT_EQ(DeviceRows(), device);
}

// Each case swaps one entry of the device for a link to a place outside it. The run has to refuse
// with the expected text and leave both the outside folder and the desktop alone. Then the link is
// removed, and an ordinary run has to succeed before the next case starts.
TEST_P(SyncEngineTest, NothingIsWrittenThroughALinkThatLeavesTheDevice)
{
    StartWithRows();
    ChangeBothSides();
    const QString outside = testenv::scratchDir(QStringLiteral("sync-outside"));
    const QString folder = QFileInfo(DeviceFile()).path();
    const char* const kLeaves = "link outside the device";
    struct Case {
        const char* name;
        QString link;     // the device's entry made a link out of the device
        bool missing;     // the device database is missing, so that the run makes it anew
        const char* says; // a piece of the refusal
    };
    const Case cases[] = {
        {"the database's log", DeviceFile() + QStringLiteral("-wal"), false, kLeaves},
        {"the database's journal", DeviceFile() + QStringLiteral("-journal"), false, kLeaves},
        {"the database", DeviceFile(), true, kLeaves},
        {"the install folder", folder, false, kLeaves},
        {"the new database of a rebuild", DeviceFile() + QStringLiteral(".new"), true,
         "cannot be removed"},
    };
    // Lies beside the install folder and not in it, because one case moves the whole folder to
    // this name. The others move just the database there, out of the run's sight.
    const QString kept = folder + QStringLiteral("-kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = outside + QStringLiteral("/target");
        QFile::remove(target);
        // The folder's case needs a directory as the link's target, and the real folder has to
        // give up its name before the link can take it.
        if (c.link == folder) {
            ASSERT_TRUE(QDir().rename(folder, kept));
            ASSERT_TRUE(QDir().mkpath(target));
        } else {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("host");
            if (c.missing) {
                // Frees the name for the link that stands in for the database. In the rebuild case
                // it makes the run create a new database, which is when the ".new" entry comes
                // into play.
                ASSERT_TRUE(QFile::rename(DeviceFile(), kept));
            }
        }
        ASSERT_TRUE(QFile::link(target, c.link));
        // Listed after the target and the link are in place, so a difference found later can only
        // come from the run.
        const QStringList outsideBefore = filefaults::FolderTree(outside);
        const auto desktop = DesktopRows();
        // Changes are pending in the first case alone; its closing run carries them over. The
        // later cases show that a link is refused even when both sides already agree.
        const DatabaseSyncResult result = Sync();
        EXPECT_EQ(filefaults::FolderTree(outside), outsideBefore);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_TRUE(result.errorText.contains(QLatin1String(c.says)))
            << result.errorText.toStdString();
        EXPECT_EQ(DesktopRows(), desktop);
        // With the link gone, the next run goes through.
        QFile::remove(c.link);
        // The link has to be gone before this, since the kept folder or database can return only
        // to a free name.
        if (c.link == folder) {
            ASSERT_TRUE(QDir(target).removeRecursively());
            ASSERT_TRUE(QDir().rename(kept, folder));
        } else if (c.missing) {
            ASSERT_TRUE(QFile::rename(kept, DeviceFile()));
        }
        const DatabaseSyncResult next = Sync();
        ASSERT_TRUE(next.Succeeded()) << next.errorText.toStdString();
        ExpectSidesEqual();
    }
}

TEST_P(SyncEngineTest, RunningHandheldProgramKeepsADamagedDatabaseFromBeingReplaced)
{
    StartWithRows();
    QFile::remove(DeviceFile());
    LockOutcome outcome = LockOutcome::Taken;
    // Holds the lock that a running handheld program would hold, so the missing database must not
    // be made again underneath it.
    std::unique_ptr<ProcessLock> instance =
        TakeProcessLock(HandheldInstanceLockFile(*m_device), 0, outcome);
    ASSERT_TRUE(instance);
    const DatabaseSyncResult result = Sync();
    EXPECT_EQ(result.result, rapi::kAccessDeniedResult);
    EXPECT_FALSE(QFile::exists(DeviceFile()));
    // Destroying the lock object gives the lock up, as the end of the handheld program would, and
    // the same run then goes through.
    instance.reset();
    ASSERT_TRUE(Sync().Succeeded());
    ExpectSidesEqual();
}

TEST_P(SyncEngineTest, ReadOnlyDeviceChangesNothingAndTheNextRunFinishes)
{
    StartWithRows();
    ChangeBothSides();
    const auto desktop = DesktopRows();
    const auto device = DeviceRows();
    const QByteArray record = testenv::fileBytes(RecordFile());
    const QString folder = QFileInfo(DeviceFile()).path();
    {
        // The folder is read-only for as long as this object lives, so the checks that need
        // another run come after the block.
        ReadOnlyFolder readOnly(folder);
        // Some environments do not let the folder be made read-only; the test is then skipped,
        // since it would prove nothing.
        if (!readOnly.Made())
            GTEST_SKIP() << readOnly.Why().toStdString();
        const DatabaseSyncResult result = Sync();
        EXPECT_EQ(result.result, rapi::kAccessDeniedResult);
        EXPECT_TRUE(result.errorText.contains(QStringLiteral("read-only")))
            << result.errorText.toStdString();
        // It is not taken for a damaged database.
        EXPECT_TRUE(result.notices.isEmpty()) << result.notices.join(u' ').toStdString();
    }
    EXPECT_EQ(DesktopRows(), desktop);
    EXPECT_EQ(DeviceRows(), device);
    // The record must not run ahead of the device. If it listed changes that were not written
    // there, the next run would misread the device's old rows as new changes.
    EXPECT_EQ(testenv::fileBytes(RecordFile()), record);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("hourloom.cdb.damaged-*")}).isEmpty());
    const DatabaseSyncResult next = Sync();
    ASSERT_TRUE(next.Succeeded()) << next.errorText.toStdString();
    ExpectChangesSynchronised();
}

TEST_P(SyncEngineTest, ConflictsThatCannotBeKeptStopBeforeAnythingChanges)
{
    StartWithRows();
    ChangeBothSides();
    const auto desktop = DesktopRows();
    const auto device = DeviceRows();
    // Conflicts go to the sink before either side is written. In the opposite order, "Desk-5"
    // could replace "Dev-5" on the device with no copy of the latter kept anywhere.
    m_sink.fail = true;
    EXPECT_FALSE(Sync().Succeeded());
    EXPECT_EQ(DesktopRows(), desktop);
    EXPECT_EQ(DeviceRows(), device);
    m_sink.fail = false;
    ASSERT_TRUE(Sync().Succeeded());
    ExpectChangesSynchronised();
}

/// A fault at the device write numbered `at`, of the kind `fault`.
DeviceWriteHook FaultAt(int at, DeviceWriteFault fault, bool& hit)
{
    // `hit` is held by reference and so has to outlive the run. It stays false when the run makes
    // fewer device writes than `at`, which is how the loops below know that they are done.
    return [at, fault, &hit](const DeviceWrite& write) {
        if (write.sequence != at)
            return DeviceWriteFault::None;
        hit = true;
        return fault;
    };
}

TEST_P(SyncEngineTest, DevicePulledOrFullAtEveryWriteLosesNothingAndTheNextRunFinishes)
{
    struct Fault {
        DeviceWriteFault fault;
        qint32 result;
    };
    for (const Fault& fault :
         {Fault{DeviceWriteFault::Disconnect, rapi::kNotConnected},
          Fault{DeviceWriteFault::DiskFull, rapi::ResultFromError(rapi::kErrorDiskFull)}}) {
        // The number of device writes is not fixed here. The loop moves the fault one write
        // further each time and ends with the first run that completes before reaching it: with
        // five writes, 0 to 4 are hit and 5 is not.
        for (int at = 0;; ++at) {
            SCOPED_TRACE(testing::Message()
                         << "fault " << static_cast<int>(fault.fault) << " at device write " << at);
            // Called by hand because the framework calls it once per test, while each round needs
            // fresh databases. The sink is emptied too, or a "Dev-5" kept in an earlier round
            // would hide a loss in this one.
            SetUp();
            m_sink.kept.clear();
            StartWithRows();
            ChangeBothSides();
            bool hit = false;
            const DatabaseSyncResult faulted = Sync(FaultAt(at, fault.fault, hit));
            if (!hit) {
                ASSERT_TRUE(faulted.Succeeded()) << faulted.errorText.toStdString();
                // Guards against a hook that is hardly used: at least the writes 0, 1 and 2 must
                // have been hit, or the loop would have ended too early to mean anything.
                ASSERT_GT(at, 2);
                break;
            }
            EXPECT_EQ(faulted.result, fault.result);
            // Checked before reconnecting and before the next run, so it sees the state exactly as
            // the fault left it.
            ExpectNothingLost();
            Reconnect();
            const DatabaseSyncResult next = Sync();
            ASSERT_TRUE(next.Succeeded()) << next.errorText.toStdString();
            ExpectChangesSynchronised();
        }
    }
}

TEST_P(SyncEngineTest, RebuildPulledAtEveryWriteLosesNothing)
{
    for (int at = 0;; ++at) {
        SCOPED_TRACE(testing::Message() << "pulled before device write " << at);
        SetUp();
        StartWithRows();
        const CVOLocator device = DeviceLocator(*m_device);
        InsertTime(device, QStringLiteral("T9"), QStringLiteral("Dev-9"), 9, 1);
        // A change for the device, so that the damaged database must be written to.
        SetClient(m_desktop, QStringLiteral("T1"), QStringLiteral("Desk-1"));
        QFile file(DeviceFile());
        // Cutting 512 bytes off the end leaves a file that is damaged but still mostly readable,
        // so rows such as T9 can be recovered from it.
        ASSERT_TRUE(file.resize(file.size() - 512));
        bool hit = false;
        const DatabaseSyncResult pulled = Sync(FaultAt(at, DeviceWriteFault::Disconnect, hit));
        if (!hit) {
            ASSERT_TRUE(pulled.Succeeded()) << pulled.errorText.toStdString();
            EXPECT_TRUE(pulled.deviceChanged);
            // The device's database was made anew, so both tables are joined as if for the first
            // time and the record's view of the device is not used.
            EXPECT_EQ(pulled.firstTimeTables.size(), 2);
            break;
        }
        EXPECT_FALSE(pulled.Succeeded());
        // T9 would be the seventh row. Finding six shows that the desktop is not written to when
        // the device is lost during the rebuild.
        EXPECT_EQ(DesktopRows().size(), 6);
        Reconnect();
        ASSERT_TRUE(Sync().Succeeded());
        ExpectSidesEqual();
        // What could be read of the damaged database is never dropped from a later run.
        EXPECT_EQ(DesktopRows().size(), DeviceRows().size());
        // A half-written new database from the broken run must be used up or cleared by the next
        // one.
        EXPECT_FALSE(QFile::exists(DeviceFile() + QStringLiteral(".new")));
    }
}

/// Writes `bytes` over the file at `path` in place (the same file, as a backup put back with a
/// plain copy is) and gives it back the modification time it had.
void PutBackInPlace(const QString& path, const QByteArray& bytes)
{
    // Read before the file is opened, because truncating and writing it would set a new time.
    const QDateTime modified = QFileInfo(path).lastModified();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

/// Runs one statement on an SQLite database file from a process of its own.
void RunInAnotherProcess(const QString& file, const QString& statement)
{
    // The statement runs outside this process, so nothing that this process knows of its own
    // connections can reveal the change.
    QProcess process;
    process.start(QStringLiteral(HOURLOOM_SYNC_SCENARIO), {QStringLiteral("sql"), file, statement});
    ASSERT_TRUE(process.waitForFinished(30000));
    // A failed assertion leaves just this helper. The caller goes on, and its own checks then fail
    // because the change is missing.
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

TEST_P(SyncEngineTest, SidesWhoseBytesAreThoseRecordedAreNotReadAgain)
{
    StartWithRows();
    const DatabaseSyncResult first = Sync();
    ASSERT_TRUE(first.Succeeded()) << first.errorText.toStdString();
    EXPECT_FALSE(first.deviceAsRecorded); // the copy leaves no marks
    const QByteArray record = testenv::fileBytes(RecordFile());
    // The marks are kept in a file apart from the record and are present after this first run.
    const QByteArray marks = testenv::fileBytes(SyncSideMarksFile(RecordFile()));
    ASSERT_FALSE(marks.isEmpty());
    for (int run = 0; run < 2; ++run) {
        const DatabaseSyncResult again = Sync();
        ASSERT_TRUE(again.Succeeded()) << again.errorText.toStdString();
        // From the second run on, the device's bytes match the marks. The loop goes round twice to
        // show that such a run leaves marks which the next one can still use.
        EXPECT_TRUE(again.deviceAsRecorded);
        // Only an SQLite desktop database has bytes of its own to compare.
        EXPECT_EQ(again.desktopAsRecorded, !IsServer());
        EXPECT_EQ(again.counts, SyncCounts());
    }
    // Runs that find nothing new must leave both files byte for byte as they were.
    EXPECT_EQ(testenv::fileBytes(RecordFile()), record);
    EXPECT_EQ(testenv::fileBytes(SyncSideMarksFile(RecordFile())), marks);
    ExpectSidesEqual();
}

TEST_P(SyncEngineTest, AChangeThroughAConnectionThisProcessKeepsOpenIsSeen)
{
    // The desktop program's own connection may stay open in the process that synchronises:
    // the bytes are still those of the synchronisation's connection, and a change made through
    // the other one in between is seen.
    StartWithRows();
    CVOConnection held(m_desktop);
    ASSERT_TRUE(held.Connect());
    ASSERT_TRUE(Sync().Succeeded());
    // The second run shows that the shortcut is in use with the other connection open; without
    // that, the final check would prove little.
    const DatabaseSyncResult recorded = Sync();
    ASSERT_TRUE(recorded.Succeeded()) << recorded.errorText.toStdString();
    EXPECT_EQ(recorded.desktopAsRecorded, !IsServer());
    ASSERT_TRUE(held.Execute(
        QStringLiteral("UPDATE %1 SET FLD_CLIENT = ? WHERE FLD_GUID = ?").arg(kTimeTable),
        adOpenForwardOnly, adLockReadOnly, {QStringLiteral("Client 9"), QStringLiteral("T1")}));
    const DatabaseSyncResult result = Sync();
    ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
    EXPECT_FALSE(result.desktopAsRecorded);
    // One row to the device and nothing else: the change is found and no other row is taken for
    // changed.
    EXPECT_EQ(result.counts, (SyncCounts{1, 0, 0, 0, 0}));
    EXPECT_EQ(Client(DeviceRows(), QStringLiteral("T1")), QStringLiteral("Client 9"));
    ExpectSidesEqual();
}

TEST_P(SyncEngineTest, EveryWayASideChangesAfterItsBytesWereRecordedIsSeen)
{
    struct Case {
        const char* name;
        /// Which side is changed, the row and the client it then holds on both sides.
        bool onDevice;
        QString id;
        QString client;
        std::function<void(const Case&)> change;
    };
    // Passed the case it belongs to, so two cases can share it and differ just in the side, the
    // row and the client.
    const auto setClient = [this](const Case& c) {
        SetClient(c.onDevice ? DeviceLocator(*m_device) : m_desktop, c.id, c.client);
    };
    // This arg() fills %1 alone, the lowest marker. %2 and %3 stay in the text until a case
    // supplies its client and identifier, in that order.
    const QString update =
        QStringLiteral("UPDATE %1 SET FLD_CLIENT = '%2' WHERE FLD_GUID = '%3'").arg(kTimeTable);
    const Case cases[] = {
        // Texts of the same length: the file keeps its size, and the time stamps of a change
        // within the same second may be the same.
        {"desktop row changed in the same second", false, QStringLiteral("T1"),
         QStringLiteral("Client 9"), setClient},
        {"device row changed in the same second", true, QStringLiteral("T2"),
         QStringLiteral("Client 8"), setClient},
        {"device row changed by another process", true, QStringLiteral("T3"),
         QStringLiteral("Client 7"),
         [&](const Case& c) { RunInAnotherProcess(DeviceFile(), update.arg(c.client, c.id)); }},
        {"device database put back from a backup", true, QStringLiteral("T4"),
         QStringLiteral("Client 4"),
         [&](const Case& c) {
             // The backup holds "Client 4", the record "Client 0" once the change below is
             // synchronised.
             const QByteArray backup = testenv::fileBytes(DeviceFile());
             // Moves both sides and the record on to "Client 0" after the backup was taken.
             // Putting the backup back then looks like the device changing T4 to "Client 4", which
             // has to reach the desktop as one change.
             SetClient(DeviceLocator(*m_device), c.id, QStringLiteral("Client 0"));
             ASSERT_TRUE(Sync().Succeeded());
             ASSERT_EQ(Client(DesktopRows(), c.id), QStringLiteral("Client 0"));
             // A run that writes nothing to the device records its bytes again.
             ASSERT_TRUE(Sync().deviceAsRecorded);
             PutBackInPlace(DeviceFile(), backup);
         }},
        {"device database replaced by a changed copy", true, QStringLiteral("T5"),
         QStringLiteral("Client 6"),
         [&](const Case& c) {
             // The change is made in a copy, which takes the database's place afterwards. The name
             // and modification time match the old file, yet it is a different file with different
             // contents.
             const QString copy = DeviceFile() + QStringLiteral(".copy");
             ASSERT_TRUE(QFile::copy(DeviceFile(), copy));
             RunInAnotherProcess(copy, update.arg(c.client, c.id));
             QFile file(copy);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.setFileTime(QFileInfo(DeviceFile()).lastModified(),
                                          QFileDevice::FileModificationTime));
             file.close();
             // The system's rename replaces the existing file in one step, while QFile::rename
             // refuses when the target exists.
             ASSERT_EQ(::rename(QFile::encodeName(copy).constData(),
                                QFile::encodeName(DeviceFile()).constData()),
                       0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        StartWithRows();
        ASSERT_TRUE(Sync().Succeeded());
        // The first run may write and leaves the marks; this one has to find them matching.
        // Otherwise a false "as recorded" below would say nothing about the change under test.
        const DatabaseSyncResult recorded = Sync();
        ASSERT_TRUE(recorded.Succeeded());
        ASSERT_TRUE(recorded.deviceAsRecorded);
        c.change(c);
        const DatabaseSyncResult result = Sync();
        ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
        // The side that was changed must be read again, whatever its size and time stamps suggest.
        EXPECT_FALSE(c.onDevice ? result.deviceAsRecorded : result.desktopAsRecorded);
        EXPECT_EQ(result.counts.Changes(), 1);
        EXPECT_EQ(Client(DesktopRows(), c.id), c.client);
        ExpectSidesEqual();
        EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
    }
}

/// A writer of an SQLite database whose next commit stops once its rows are in the write-ahead
/// log and forced to the disk, before readers are told of them: the log's bytes then already
/// hold a commit that a transaction begun at that moment does not read. The commit goes on
/// when Finish() is called, or by itself after a while, so that a reader waiting for the
/// write lock is not kept waiting past its patience. One at a time.
class HaltedCommit {
public:
    explicit HaltedCommit(const QString& file)
    {
        // The SELECT makes SQLite open the database and its log, so that the journal pointer
        // refers to a file in use. With synchronous=FULL a commit forces the log to the disk,
        // which is the moment the halt hooks into.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK ||
            sqlite3_busy_timeout(m_db, 5000) != SQLITE_OK ||
            sqlite3_exec(m_db, "PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_master",
                         nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_file_control(m_db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &m_log) != SQLITE_OK ||
            !m_log || !m_log->pMethods) {
            // A null log marks the object as unusable: Start() then returns false and the
            // destructor leaves the methods alone.
            m_log = nullptr;
            return;
        }
        // The log's own methods, but for the forcing to the disk, which a commit does after
        // writing its rows and before telling readers (and, starting the log again, after
        // writing its header alone).
        s_original = *m_log->pMethods;
        // The method table may be shared by other files that SQLite has open, so a changed copy is
        // attached to this one handle. Changing the table itself would halt other connections too.
        m_halting = s_original;
        m_halting.xWrite = &NotingWrite;
        m_halting.xSync = &HaltingSync;
        m_log->pMethods = &m_halting;
    }

    ~HaltedCommit()
    {
        // Releases and joins the thread first. It uses the connection, and destroying a joinable
        // std::thread ends the program.
        Finish();
        if (m_log)
            m_log->pMethods = &s_original;
        // Closing may still write to and force the log, so the original methods are put back
        // before it. Closing a null handle does nothing.
        sqlite3_close(m_db);
    }

    HaltedCommit(const HaltedCommit&) = delete;
    HaltedCommit& operator=(const HaltedCommit&) = delete;

    /// Runs `sql` on a thread of its own; true once its commit has stopped.
    bool Start(const QString& sql)
    {
        if (!m_log)
            return false;
        m_sql = sql.toUtf8();
        // Taken before the thread starts and given up inside wait_for, so the flags are set before
        // the commit can look at them and its signal cannot be missed.
        std::unique_lock lock(s_mutex);
        s_armed = true;
        s_rowsWritten = false;
        s_halted = false;
        s_released = false;
        m_thread = std::thread([this] {
            m_result = sqlite3_exec(m_db, m_sql.constData(), nullptr, nullptr, nullptr);
        });
        // Gives false after 30 seconds, for instance when the statement failed before it reached
        // the halt.
        return s_changed.wait_for(lock, std::chrono::seconds(30), [] { return s_halted; });
    }

    /// Lets the commit go on and waits until it is done; true when it succeeded.
    bool Finish()
    {
        {
            // The flag is set under the mutex, so the halted thread cannot check it, miss the
            // signal and then sleep on.
            const std::lock_guard lock(s_mutex);
            s_released = true;
        }
        s_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        // Read after the join, so the thread has finished writing it. A second call finds nothing
        // to join and returns the same result; without a started statement the result is false.
        return m_result == SQLITE_OK;
    }

private:
    static int NotingWrite(sqlite3_file* file, const void* data, int size, sqlite3_int64 at)
    {
        // Past the log's header of 32 bytes are the rows.
        if (at >= 32) {
            // The mutex is held for the flag alone and given up before the real write.
            const std::lock_guard lock(s_mutex);
            s_rowsWritten = true;
        }
        return s_original.xWrite(file, data, size, at);
    }

    static int HaltingSync(sqlite3_file* file, int flags)
    {
        // The real forcing comes first, so the rows are on the disk by the time the commit halts.
        const int result = s_original.xSync(file, flags);
        std::unique_lock lock(s_mutex);
        if (s_armed && s_rowsWritten) {
            // Disarmed at once, so a later forcing of the log, such as one during closing, passes
            // without a halt.
            s_armed = false;
            s_halted = true;
            s_changed.notify_all();
            // Waiting gives up the mutex, which Finish() needs in order to set the flag. Without a
            // release the commit goes on after 1.5 seconds.
            s_changed.wait_for(lock, std::chrono::milliseconds(1500), [] { return s_released; });
        }
        return result;
    }

    // These are static because SQLite calls the two methods as plain functions, with no pointer to
    // the object. Two live objects would therefore overwrite each other's state.
    static inline sqlite3_io_methods s_original{};
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_changed;
    static inline bool s_armed = false;
    static inline bool s_rowsWritten = false;
    static inline bool s_halted = false;
    static inline bool s_released = false;

    sqlite3* m_db = nullptr;
    sqlite3_file* m_log = nullptr;
    // A member, since the log's handle points at it for as long as the object is in use.
    sqlite3_io_methods m_halting{};
    QByteArray m_sql;
    std::thread m_thread;
    int m_result = SQLITE_ERROR;
};

/// The file of an SQLite database's locator.
QString FileOf(const CVOLocator& locator)
{
    CVOLocator copy = locator;
    CVOConnection connection(copy);
    if (!connection.Connect())
        return QString();
    sqlite3* db = SQLiteHandleOf(connection);
    // The name belongs to the connection, so it is copied into a QString before the connection
    // closes. An empty result means that there was no connection or no SQLite handle.
    return db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString();
}

TEST_P(SyncEngineTest, ACommitLandingWhileASideIsReadIsSynchronisedByTheNextRun)
{
    // On a server just the device would have bytes to mark, so the desktop half of the loop would
    // have nothing to test.
    if (IsServer())
        GTEST_SKIP() << "only the embedded desktop database has bytes of its own to mark";
    for (const bool onDevice : {false, true}) {
        SCOPED_TRACE(onDevice ? "device" : "desktop");
        SetUp();
        StartWithRows();
        ASSERT_TRUE(Sync().Succeeded());
        // The program of the side keeps its connection open, as a running program does, so
        // the side's bytes stay as they are between synchronisations.
        HaltedCommit writer(FileOf(onDevice ? DeviceLocator(*m_device) : m_desktop));
        // The first of these runs settles the marks with the writer's connection open, and the
        // next one has to find them matching. Only then can the halted commit mislead a run that
        // relies on them.
        ASSERT_TRUE(Sync().Succeeded());
        const DatabaseSyncResult recorded = Sync();
        ASSERT_TRUE(recorded.Succeeded());
        ASSERT_TRUE(onDevice ? recorded.deviceAsRecorded : recorded.desktopAsRecorded);

        // From here the log holds the new row on the disk, but a reader does not see it yet. A run
        // that marked those bytes as matching the old rows would make the next run skip the side
        // and miss "Client 9".
        ASSERT_TRUE(writer.Start(
            QStringLiteral("UPDATE %1 SET FLD_CLIENT = 'Client 9' WHERE FLD_GUID = 'T1'")
                .arg(kTimeTable)));
        // The commit is let through once both sides were read.
        const DatabaseSyncResult during = Sync({}, [&writer](const QString& step) {
            if (step.startsWith(QStringLiteral("Comparing"))) {
                EXPECT_TRUE(writer.Finish());
            }
        });
        // Whether this run already carries the change is left open. It has to succeed, and the
        // following run has to bring both sides to "Client 9".
        ASSERT_TRUE(during.Succeeded()) << during.errorText.toStdString();
        // A repeated call does no harm, and it also finishes the commit if no step beginning with
        // "Comparing" was reported.
        EXPECT_TRUE(writer.Finish());
        ASSERT_TRUE(Sync().Succeeded());
        EXPECT_EQ(Client(DesktopRows(), QStringLiteral("T1")), QStringLiteral("Client 9"));
        EXPECT_EQ(Client(DeviceRows(), QStringLiteral("T1")), QStringLiteral("Client 9"));
        ExpectSidesEqual();
    }
}

// The TEST_P bodies above run only once the suite is given its parameters, which this does for
// both desktop engines; IsServer() tells them apart inside a test.
HOURLOOM_BOTH_ENGINES(SyncEngineTest);

} // namespace
