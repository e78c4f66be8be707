// Sets up and checks scenes of the device link for scripts (the kill test, demonstrations):
//
//   sync_scenario prepare <dir> [<records>]   a device at <dir>/device, the desktop database
//                                             <dir>/desktop.mdb with <records> time records, the
//                                             desktop's data source and device set to them, and
//                                             the copy onto the device, registered
//   sync_scenario second <dir>                a second desktop database and device database,
//                                             registered under another data source key
//   sync_scenario change <dir> <seed> [<%>]   changes to <%> of the records (1 by default) on
//                                             both sides, of every kind the merge knows; what a
//                                             finished synchronisation must give is kept in
//                                             <dir>/expected
//   sync_scenario state <dir>                 how far a synchronisation got
//   sync_scenario check <dir> [settled]       nothing lost and the desktop database whole; with
//                                             "settled", both sides equal to what was expected
//   sync_scenario sql <file> <statement>      runs one statement on the SQLite database <file>,
//                                             as another program working on it would
//
// The environment (HOME, XDG folders) is the caller's. Exit code 0 when done or the check
// holds, 1 when not (the reason on the error output), 2 for a wrong command line.

#include "data_access/connection.h"
#include "platform/activesync/activesync_places.h"
#include "platform/activesync/ado_filter.h"
#include "platform/activesync/sync_merge.h"
#include "platform/activesync/sync_record.h"
#include "platform/activesync/table_rows.h"
#include "platform/registry_profile.h"
#include "tests/platform/activesync/sync_scene.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace syncscene;

QTextStream& Err()
{
    static QTextStream err(stderr);
    return err;
}

// Gives back 1 after printing the reason, so a command can end with it and main passes the value
// on as the exit code.
int Fail(const QString& text)
{
    Err() << text << Qt::endl;
    return 1;
}

CVOLocator DesktopLocator(const QString& dir, const QString& name = QStringLiteral("desktop.mdb"))
{
    return CVOLocator(CVOLocator::AccessLocatorText(dir + u'/' + name), eADODbAccess2000);
}

// The folder must be the one Prepare makes the device in. Why an opening failed is dropped here;
// callers see only an empty result and word their own message.
std::optional<Device> OpenDevice(const QString& dir)
{
    DeviceError error = DeviceError::None;
    return Device::Open(dir + QStringLiteral("/device"), error);
}

/// Runs `statements` in one transaction.
bool RunAll(const CVOLocator& locator, const QList<std::pair<QString, QVariantList>>& statements)
{
    CVOLocator copy = locator;
    CVOConnection connection(copy);
    if (!connection.Connect() || !connection.BeginTrans())
        return false;
    // Values are bound to the question marks in order. The first failure rolls back, so no earlier
    // statement of the list stays. An empty list commits an empty transaction, which happens when
    // Change draws nothing for one side.
    for (const auto& [sql, values] : statements) {
        if (!connection.Execute(sql, adOpenForwardOnly, adLockReadOnly, values)) {
            Err() << sql << ": " << connection.GetLastErrorInfo() << Qt::endl;
            connection.RollbackTrans();
            return false;
        }
    }
    return connection.CommitTrans();
}

QString Insert()
{
    return QStringLiteral("INSERT INTO %1 (FLD_GUID, FLD_CLIENT, FLD_DURATION_HRS, FLD_RATE, "
                          "FLD_NOTE) VALUES (?, ?, ?, ?, ?)")
        .arg(kTimeTable);
}

// The client is bound first and the identifier second. An identifier already deleted matches no
// row, which is no error in SQL, so Change may draw the same record more than once.
QString SetClient()
{
    return QStringLiteral("UPDATE %1 SET FLD_CLIENT = ? WHERE FLD_GUID = ?").arg(kTimeTable);
}

QString DeleteRow()
{
    return QStringLiteral("DELETE FROM %1 WHERE FLD_GUID = ?").arg(kTimeTable);
}

bool Copy(const CVOLocator& desktop, const QString& key, const QString& devicePath)
{
    QString error;
    DesktopToDeviceRequest request{desktop, key, TableListText(), true, true, devicePath};
    if (DesktopToDevice(request, error) == 0)
        return true;
    Err() << error << Qt::endl;
    return false;
}

