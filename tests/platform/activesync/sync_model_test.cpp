// Random edits on both sides, synchronised round after round, against a model of the rows each
// side holds: after each run both sides must hold exactly the rows the merge rules give, with
// the counts and conflicts they give. The edits are those that trip an engine that skips what
// it believes unchanged: rows put back to earlier values, rows moved to other pages by splits
// and by growing notes, notes on overflow pages, whole databases rebuilt by VACUUM, ranges
// deleted and identifiers given again. Now and then the device database is made anew, empty,
// as the handheld program makes it after a new install or a lost file, or a new desktop
// database takes the old one's place (the same file deleted and created again, or another
// database where the partnership's name leads, empty or with rows of its own): the next run
// must join both sides and delete nothing.

#include "data_access/connection.h"
#include "data_access/database_identity.h"
#include "platform/activesync/database_files.h"
#include "tests/platform/activesync/sync_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace synctest;

/// Rows by identifier, each holding its values in the order of the table list.
using Rows = QMap<QString, QVariantList>;

/// The seeds, rounds and rows of the test: a few hundred time rows fill dozens of pages.
constexpr quint64 kSeeds[] = {1, 20260101, 977};
constexpr int kRounds = 25;
constexpr int kTimeRows = 300;
constexpr int kExpenseRows = 25;
/// One round in this many begins with the device database made anew, and one in this many
/// with a new desktop database.
constexpr int kRemakeOneIn = 8;
constexpr int kRemakeDesktopOneIn = 9;

/// A row as the scene reads it back (syncscene::ReadRows): its values as texts joined by "|".
QString Text(const QVariantList& row)
{
    QStringList values;
    for (const QVariant& value : row)
        values.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
    return values.join(u'|');
}

QMap<QString, QString> Texts(const Rows& rows)
{
    QMap<QString, QString> texts;
    for (auto row = rows.cbegin(); row != rows.cend(); ++row)
        texts.insert(row.key(), Text(row.value()));
    return texts;
}

/// The row of `key`, or nothing.
const QVariantList* Find(const Rows& rows, const QString& key)
{
    const auto row = rows.constFind(key);
    return row == rows.cend() ? nullptr : &row.value();
}

bool Same(const QVariantList* a, const QVariantList* b)
{
    return a && b && Text(*a) == Text(*b);
}

std::string Brief(const QString& text)
{
    if (text.isNull())
        return "(none)";
    QString head = text.size() > 70 ? text.left(70) + QStringLiteral("...") : text;
    head.replace(u'\n', QStringLiteral("\\n"));
    return '"' + head.toStdString() + "\" (" + std::to_string(text.size()) + " characters)";
}

/// The rows of `actual` that are not those of `expected`, one a line; empty when all are.
std::string Differences(const QMap<QString, QString>& actual,
                        const QMap<QString, QString>& expected)
{
    QStringList keys = actual.keys() + expected.keys();
    keys.removeDuplicates();
    keys.sort();
    std::string lines;
    for (const QString& key : std::as_const(keys)) {
        if (actual.value(key) != expected.value(key))
            lines += key.toStdString() + ": " + Brief(actual.value(key)) + ", expected " +
                     Brief(expected.value(key)) + '\n';
    }
    return lines;
}

/// Deterministic on every platform: the 64-bit Mersenne twister's output is standard, and the
/// ranges are taken from it here rather than by the library's distributions.
class Random {
public:
    explicit Random(quint64 seed)
        : m_bits(seed)
    {
    }

    /// A number from 0 to `count` - 1.
    int Below(qsizetype count) { return static_cast<int>(m_bits() % static_cast<quint64>(count)); }
    bool OneIn(int count) { return Below(count) == 0; }

    /// Text of a mix of letters, digits, accents, a euro sign, separators and line ends.
    QString Text(int length)
    {
        static const QString letters = QStringLiteral("abcdefghij klmnop qrstuvwxyz ABC XYZ 0123 "
                                                      "456789 éüß€—|,\"'\n");
        QString text;
        text.reserve(length);
        for (int i = 0; i < length; ++i)
            text.append(letters[Below(letters.size())]);
        return text;
    }

