#include "shell/record_marking.h"

#include "shell/record_commands.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/records/expense_record.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/progress_window.h"
#include "platform/text_format.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"

#include <memory>
#include <vector>

namespace {

/// Records written in one transaction by the mark loop, and moved in one by the move loop. The
/// records come in display order, not in the order the rows are stored, so every transaction
/// touches pages all over the table and writes each of them to the log again: the fewer the
/// transactions, the less is written. A mark of up to this many records is one transaction; a
/// move binds each identifier of its batch in one statement, which both engines allow by the
/// ten thousand.
constexpr qsizetype kMarksPerTransaction = 100000;
constexpr qsizetype kMovesPerTransaction = 10000;

/// Sets a byte flag and, with it, the flag it implies; false when `flag` was set already.
bool SetFlag(bool& flag, bool* implied = nullptr)
{
    if (flag)
        return false;
    flag = true;
    if (implied)
        *implied = true;
    return true;
}

bool MarkTime(MarkKind kind, CTRecord& record)
{
    switch (kind) {
    case MarkKind::Billable:
        return SetFlag(record.m_bBillable);
    case MarkKind::Billed:
        return SetFlag(record.m_bBilled, &record.m_bBillable);
    case MarkKind::Exported:
        return SetFlag(record.m_bExported);
    case MarkKind::NotExported:
        return std::exchange(record.m_bExported, false);
    default:
        return false;
    }
}

bool MarkExpense(MarkKind kind, CERecord& record)
{
    switch (kind) {
    case MarkKind::Billable:
        return SetFlag(record.m_bBillable);
    case MarkKind::Billed:
        return SetFlag(record.m_bBilled, &record.m_bBillable);
    case MarkKind::Reimbursable:
        return SetFlag(record.m_bReimbursable);
    case MarkKind::Reimbursed:
        return SetFlag(record.m_bReimbursed, &record.m_bReimbursable);
    case MarkKind::Receipt:
        return SetFlag(record.m_bReceipt);
    case MarkKind::Exported:
        return SetFlag(record.m_bExported);
    case MarkKind::NotExported:
        return std::exchange(record.m_bExported, false);
    }
    return false;
}

} // namespace

int MarkKindOfCommand(int commandId)
{
    using namespace ids;
    constexpr std::pair<int, MarkKind> kCommands[] = {
        {ID_MARK_BILLABLE, MarkKind::Billable},         {ID_MARK_BILLED, MarkKind::Billed},
        {ID_MARK_REIMBURSABLE, MarkKind::Reimbursable}, {ID_MARK_REIMBURSED, MarkKind::Reimbursed},
        {ID_MARK_RECEIPT, MarkKind::Receipt},           {ID_MARK_EXPORTED, MarkKind::Exported},
        {ID_MARK_NOT_EXPORTED, MarkKind::NotExported},
    };
    for (const auto& [command, kind] : kCommands) {
        if (command == commandId)
            return static_cast<int>(kind);
    }
    return -1;
}

bool ApplyMark(MarkKind kind, CVORec& record)
{
    if (auto* time = dynamic_cast<CTRecord*>(&record))
        return MarkTime(kind, *time);
    if (auto* expense = dynamic_cast<CERecord*>(&record))
        return MarkExpense(kind, *expense);
    return false;
}

int MarkRecords(CHourloomDoc& document, QWidget* owner, UpdateBroadcast& views, MarkKind kind,
                const UnivDataRefCol& ids, bool confirm)
{
    if (ids.isEmpty())
        return 0;
    const CHLMAppCfg* config = GetAppCfg();
    if (confirm && config && config->m_bConfirmMark &&
        !AskRecordQuestion(owner, ids::IDS_MARK_SELECTED_RECORDS, ids::IDS_MARK_SELECTED_CAPTION))
        return 0;
    std::unique_ptr<ProgressWindow> progress = OpenRecordLoopProgress(
        owner, ids::IDS_MODIFYING, ids::IDS_MODIFYING_RECORDS_PLEASE_WAIT, true, ids.size());
    document.ClearPendingUpdates();
    std::vector<std::unique_ptr<CVORec>> batch;
    qsizetype stored = 0;
    bool failed = false;
    // Marked records are stored a batch at a time, in one transaction each.
    const auto store = [&] {
        const qsizetype done = document.SaveRecordBatch(batch, 0);
        failed = done < static_cast<qsizetype>(batch.size());
        stored += done;
        batch.clear();
    };
    for (const QString& id : ids) {
        if (progress) {
            progress->StepIt();
            progress->PumpMessages(true);
            if (progress->IsCancelled()) {
                store();
                AppMessageBox(owner, GetResString(ids::IDS_MODIFY_OPERATION_CANCELED),
                              GetResString(ids::IDS_MODIFYING), MB_OK | MB_ICONINFORMATION);
                break;
            }
        }
        const CVORec* cached = document.FindRecord(id);
        if (!cached)
            break;
        // The cached record changes only once the database took the change.
        std::unique_ptr<CVORec> changed = CHourloomDoc::CloneRecord(*cached);
        if (!changed || !ApplyMark(kind, *changed))
            continue;
        const VORecPtrCol one{id};
        views.BroadcastUpdate(nullptr, HINT_RECORDS_CHANGING, &one);
        batch.push_back(std::move(changed));
        if (static_cast<qsizetype>(batch.size()) == kMarksPerTransaction) {
            store();
            if (failed)
                break;
        }
    }
    if (!batch.empty())
        store();
    document.FlushPendingUpdates(nullptr, HINT_RECORDS_CHANGED);
    if (progress)
        progress->DestroyWindow();
    return static_cast<int>(stored);
}

int MoveRecords(CHourloomDoc& document, QWidget* owner, UpdateBroadcast& views,
                const UnivDataRefCol& ids, bool confirm)
{
    if (ids.isEmpty())
        return 0;
    if (confirm &&
        !AskRecordQuestion(owner, ids::IDS_MOVE_SELECTED_RECORDS, ids::IDS_MOVE_RECORDS_CAPTION))
        return 0;
    const int kindIndex = g_nRecordKind == kRecordKindTime ? 0 : 1;
    const int toArchive = g_nRecordSet == kRecordSetArchive ? 0 : 1;

    const RemovalTexts texts{ids::IDS_MOVING, ids::IDS_MOVING_RECORDS_PLEASE_WAIT,
                             ids::IDS_MOVE_RECORDS_CAPTION, ids::IDS_MOVE_STOPPED};
    return RunRemovalLoop(
        document, owner, views, ids, texts, kMovesPerTransaction, [&](const UnivDataRefCol& batch) {
            const CHourloomDoc::MoveBatchResult moved =
                document.MoveRecordBatch(kindIndex, batch, toArchive, 0);
            return RemovalOutcome{static_cast<int>(moved.moved.size()),
                                  static_cast<int>(moved.vanished.size()), moved.failed};
        });
}