// Each step builds on the ones before: the device, the desktop file and its tables, the rows, the
// data source and device root, and last the copy. A failing step ends the command without removing
// what earlier steps made.
int Prepare(const QString& dir, int records)
{
    QString error;
    const auto device = MakeInstalledDevice(dir + QStringLiteral("/device"), error);
    if (!device)
        return Fail(error);
    const CVOLocator desktop = DesktopLocator(dir);
    CVOLocator created = desktop;
    if (!CVOConnection(created).CreateDataSrc() || !CreateTables(desktop, error))
        return Fail(error);
    QList<std::pair<QString, QVariantList>> rows;
    // The values repeat with different periods, so each row can be foretold: record 45 gets T45,
    // Client 5, 1 + 5 = 6 hours and a rate of 25 + 3 = 28. With a count of 0 only the expense row
    // below is written.
    for (int i = 0; i < records; ++i)
        rows.append({Insert(),
                     {QStringLiteral("T%1").arg(i), QStringLiteral("Client %1").arg(i % 40),
                      1 + i % 8, 25.0 + i % 7, QStringLiteral("Note of record %1").arg(i)}});
    rows.append({QStringLiteral("INSERT INTO %1 (FLD_GUID, FLD_DESCRIPTION, FLD_AMOUNT) VALUES "
                                "('E1', 'Taxi', 12.25)")
                     .arg(kExpenseTable),
                 {}});
    if (!RunAll(desktop, rows) || !DescribeDataSource(desktop, error) ||
        !SetConfiguredDeviceRoot(device->Root()))
        return Fail(QStringLiteral("the scene cannot be prepared: ") + error);
    return Copy(desktop, kDataSourceKey, kDeviceDatabase) ? 0 : 1;
}

// Makes no device and only names a path on one, so Prepare must have run before. The database
// file, the key and the device path are its own, which leaves the first pair as it was.
int Second(const QString& dir)
{
    QString error;
    const CVOLocator desktop = DesktopLocator(dir, QStringLiteral("second.mdb"));
    CVOLocator created = desktop;
    if (!CVOConnection(created).CreateDataSrc() || !CreateTables(desktop, error) ||
        !InsertTime(desktop, QStringLiteral("S1"), QStringLiteral("Second desk"), 1, 10, QVariant(),
                    error))
        return Fail(error);
    const QString key = QStringLiteral("Quillbrook\\HourloomKQ-Second");
    // Writes the same section and value names as DescribeDataSource, which cannot serve here
    // because it is bound to kDataSourceKey.
    RegistryProfile profile(RegistryStore(DesktopHiveFile(DesktopHive::CurrentUser)), key);
    profile.WriteProfileString(QStringLiteral("DataSources"), QStringLiteral("MasterDbLocator"),
                               desktop.GetLocator());
    profile.WriteProfileString(QStringLiteral("DataSources"), QStringLiteral("MasterDbType"),
                               QStringLiteral("Microsoft Access 2000 (Jet 4.0)"));
    return Copy(desktop, key, QStringLiteral("\\My Documents\\second.cdb")) ? 0 : 1;
}

/// Rows of both tables with their digests, read as the synchronisation reads them.
std::optional<QList<TableRows>> ReadSide(const CVOLocator& locator)
{
    CVOLocator copy = locator;
    CVOConnection connection(copy);
    RowDigester digester;
    QList<TableRows> sides;
    // The result has one entry for each table in the order of Tables(), and WriteExpected pairs
    // sides and table names by that index. One failing table drops the whole side, so that unread
    // rows are not taken for deleted ones.
    for (const SyncTable& table : Tables()) {
        TableRows rows;
        QString error;
        if (!ReadTableRows(connection, table, digester, rows, error, true)) {
            Err() << error << Qt::endl;
            return std::nullopt;
        }
        sides.append(rows);
    }
    return sides;
}

// Must give the same text as ReadRows: fields in list order, joined by a bar, NULL as <null>.
// Check compares the two as plain text, so a change to one needs the same change in the other.
QString RowText(const QVariantList& row)
{
    QStringList values;
    for (const QVariant& value : row)
        values.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
    return values.join(u'|');
}