    /// No note, an empty one, a short one, or one long enough for overflow pages.
    QVariant Note()
    {
        const int kind = Below(20);
        if (kind < 2)
            return QVariant();
        if (kind == 2)
            return QStringLiteral("");
        if (kind < 5)
            return Text(5000 + Below(8000));
        return Text(Below(kind < 8 ? 900 : 120));
    }

    QVariant Value(const QString& field)
    {
        if (field == u"FLD_NOTE")
            return Note();
        if (field == u"FLD_DURATION_HRS")
            return Below(41);
        if (field == u"FLD_RATE" || field == u"FLD_AMOUNT")
            return Below(4000) / 4.0;
        return Text(1 + Below(30));
    }

private:
    std::mt19937_64 m_bits;
};

/// What the test knows of one table.
struct TableModel {
    SyncTable table;
    QString prefix;
    Rows desktop;
    Rows device;
    /// Both sides' rows as the last synchronisation left them.
    Rows last;
    /// Each side's rows just before the last synchronisation.
    Rows desktopBefore;
    Rows deviceBefore;
    /// Every identifier given so far, and those deleted on a side since.
    QSet<QString> given;
    QStringList deleted;

    Rows& Side(bool onDevice) { return onDevice ? device : desktop; }
    Rows& Before(bool onDevice) { return onDevice ? deviceBefore : desktopBefore; }

    QString NewKey(Random& random)
    {
        QString key;
        do
            key = prefix + QString::number(100000 + random.Below(900000));
        while (given.contains(key));
        given.insert(key);
        return key;
    }

    QVariantList NewRow(Random& random, const QString& key) const
    {
        QVariantList row;
        for (int i = 0; i < table.fields.size(); ++i)
            row.append(i == table.keyField ? QVariant(key) : random.Value(table.fields[i]));
        return row;
    }

    /// A field other than the identifier.
    int AnyField(Random& random) const
    {
        const int field = random.Below(table.fields.size() - 1);
        return field < table.keyField ? field : field + 1;
    }
};

QString AnyKey(Random& random, const Rows& rows)
{
    return rows.isEmpty() ? QString() : std::next(rows.cbegin(), random.Below(rows.size())).key();
}

/// Statements on one side, in one transaction through one connection, mirrored in that side's
/// rows of the model.
class SideEditor {
public:
    SideEditor(const CVOLocator& locator, bool device)
        : m_locator(locator)
        , m_connection(m_locator)
        , m_device(device)
    {
        EXPECT_TRUE(m_connection.Connect()) << m_connection.GetLastErrorInfo().toStdString();
        m_transaction.emplace(m_connection);
    }

    bool OnDevice() const { return m_device; }

    void Insert(TableModel& model, const QVariantList& row)
    {
        QStringList marks;
        for (qsizetype i = 0; i < row.size(); ++i)
            marks.append(QStringLiteral("?"));
        Run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(model.table.name, model.table.fields.join(u','), marks.join(u',')),
            row);
        model.Side(m_device).insert(row[model.table.keyField].toString(), row);
    }

    void Set(TableModel& model, const QString& key, int field, const QVariant& value)
    {
        Run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE FLD_GUID = ?")
                .arg(model.table.name, model.table.fields[field]),
            {value, key});
        model.Side(m_device)[key][field] = value;
    }

    /// Gives the row of `key` the values of `row`, inserting it when the side lacks it.
    void PutBack(TableModel& model, const QString& key, const QVariantList& row)
    {
        const Rows& rows = model.Side(m_device);
        if (!rows.contains(key)) {
            Insert(model, row);
            return;
        }
        for (int field = 0; field < row.size(); ++field) {
            if (Text({rows[key][field]}) != Text({row[field]}))
                Set(model, key, field, row[field]);
        }
    }

    void Delete(TableModel& model, const QString& key)
    {
        Run(QStringLiteral("DELETE FROM %1 WHERE FLD_GUID = ?").arg(model.table.name), {key});
        model.Side(m_device).remove(key);
        model.deleted.append(key);
    }

    /// Deletes the rows from `from` to `to` by identifier: the identifiers have one length and
    /// one letter before their digits, so every engine orders them as the model does.
    void DeleteRange(TableModel& model, const QString& from, const QString& to)
    {
        Run(QStringLiteral("DELETE FROM %1 WHERE FLD_GUID BETWEEN ? AND ?").arg(model.table.name),
            {from, to});
        Rows& rows = model.Side(m_device);
        for (auto row = rows.lowerBound(from); row != rows.end() && row.key() <= to;) {
            model.deleted.append(row.key());
            row = rows.erase(row);
        }
    }

    /// Commits, then rebuilds the database when asked, which moves every row to new pages.
    void Finish(bool vacuum)
    {
        ASSERT_TRUE(m_transaction->Commit()) << m_connection.GetLastErrorInfo().toStdString();
        m_transaction.reset();
        if (vacuum)
            Run(QStringLiteral("VACUUM"), {});
    }

