// Carrying a renamed pulldown value into the stored time and expense records.

#include "core/pulldowns/pulldown_cache.h"

#include "core/pulldowns/pulldown_cache_parts.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "data_access/connection.h"
#include "data_access/data_source_manager.h"

using namespace pulldown_cache_parts;

namespace {

/// The field of a time or expense record that list `listId` feeds; null when it feeds none.
const QString* ListField(const CVORec& record, int listId)
{
    if (const auto* time = dynamic_cast<const CTRecord*>(&record)) {
        switch (listId) {
        case kClient:
            return &time->m_strClient;
        case kProject:
            return &time->m_strProject;
        case kSubproject:
            return &time->m_strSubproject;
        case kTask:
            return &time->m_strTask;
        case kCurrency:
            return &time->m_strCurrency;
        default:
            return nullptr;
        }
    }
    if (const auto* expense = dynamic_cast<const CERecord*>(&record)) {
        switch (listId) {
        case kClient:
            return &expense->m_strClient;
        case kProject:
            return &expense->m_strProject;
        case kDescription:
            return &expense->m_strDescription;
        case kPayment:
            return &expense->m_strPayment;
        case kCurrency:
            return &expense->m_strCurrency;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

bool PulldownInfoCache::PropagateRename(int listId, const QString& oldText, const QString& newText,
                                        int& count)
{
    count = 0;
    if (oldText.isEmpty() || newText.isEmpty() || oldText == newText) {
        return true;
    }
    CVOConnection* connection = ConnectedConnection();
    if (!connection) {
        return false;
    }
    // Both kinds change together or not at all; the document follows only after the commit.
    VOTransaction transaction(*connection);
    if (!transaction.IsActive()) {
        return false;
    }
    for (const int kind : {kRecordKindTime, kRecordKindExpense}) {
        const QHash<int, QString>& columns =
            kind == kRecordKindTime ? m_timeColumns : m_expenseColumns;
        if (!columns.contains(listId)) {
            continue;
        }
        qint64 renamed = 0;
        if (!RenameInRecordsOfKind(kind, columns.value(listId), oldText, newText, renamed)) {
            count = 0;
            return false;
        }
        count += static_cast<int>(renamed);
    }
    if (!transaction.Commit()) {
        count = 0;
        return false;
    }
    // The document holds the rows as they were stored, so the criterion of the statements
    // finds in memory exactly the records they changed; no row is read back.
    if (m_document && count > 0) {
        m_document->TakeRenamedValue(
            [listId, &oldText](const CVORec& record) {
                const QString* field = ListField(record, listId);
                return field && *field == oldText;
            },
            [listId, &newText](CVORec& record) {
                if (auto* field = const_cast<QString*>(ListField(record, listId))) {
                    *field = newText;
                }
            });
    }
    return true;
}

bool PulldownInfoCache::RenameInRecordsOfKind(int kind, const QString& column,
                                              const QString& oldText, const QString& newText,
                                              qint64& renamed)
{
    std::unique_ptr<CVORec> probe;
    if (kind == kRecordKindTime) {
        probe = std::make_unique<CTRecord>();
    } else {
        probe = std::make_unique<CERecord>();
    }
    // The table and column names are the program's own; both texts are bound values.
    const QString table = table_names::GetCurrentTableName(*probe);
    if (!Query(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column),
               {newText, oldText})) {
        return false;
    }
    // The number of records changed is what the user is told; a driver that cannot say it
    // fails the rename rather than report a wrong figure.
    renamed = GetAppDataSrcMgr()->GetRowsAffected();
    return renamed >= 0;
}