/// What a finished synchronisation gives, from the two sides and the record as they are now:
/// "E\t<table>\t<row>" for each row both sides hold then, "C\t<client>" for each device row
/// that loses a conflict and must be kept aside.
bool WriteExpected(const QString& dir, const Device& device)
{
    // Has to run before the changes are synchronised; afterwards the differences that DecideRow
    // weighs would be gone.
    const auto desktop = ReadSide(DesktopLocator(dir));
    const auto onDevice = ReadSide(DeviceLocator(device));
    if (!desktop || !onDevice)
        return false;
    SyncRecordStatus status = SyncRecordStatus::Missing;
    const auto record = ReadSyncRecord(SyncRecordFile(device.Id(), kDeviceDatabase), status);
    QStringList lines;
    const QList<SyncTable> tables = Tables();
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const TableRows& mine = desktop->at(t);
        const TableRows& theirs = onDevice->at(t);
        const SyncRecordTable* last = record ? record->FindTable(tables[t].name) : nullptr;
        // Takes the identifiers of both sides, so rows held by only one are judged too. Without
        // removing the duplicates a row on both sides would give two lines and Check would count
        // too many expected rows.
        QStringList keys = mine.byKey.keys() + theirs.byKey.keys();
        keys.removeDuplicates();
        for (const QString& key : keys) {
            const qsizetype d = mine.Find(key);
            const qsizetype v = theirs.Find(key);
            const auto lastDigest = last && last->rows.contains(key)
                                        ? std::optional<RowDigest>(last->rows.value(key))
                                        : std::nullopt;
            // An empty digest stands for a row that is not there. For T45 deleted on the desktop
            // and changed on the device, the last digest and the device's are set and the
            // desktop's is empty.
            const SyncAction action =
                DecideRow(lastDigest, d < 0 ? std::nullopt : std::optional(mine.digests[d]),
                          v < 0 ? std::nullopt : std::optional(theirs.digests[v]));
            // Field 1 is the client in the time table's list, and Change marks its device edits
            // there, so the client is enough to recognise the losing version. The chain below
            // still adds an E line with the desktop's row, if there is one, because that row wins.
            if (action == SyncAction::Conflict)
                lines.append(QStringLiteral("C\t") + theirs.rows[v].at(1).toString());
            // The device's row is the end state only when it is copied over. Otherwise the
            // desktop's row stands unless it is to be deleted, and a row the desktop lacks and
            // does not receive gives no line.
            if (action == SyncAction::CopyToDesktop)
                lines.append(
                    QStringLiteral("E\t%1\t%2").arg(tables[t].name, RowText(theirs.rows[v])));
            else if (d >= 0 && action != SyncAction::DeleteOnDesktop)
                lines.append(
                    QStringLiteral("E\t%1\t%2").arg(tables[t].name, RowText(mine.rows[d])));
        }
    }
    QFile file(dir + QStringLiteral("/expected"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(lines.join(u'\n').toUtf8()) >= 0;
}

int Change(const QString& dir, quint32 seed, int percent)
{
    const auto device = OpenDevice(dir);
    if (!device)
        return Fail(QStringLiteral("no device in ") + dir);
    const CVOLocator desktop = DesktopLocator(dir);
    QString error;
    const auto rows = ReadRows(desktop, kTimeTable, error);
    if (!rows)
        return Fail(error);
    // The map gives its keys sorted, so the same seed over the same records draws the same changes
    // again.
    const QStringList ids = rows->keys();
    QRandomGenerator random(seed);
    QList<std::pair<QString, QVariantList>> onDesktop;
    QList<std::pair<QString, QVariantList>> onDevice;
    // The division drops the fraction: 1 % of 200 records is 2, raised to 4, while 5 % of 1000 is
    // 50. The minimum keeps a small scene from getting no changes at all.
    const int changes = std::max(4, static_cast<int>(ids.size() * percent / 100));
    for (int n = 0; n < changes; ++n) {
        const QString id = ids.at(random.bounded(static_cast<int>(ids.size())));
        // Keeps the texts of one run apart: seed 7 gives 7-3 on the fourth pass, hence "desk 7-3",
        // "dev 7-3" or the new identifier N7-3. A seed used again in the same folder can repeat an
        // N identifier, which the primary key refuses.
        const QString mark = QStringLiteral("%1-%2").arg(seed).arg(n);
        // Seven outcomes are drawn for six labels: 5 and 6 both reach the default, so additions
        // come up twice as often as each other kind.
        switch (random.bounded(7)) {
        case 0: // changed on the desktop
            onDesktop.append({SetClient(), {QStringLiteral("desk ") + mark, id}});
            break;
        case 1: // changed on the device
            onDevice.append({SetClient(), {QStringLiteral("dev ") + mark, id}});
            break;
        case 2: // changed on both: a conflict
            onDesktop.append({SetClient(), {QStringLiteral("desk ") + mark, id}});
            onDevice.append({SetClient(), {QStringLiteral("dev ") + mark, id}});
            break;
        case 3: // deleted on one side, changed on the other
            // In this case it is the desktop that deletes and the device that changes.
            onDesktop.append({DeleteRow(), {id}});
            onDevice.append({SetClient(), {QStringLiteral("dev ") + mark, id}});
            break;
        case 4: // deleted on one side
            (random.bounded(2) ? onDesktop : onDevice).append({DeleteRow(), {id}});
            break;
        default: // added on one side
            (random.bounded(2) ? onDesktop : onDevice)
                .append({Insert(),
                         {QStringLiteral("N") + mark, QStringLiteral("new ") + mark, 1, 1.5,
                          QVariant()}});
        }
    }
    // The expected state is worked out only after both commits, from what the databases then hold
    // and not from the two lists. Records drawn twice therefore need no special handling.
    if (!RunAll(desktop, onDesktop) || !RunAll(DeviceLocator(*device), onDevice))
        return Fail(QStringLiteral("the changes cannot be made"));
    return WriteExpected(dir, *device) ? 0 : Fail(QStringLiteral("no expected state"));
}

// Joins the files into one text that serves only for searching. The folder belongs to the
// synchronisation's state and not to the scene, so files left by earlier runs in the same
// environment are included. Subfolders are not entered, and a file that cannot be opened is passed
// over.
QString ConflictFiles()
{
    QString text;
    QDirIterator files(SyncStateFolder() + QStringLiteral("/conflicts"), {QStringLiteral("*.csv")},
                       QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

struct Scene {
    std::optional<Device> device;
    /// Table → identifier → row, on the desktop [0] and the device [1]; a device database that
    /// cannot be read holds nothing.
    QMap<QString, QMap<QString, QString>> sides[2];
    /// "E" lines: table, row; "C" lines: the client of a device row that loses a conflict.
    QList<QStringList> expected;
};

// Needs the expected file, which Change writes, so State and Check fail on a scene that has only
// been prepared.
std::optional<Scene> ReadScene(const QString& dir, QString& error)
{
    Scene scene;
    scene.device = OpenDevice(dir);
    QFile expected(dir + QStringLiteral("/expected"));
    if (!scene.device || !expected.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no scene in ") + dir;
        return std::nullopt;
    }
    for (const QString& line :
         QString::fromUtf8(expected.readAll()).split(u'\n', Qt::SkipEmptyParts))
        scene.expected.append(line.split(u'\t'));
    for (const SyncTable& table : Tables()) {
        const auto mine = ReadRows(DesktopLocator(dir), table.name, error);
        if (!mine)
            return std::nullopt;
        scene.sides[0].insert(table.name, *mine);
        // Unlike the desktop, a device database that cannot be read does not end the reading. The
        // error text may then be filled although a scene is returned, so callers must go by the
        // result.
        scene.sides[1].insert(table.name, ReadRows(DeviceLocator(*scene.device), table.name, error)
                                              .value_or(QMap<QString, QString>()));
    }
    return scene;
}

// The identifier's place follows TableListText: first for time records, third for expenses.
// "Taxi|12.25|E1" gives E1. Moving fields in that list means changing the sections here.
QString KeyOf(const QStringList& expected)
{
    return expected[1] == kTimeTable ? expected[2].section(u'|', 0, 0)
                                     : expected[2].section(u'|', 2, 2);
}

/// How far a synchronisation got: how many rows of the end state each side holds, and whether
/// the record was written after the changes.
int State(const QString& dir)
{
    QString error;
    const auto scene = ReadScene(dir, error);
    if (!scene)
        return Fail(error);
    int rows = 0;
    int matching[2] = {0, 0};
    for (const QStringList& expected : scene->expected) {
        if (expected[0] != u'E')
            continue;
        ++rows;
        // An absent row reads as an empty text, which cannot equal an expected row with its bars,
        // so it adds 0; an equal row adds 1.
        for (int side = 0; side < 2; ++side)
            matching[side] += scene->sides[side][expected[1]].value(KeyOf(expected)) == expected[2];
    }
    const QFileInfo record(SyncRecordFile(scene->device->Id(), kDeviceDatabase));
    const bool written =
        record.lastModified() > QFileInfo(dir + QStringLiteral("/expected")).lastModified();
    // Rows that no change touched are counted as well, so both numbers start near the total, and
    // rows still waiting to be deleted do not show. The total fills both places of %2. The exit
    // code is 0 however far the synchronisation got.
    QTextStream(stdout) << QStringLiteral("device %1/%2 rows as at the end, desktop %3/%2, %4")
                               .arg(matching[1])
                               .arg(rows)
                               .arg(matching[0])
                               .arg(written ? QStringLiteral("record written")
                                            : QStringLiteral("record not written"))
                        << Qt::endl;
    return 0;
}

// Without "settled" the check is meant for any moment, even after a kill halfway: an expected row
// has to exist on at least one side, whatever its content. With "settled" both sides must hold the
// exact text and no further rows.
int Check(const QString& dir, bool settled)
{
    QString error;
    const auto scene = ReadScene(dir, error);
    if (!scene)
        return Fail(error);
    if (!PassesIntegrityCheck(DesktopLocator(dir)))
        return Fail(QStringLiteral("the desktop database is not whole"));
    const QString conflicts = ConflictFiles();
    const QMap<QString, QString>& deviceTimes = scene->sides[1][kTimeTable];
    int expectedRows = 0;
    for (const QStringList& expected : scene->expected) {
        if (expected[0] == u'C') {
            // The losing version may still stand in the device's table, if the synchronisation has
            // not reached it, or already be in a conflict file; either counts as kept. Time rows
            // are enough to search, because Change edits no others.
            const bool kept =
                conflicts.contains(expected[1]) ||
                std::any_of(deviceTimes.cbegin(), deviceTimes.cend(),
                            [&](const QString& row) { return row.contains(expected[1]); });
            if (!kept)
                return Fail(QStringLiteral("the device's version \"%1\" is lost").arg(expected[1]));
            continue;
        }
        ++expectedRows;
        const QString key = KeyOf(expected);
        // The scene is const, so the map's operator[] inserts nothing for an unknown table and
        // returns a copy, which the reference keeps alive.
        const auto& desktop = scene->sides[0][expected[1]];
        const auto& device = scene->sides[1][expected[1]];
        if (!desktop.contains(key) && !device.contains(key))
            return Fail(QStringLiteral("%1 %2 is lost").arg(expected[1], key));
        if (settled && (desktop.value(key) != expected[2] || device.value(key) != expected[2]))
            return Fail(
                QStringLiteral("%1 %2 is not as expected on both sides").arg(expected[1], key));
    }
    // The loop above looks at expected rows only. A row that should be gone but stayed on both
    // sides leaves them equal, and only the count shows it: 202 rows where 201 are expected.
    if (settled) {
        int rows = 0;
        for (const auto& table : scene->sides[0])
            rows += static_cast<int>(table.size());
        if (rows != expectedRows || scene->sides[0] != scene->sides[1])
            return Fail(QStringLiteral("the two sides are not equal"));
    }
    return 0;
}

// Rows that a query returns are not printed; the caller learns only whether the statement ran.
int RunStatement(const QString& file, const QString& statement)
{
    CVOLocator locator(CVOLocator::AccessLocatorText(file), eADODbAccess2000);
    CVOConnection connection(locator);
    if (!connection.Connect() || !connection.Execute(statement))
        return Fail(connection.GetLastErrorInfo());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString command = arguments.value(0);
    // A missing argument reads as empty text, so this can come before the size checks, which count
    // the command word too. For "sql" the path is the database file itself and not a folder.
    const QString dir = QDir(arguments.value(1)).absolutePath();
    if (command == QLatin1StringView("prepare") && arguments.size() >= 2)
        return Prepare(dir, arguments.value(2, QStringLiteral("200")).toInt());
    if (command == QLatin1StringView("second") && arguments.size() == 2)
        return Second(dir);
    if (command == QLatin1StringView("change") && arguments.size() >= 3)
        return Change(dir, arguments.value(2).toUInt(),
                      arguments.value(3, QStringLiteral("1")).toInt());
    if (command == QLatin1StringView("state") && arguments.size() == 2)
        return State(dir);
    if (command == QLatin1StringView("check") && arguments.size() >= 2)
        return Check(dir, arguments.value(2) == QLatin1StringView("settled"));
    if (command == QLatin1StringView("sql") && arguments.size() == 3)
        return RunStatement(dir, arguments.value(2));
    std::fputs("usage: sync_scenario prepare|second|change|state|check|sql <dir> ...\n", stderr);
    return 2;
}