private:
    void Run(const QString& sql, const QVariantList& values)
    {
        EXPECT_TRUE(m_connection.Execute(sql, adOpenForwardOnly, adLockReadOnly, values))
            << sql.toStdString() << ": " << m_connection.GetLastErrorInfo().toStdString();
    }

    CVOLocator m_locator;
    CVOConnection m_connection;
    std::optional<VOTransaction> m_transaction;
    bool m_device;
};

/// What a synchronisation of the model's sides should report.
struct Outcome {
    SyncCounts counts;
    /// "table identifier" → the device's row and the desktop's, as texts.
    QMap<QString, QString> conflicts;
};

QString ConflictKey(const QString& table, const QString& key)
{
    return table + u' ' + key;
}

QString ConflictText(const QVariantList& device, const QVariantList& desktop)
{
    return QStringLiteral("device: ") + Text(device) + QStringLiteral("\ndesktop: ") +
           Text(desktop);
}

/// The rows both sides of `model` hold once synchronised: a row changed or added on one side
/// alone goes to the other, one deleted on one side and unchanged on the other is deleted, a
/// change beats a deletion, and a row changed on both sides to different values is the
/// desktop's, the device's being handed over as a conflict.
Rows Merge(const TableModel& model, Outcome& outcome)
{
    QStringList keys = model.last.keys() + model.desktop.keys() + model.device.keys();
    keys.removeDuplicates();
    Rows merged;
    SyncCounts& counts = outcome.counts;
    for (const QString& key : std::as_const(keys)) {
        const QVariantList* last = Find(model.last, key);
        const QVariantList* desktop = Find(model.desktop, key);
        const QVariantList* device = Find(model.device, key);
        const bool desktopChanged = desktop && !Same(desktop, last);
        const bool deviceChanged = device && !Same(device, last);
        if (desktopChanged && deviceChanged) {
            merged.insert(key, *desktop);
            if (!Same(desktop, device)) {
                ++counts.conflicts;
                outcome.conflicts.insert(ConflictKey(model.table.name, key),
                                         ConflictText(*device, *desktop));
            }
        } else if (desktopChanged) {
            ++counts.toDevice;
            merged.insert(key, *desktop);
        } else if (deviceChanged) {
            ++counts.toDesktop;
            merged.insert(key, *device);
        } else if (desktop && device) {
            merged.insert(key, *desktop);
        } else if (desktop) {
            ++counts.deletedOnDesktop;
        } else if (device) {
            ++counts.deletedOnDevice;
        }
    }
    return merged;
}

QMap<QString, QString> ConflictTexts(const QList<SyncConflict>& conflicts)
{
    QMap<QString, QString> texts;
    for (const SyncConflict& conflict : conflicts) {
        const qsizetype key = conflict.fields.indexOf(QStringLiteral("FLD_GUID"));
        texts.insert(ConflictKey(conflict.table, conflict.deviceRow.value(key).toString()),
                     ConflictText(conflict.deviceRow, conflict.desktopRow));
    }
    return texts;
}

