// Moving records between the active and the archive set: each move copies the row into the
// other table and removes it from its own, in one transaction.

#include "core/document/document.h"

#include "core/document/document_parts.h"
#include "core/records/table_names.h"
#include "core/values/resource_strings.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"
#include "data_access/recordset.h"
#include "resources/string_ids.h"

#include <QSet>

using namespace document_parts;

int CHourloomDoc::MoveRecordToArchive(int kindIndex, const QString& id, int toArchive,
                                      int deferCommit, int notify)
{
    // The copy and the removal are one transaction, which commits the new row itself; a
    // deferred row commit would leave the removal without the copy.
    Q_UNUSED(deferCommit);
    const QString key = Key(id);
    if (notify) {
        Notify(HINT_RECORDS_REMOVING, key);
    }
    if (WriteInTransaction(1, [&](qsizetype) { return MoveRow(kindIndex, key, toArchive) == 1; }) !=
        1) {
        WithdrawRemoval(notify);
        return 0;
    }
    return ForgetRecord(key, notify);
}

int CHourloomDoc::MoveRow(int kindIndex, const QString& id, int toArchive)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    const QString source = table_names::GetTableNameByKind(kindIndex, toArchive == 0);
    const QString destination = table_names::GetTableNameByKind(kindIndex, toArchive != 0);
    // The manager's own steps show nothing: a record that is not there is no error to report.
    if (!manager->Query(RecordStatement(source), 0, {id})) {
        return 0;
    }
    std::unique_ptr<CVORec> record = NewRecord(kindIndex);
    int got = 0;
    if (!manager->GetQueryRecord(*record, got, 1)) {
        return 0;
    }
    if (!got) {
        return -1;
    }
    const QString emptySet =
        GetResString(ids::IDS_SELECT_FROM_23099) + destination + GetResString(ids::IDS_WHERE_0);
    if (!manager->Query(emptySet, 1) || !manager->Insert(*record) || !Commit()) {
        return 0;
    }
    return manager->Query(DeleteStatement(source), 1, {id}) ? 1 : 0;
}

int CHourloomDoc::MoveRowSet(int kindIndex, const QStringList& keys, int toArchive,
                             QSet<QString>& missing)
{
    CVOSrcMgr* manager = GetAppDataSrcMgr();
    const QString source = table_names::GetTableNameByKind(kindIndex, toArchive == 0);
    const QString destination = table_names::GetTableNameByKind(kindIndex, toArchive != 0);
    // Both tables are made from the same schema, so their columns stand in the same order.
    QStringList marks(keys.size(), QStringLiteral("?"));
    const QString inKeys =
        QStringLiteral(" WHERE %1 IN (%2)").arg(GetResString(ids::IDS_FLD_GUID), marks.join(u','));
    const QVariantList values(keys.cbegin(), keys.cend());
    const QString select = GetResString(ids::IDS_SELECT_FROM_23099) + source + inKeys;
    // Only ever run inside a transaction that a failure rolls back whole.
    const QString insert = QStringLiteral("INSERT") +
                           manager->GetConnection()->WholeTransactionClause() +
                           QStringLiteral(" INTO ");
    if (!manager->Query(insert + destination + u' ' + select, 1, values)) {
        return 0;
    }
    missing.clear();
    // Fewer rows copied than keys: another program removed some. Which, from the keys of the
    // rows still there (their keys alone, not whole records).
    if (manager->GetRowsAffected() != keys.size()) {
        if (!manager->Query(QStringLiteral("SELECT ") + GetResString(ids::IDS_FLD_GUID) +
                                QStringLiteral(" FROM ") + source + inKeys,
                            0, values)) {
            return 0;
        }
        QSet<QString> stored;
        CVORecordset* found = manager->GetActiveSet();
        while (!found->IsEOF()) {
            stored.insert(Key(found->GetFieldValueString(0)));
            if (!found->MoveNext()) {
                return 0;
            }
        }
        for (const QString& key : keys) {
            if (!stored.contains(key)) {
                missing.insert(key);
            }
        }
    }
    return manager->Query(GetResString(ids::IDS_DELETE_FROM) + source + inKeys, 1, values);
}

CHourloomDoc::MoveBatchResult CHourloomDoc::MoveRecordBatch(int kindIndex, const QStringList& ids,
                                                            int toArchive, int notify)
{
    // The batch as a few set statements; when the database refuses them, row by row, which
    // finds the refused row and keeps the rows before it moved.
    QStringList keys;
    for (const QString& id : ids) {
        keys << Key(id);
    }
    QSet<QString> gone;
    if (WriteInTransaction(
            1, [&](qsizetype) { return MoveRowSet(kindIndex, keys, toArchive, gone) == 1; }) == 1) {
        MoveBatchResult result;
        for (const QString& key : keys) {
            (gone.contains(key) ? result.vanished : result.moved) << key;
        }
        ForgetRecords(keys, notify);
        return result;
    }
    QList<bool> missing;
    const qsizetype moved = WriteBatch(ids.size(), [&](qsizetype i) {
        if (i == 0) {
            missing.clear();
        }
        const int result = MoveRow(kindIndex, keys[i], toArchive);
        missing.append(result < 0);
        return result != 0;
    });
    MoveBatchResult result;
    result.failed = moved < ids.size();
    for (qsizetype i = 0; i < moved; ++i) {
        (missing[i] ? result.vanished : result.moved) << keys[i];
    }
    ForgetRecords(keys.first(moved), notify);
    return result;
}
