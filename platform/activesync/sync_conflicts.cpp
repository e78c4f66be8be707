/*
 * Writes the device's losing rows to files of comma-separated values before they are replaced.
 * Keep goes through the conflicts table by table, builds each file's text in memory with
 * ConflictCsvLine and returns true only after the last file is written.
 */
#include "platform/activesync/sync_conflicts.h"

#include "platform/activesync/activesync_places.h"
#include "platform/activesync/durable_file.h"
#include "platform/clock.h"
#include "platform/private_files.h"

#include <QDateTime>
#include <QFileInfo>

SyncConflictSink::~SyncConflictSink() = default;

namespace {

// A null gives an empty cell and an empty string a pair of quotes, so the two stay apart. The text
// =1+2 becomes "'=1+2".
QString CsvValue(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() != QMetaType::QString)
        return value.toString();
    QString text = value.toString();
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && kFormulaStarts.contains(text.front()))
        text.prepend(u'\'');
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace

QString ConflictCsvLine(const QVariantList& values)
{
    QStringList cells;
    for (const QVariant& value : values)
        cells.append(CsvValue(value));
    return cells.join(u',');
}

ConflictFileSink::ConflictFileSink(QString folder)
    : m_folder(std::move(folder))
{
}

bool ConflictFileSink::Keep(const QString&, const QList<SyncConflict>& conflicts, QString& error)
{
    const QString folder =
        m_folder.isEmpty() ? SyncStateFolder() + QStringLiteral("/conflicts") : m_folder;
    if (!MakePrivateFolder(folder)) {
        error = QStringLiteral("The folder %1 cannot be made.").arg(folder);
        return false;
    }
    const QString stamp = CurrentClock().Now().toUTC().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // Tables keep the order in which they first appear.
    QStringList tables;
    for (const SyncConflict& conflict : conflicts) {
        if (!tables.contains(conflict.table))
            tables.append(conflict.table);
    }
    for (const QString& table : tables) {
        QString text;
        for (const SyncConflict& conflict : conflicts) {
            if (conflict.table != table)
                continue;
            // Empty text marks the table's first row, whose conflict supplies the heading.
            if (text.isEmpty())
                text = conflict.fields.join(u',') + QStringLiteral("\r\n");
            text += ConflictCsvLine(conflict.deviceRow) + QStringLiteral("\r\n");
        }
        QString path = QStringLiteral("%1/conflicts-%2-%3.csv").arg(folder, stamp, table);
        // A second call within the same second finds the name taken and tries -2, then -3, so
        // earlier files are not overwritten.
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = QStringLiteral("%1/conflicts-%2-%3-%4.csv").arg(folder, stamp, table).arg(n);
        // Files of earlier tables stay when a later one fails.
        if (!WriteFileDurably(path, text.toUtf8(), error))
            return false;
        m_files.append(path);
    }
    return true;
}