std::string CountsText(const SyncCounts& counts)
{
    return "to device " + std::to_string(counts.toDevice) + ", to desktop " +
           std::to_string(counts.toDesktop) + ", deleted on device " +
           std::to_string(counts.deletedOnDevice) + ", deleted on desktop " +
           std::to_string(counts.deletedOnDesktop) + ", conflicts " +
           std::to_string(counts.conflicts);
}

/// One kind of random edit; the weights are how often each is drawn.
enum class Edit {
    ChangeField,
    Delete,
    InsertNew,
    InsertDeletedKey,
    PutBackAsSynchronised,
    PutBackAsBefore,
    ChangeOnBoth,
    DeleteHereChangeThere,
    AddOnBoth,
    DeleteRange,
    InsertMany,
};
constexpr std::pair<Edit, int> kEdits[] = {
    {Edit::ChangeField, 5},
    {Edit::Delete, 2},
    {Edit::InsertNew, 2},
    {Edit::InsertDeletedKey, 2},
    {Edit::PutBackAsSynchronised, 3},
    {Edit::PutBackAsBefore, 2},
    {Edit::ChangeOnBoth, 3},
    {Edit::DeleteHereChangeThere, 2},
    {Edit::AddOnBoth, 1},
    {Edit::DeleteRange, 1},
    {Edit::InsertMany, 1},
};

Edit DrawEdit(Random& random)
{
    int total = 0;
    for (const auto& [edit, weight] : kEdits)
        total += weight;
    int draw = random.Below(total);
    for (const auto& [edit, weight] : kEdits) {
        if (draw < weight)
            return edit;
        draw -= weight;
    }
    return Edit::ChangeField;
}

void ChangeField(Random& random, TableModel& model, SideEditor& side, const QString& key)
{
    const int field = model.AnyField(random);
    side.Set(model, key, field, random.Value(model.table.fields[field]));
}

/// A row the last synchronisation left is given those values again on one side: deleted, it is
/// inserted again; changed, its values are put back.
void PutBackAsSynchronised(Random& random, TableModel& model, SideEditor& side)
{
    const QString key = AnyKey(random, model.last);
    if (key.isNull())
        return;
    // A row the side has not changed is changed first, so its page's bytes go and come back.
    if (Same(Find(model.Side(side.OnDevice()), key), Find(model.last, key)))
        ChangeField(random, model, side, key);
    side.PutBack(model, key, model.last[key]);
}

/// A row that no longer holds on this side the values it held just before the last
/// synchronisation (that run or this round changed or deleted it) is given them again: its
/// bytes are again those the side held before that run.
void PutBackAsBefore(Random& random, TableModel& model, SideEditor& side)
{
    const Rows& before = model.Before(side.OnDevice());
    const Rows& now = model.Side(side.OnDevice());
    QStringList changed;
    for (auto row = before.cbegin(); row != before.cend(); ++row) {
        if (!Same(Find(now, row.key()), &row.value()))
            changed.append(row.key());
    }
    if (!changed.isEmpty()) {
        const QString key = changed[random.Below(changed.size())];
        side.PutBack(model, key, before[key]);
    }
}

void ApplyEdit(Edit edit, Random& random, TableModel& model, SideEditor& side, SideEditor& other)
{
    Rows& rows = model.Side(side.OnDevice());
    const QString key = AnyKey(random, rows);
    const bool onBoth = !key.isNull() && model.Side(other.OnDevice()).contains(key);
    switch (edit) {
    case Edit::ChangeField:
        if (!key.isNull())
            ChangeField(random, model, side, key);
        break;
    case Edit::Delete:
        if (!key.isNull())
            side.Delete(model, key);
        break;
    case Edit::InsertNew:
        side.Insert(model, model.NewRow(random, model.NewKey(random)));
        break;
    case Edit::InsertDeletedKey: {
        QStringList absent;
        for (const QString& deleted : std::as_const(model.deleted)) {
            if (!rows.contains(deleted))
                absent.append(deleted);
        }
        if (absent.isEmpty())
            break;
        const QString again = absent[random.Below(absent.size())];
        // Half the time with the values the row had when last synchronised.
        side.Insert(model, model.last.contains(again) && random.OneIn(2)
                               ? model.last[again]
                               : model.NewRow(random, again));
        break;
    }
    case Edit::PutBackAsSynchronised:
        PutBackAsSynchronised(random, model, side);
        break;
    case Edit::PutBackAsBefore:
        PutBackAsBefore(random, model, side);
        break;
    case Edit::ChangeOnBoth:
        if (onBoth) {
            const int field = model.AnyField(random);
            const QVariant value = random.Value(model.table.fields[field]);
            side.Set(model, key, field, value);
            // Now and then the same change on both sides, which is no conflict.
            if (random.OneIn(4))
                other.Set(model, key, field, value);
            else
                ChangeField(random, model, other, key);
        }
        break;
    case Edit::DeleteHereChangeThere:
        if (onBoth) {
            side.Delete(model, key);
            ChangeField(random, model, other, key);
        }
        break;
    case Edit::AddOnBoth: {
        const QVariantList row = model.NewRow(random, model.NewKey(random));
        side.Insert(model, row);
        other.Insert(model, random.OneIn(3)
                                ? row
                                : model.NewRow(random, row[model.table.keyField].toString()));
        break;
    }
    case Edit::DeleteRange:
        if (rows.size() > 10) {
            const QStringList keys = rows.keys();
            const int first = random.Below(keys.size() - 5);
            const int last = std::min<int>(first + 4 + random.Below(40), keys.size() - 1);
            side.DeleteRange(model, keys[first], keys[last]);
        }
        break;
    case Edit::InsertMany:
        for (int i = 30 + random.Below(90); i > 0; --i)
            side.Insert(model, model.NewRow(random, model.NewKey(random)));
        break;
    }
}

class SyncModelTest : public SyncTest {
protected:
    std::vector<TableModel> NewModel() const
    {
        std::vector<TableModel> model;
        for (const SyncTable& table : Tables()) {
            TableModel& added = model.emplace_back();
            added.table = table;
            added.prefix = table.name == kTimeTable ? QStringLiteral("T") : QStringLiteral("E");
        }
        return model;
    }

    /// Rows on the desktop, in identifier order, then the partnership's copy of them.
    void Start(Random& random, std::vector<TableModel>& model)
    {
        {
            SideEditor desktop(m_desktop, false);
            for (TableModel& table : model) {
                const int count = table.table.name == kTimeTable ? kTimeRows : kExpenseRows;
                for (int i = 0; i < count; ++i) {
                    const QString key = table.prefix + QString::number(100000 + i);
                    table.given.insert(key);
                    desktop.Insert(table, table.NewRow(random, key));
                }
            }
            desktop.Finish(false);
        }
        SetUpPartnership();
        m_desktopName = Request().desktopIdentity;
        for (TableModel& table : model)
            table.last = table.device = table.desktopBefore = table.deviceBefore = table.desktop;
    }

    /// Synchronises the desktop database of the moment under the name the partnership knows,
    /// which a new database in the old one's place keeps.
    DatabaseSyncResult SyncUnderFirstName()
    {
        DatabaseSyncRequest request = Request();
        request.desktopIdentity = m_desktopName;
        return SynchroniseDatabase(request, SyncOptions{&m_sink, {}, {}});
    }

    void EditBothSides(Random& random, std::vector<TableModel>& model)
    {
        SideEditor desktop(m_desktop, false);
        SideEditor device(DeviceLocator(*m_device), true);
        for (int i = 4 + random.Below(14); i > 0; --i) {
            TableModel& table = model[random.OneIn(5) ? 1 : 0];
            const bool onDevice = random.OneIn(2);
            ApplyEdit(DrawEdit(random), random, table, onDevice ? device : desktop,
                      onDevice ? desktop : device);
        }
        // Only an embedded database has pages to rebuild.
        desktop.Finish(!IsServer() && random.OneIn(6));
        device.Finish(random.OneIn(6));
    }

    /// Removes the device database with its companions and makes an empty one with an identity
    /// of its own in its place; the model's device holds nothing, and no row was synchronised.
    void RemakeDeviceDatabase(std::vector<TableModel>& model)
    {
        const DatabaseFilesResult removed = RemoveDatabaseFiles(*m_device, kDeviceDatabase, true);
        ASSERT_TRUE(removed) << removed.text.toStdString();
        CVOLocator device = DeviceLocator(*m_device);
        ASSERT_TRUE(CVOConnection(device).CreateDataSrc());
        CreateTables(device);
        CVOConnection connection(device);
        QString error;
        ASSERT_TRUE(MakeDatabaseIdentity(connection, error)) << error.toStdString();
        for (TableModel& table : model) {
            table.device.clear();
            table.last.clear();
        }
        m_deviceRemade = true;
    }

    /// Puts a new desktop database where the partnership's name leads: on the embedded engine
    /// now and then the same file deleted and created again, else another database. It starts
    /// empty or holds rows of its own: some as the old one held them, some changed, some new.
    /// Made by the program it has an identity; made by other means it has none until the
    /// synchronisation gives it one.
    void RemakeDesktopDatabase(Random& random, std::vector<TableModel>& model)
    {
        if (!IsServer() && random.OneIn(2)) {
            const QString file = m_desktop.GetDbName();
            for (const QString& suffix : {QString(), QStringLiteral("-journal"),
                                          QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(file + suffix);
            ASSERT_FALSE(QFile::exists(file));
            ASSERT_EQ(CVOConnection(m_desktop).CreateDataSrc(), 1);
        } else {
            m_desktop = CreatedLocator();
        }
        CreateTables(m_desktop);
        if (random.OneIn(2)) {
            CVOConnection connection(m_desktop);
            QString error;
            ASSERT_TRUE(MakeDatabaseIdentity(connection, error)) << error.toStdString();
        }
        const bool empty = random.OneIn(3);
        SideEditor desktop(m_desktop, false);
        for (TableModel& table : model) {
            const Rows old = table.desktop;
            table.desktop.clear();
            table.last.clear();
            if (empty)
                continue;
            for (auto row = old.cbegin(); row != old.cend(); ++row) {
                const int draw = random.Below(4);
                if (draw == 0)
                    continue;
                QVariantList copy = row.value();
                if (draw == 1) {
                    const int field = table.AnyField(random);
                    copy[field] = random.Value(table.table.fields[field]);
                }
                desktop.Insert(table, copy);
            }
            for (int i = random.Below(20); i > 0; --i)
                desktop.Insert(table, table.NewRow(random, table.NewKey(random)));
        }
        desktop.Finish(false);
        m_desktopRemade = true;
    }

    void ExpectSide(const CVOLocator& locator, const char* side, const TableModel& model)
    {
        const std::string differences =
            Differences(Snapshot(locator, model.table.name), Texts(model.desktop));
        EXPECT_TRUE(differences.empty()) << side << " " << model.table.name.toStdString() << ":\n"
                                         << differences;
    }

    /// Synchronises, checks the result against the model's merge and takes it as the new
    /// state of both sides.
    void SynchroniseAndCheck(std::vector<TableModel>& model)
    {
        Outcome expected;
        for (TableModel& table : model) {
            table.desktopBefore = table.desktop;
            table.deviceBefore = table.device;
            table.last = table.desktop = table.device = Merge(table, expected);
        }
        m_sink.kept.clear();
        const DatabaseSyncResult result = SyncUnderFirstName();
        ASSERT_TRUE(result.Succeeded()) << result.errorText.toStdString();
        // A database made anew on either side is a first synchronisation for every table, and
        // the result says which side.
        const bool remade = m_deviceRemade || m_desktopRemade;
        EXPECT_EQ(result.firstTimeTables.size(), remade ? qsizetype(model.size()) : 0);
        if (remade) {
            EXPECT_EQ(result.notices.size(), 1);
            const QString notice = result.notices.value(0);
            EXPECT_EQ(notice.contains(QStringLiteral("desktop database")), m_desktopRemade)
                << notice.toStdString();
            EXPECT_EQ(notice.contains(kDeviceDatabase), m_deviceRemade) << notice.toStdString();
        } else {
            EXPECT_TRUE(result.notices.isEmpty()) << result.notices.join(u'\n').toStdString();
        }
        m_deviceRemade = false;
        m_desktopRemade = false;
        EXPECT_EQ(result.counts, expected.counts) << "counted " << CountsText(result.counts)
                                                  << "; expected " << CountsText(expected.counts);
        EXPECT_EQ(result.deviceChanged, expected.counts.toDevice + expected.counts.deletedOnDevice +
                                                expected.counts.conflicts >
                                            0);
        EXPECT_EQ(result.desktopChanged,
                  expected.counts.toDesktop + expected.counts.deletedOnDesktop > 0);
        EXPECT_EQ(m_sink.kept.size(), expected.conflicts.size());
        EXPECT_EQ(Differences(ConflictTexts(m_sink.kept), expected.conflicts), "");
        EXPECT_EQ(Differences(ConflictTexts(result.conflicts), expected.conflicts), "");
        for (const TableModel& table : model) {
            ExpectSide(m_desktop, "desktop", table);
            ExpectSide(DeviceLocator(*m_device), "device", table);
        }
        EXPECT_TRUE(PassesIntegrityCheck(DeviceLocator(*m_device)));
    }

    void ExpectNothingChanges(const std::vector<TableModel>& model)
    {
        m_sink.kept.clear();
        const DatabaseSyncResult again = SyncUnderFirstName();
        ASSERT_TRUE(again.Succeeded()) << again.errorText.toStdString();
        EXPECT_EQ(again.counts, SyncCounts()) << CountsText(again.counts);
        EXPECT_FALSE(again.deviceChanged);
        EXPECT_FALSE(again.desktopChanged);
        EXPECT_TRUE(m_sink.kept.isEmpty());
        for (const TableModel& table : model) {
            ExpectSide(m_desktop, "desktop", table);
            ExpectSide(DeviceLocator(*m_device), "device", table);
        }
    }

    /// Whether the device database, or the desktop database, was made anew since the last
    /// synchronisation.
    bool m_deviceRemade = false;
    bool m_desktopRemade = false;
    /// The desktop database as the partnership names it.
    QString m_desktopName;
};

TEST_P(SyncModelTest, RandomEditsOnBothSidesEndAsTheMergeRulesSay)
{
    // A server database is read whole at every run, where the embedded file may be skipped for
    // its bytes, and each of its rounds costs several times as much: one seed covers it.
    const size_t seeds = IsServer() ? 1 : std::size(kSeeds);
    for (size_t at = 0; at < seeds; ++at) {
        const quint64 seed = kSeeds[at];
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Each seed starts from new databases and a new device.
        if (at > 0)
            SetUp();
        m_deviceRemade = false;
        m_desktopRemade = false;
        Random random(seed);
        std::vector<TableModel> model = NewModel();
        Start(random, model);
        // The model takes what it expected as the sides' state, so a seed stops at its first
        // failing round.
        for (int round = 1; round <= kRounds && !HasFailure(); ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            if (random.OneIn(kRemakeOneIn))
                RemakeDeviceDatabase(model);
            if (random.OneIn(kRemakeDesktopOneIn))
                RemakeDesktopDatabase(random, model);
            EditBothSides(random, model);
            SynchroniseAndCheck(model);
            // Every few rounds, a run with nothing changed since changes nothing.
            if (round % 4 == 0)
                ExpectNothingChanges(model);
        }
        if (HasFailure())
            return;
    }
}

HOURLOOM_BOTH_ENGINES(SyncModelTest);

} // namespace
