#include "shell/commands/record_marking.h"

#include "shell/commands/record_commands.h"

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
#include <utility>

namespace {

/// Records written in one transaction by the mark loop, and moved in one by the move loop. The
/// records come in display order, not in the order the rows are stored, so every transaction
/// touches pages all over the table and writes each of them to the log again: the fewer the
/// transactions, the less is written. A mark of up to this many records is one transaction; a
/// move binds each identifier of its batch in one statement, which both engines allow by the
/// ten thousand.
constexpr qsizetype kMarksPerTransaction = 100000;
constexpr qsizetype kMovesPerTransaction = 10000;

/// The flags a mark reads and sets, taken out of a time or an expense record.
struct MarkFlags {
    bool expense = false;
    bool billable = false;
    bool billed = false;
    bool reimbursable = false;
    bool reimbursed = false;
    bool receipt = false;
    bool exported = false;
};

/// The record's flags; false for a record that is neither a time nor an expense record.
bool FlagsOf(const CVORec& record, MarkFlags& flags)
{
    if (const auto* time = dynamic_cast<const CTRecord*>(&record)) {
        flags = {false, time->m_bBillable, time->m_bBilled, false, false, false, time->m_bExported};
        return true;
    }
    if (const auto* expense = dynamic_cast<const CERecord*>(&record)) {
        flags = {true,
                 expense->m_bBillable,
                 expense->m_bBilled,
                 expense->m_bReimbursable,
                 expense->m_bReimbursed,
                 expense->m_bReceipt,
                 expense->m_bExported};
        return true;
    }
    return false;
}

void PutFlags(const MarkFlags& flags, CVORec& record)
{
    if (auto* time = dynamic_cast<CTRecord*>(&record)) {
        time->m_bBillable = flags.billable;
        time->m_bBilled = flags.billed;
        time->m_bExported = flags.exported;
    } else if (auto* expense = dynamic_cast<CERecord*>(&record)) {
        expense->m_bBillable = flags.billable;
        expense->m_bBilled = flags.billed;
        expense->m_bReimbursable = flags.reimbursable;
        expense->m_bReimbursed = flags.reimbursed;
        expense->m_bReceipt = flags.receipt;
        expense->m_bExported = flags.exported;
    }
}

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

/// Sets the flags of `kind`; false, with the flags unchanged, when the mark skips the record.
bool MarkFlagSet(MarkKind kind, MarkFlags& flags)
{
    switch (kind) {
    case MarkKind::Billable:
        return SetFlag(flags.billable);
    case MarkKind::Billed:
        return SetFlag(flags.billed, &flags.billable);
    case MarkKind::Reimbursable:
        return flags.expense && SetFlag(flags.reimbursable);
    case MarkKind::Reimbursed:
        return flags.expense && SetFlag(flags.reimbursed, &flags.reimbursable);
    case MarkKind::Receipt:
        return flags.expense && SetFlag(flags.receipt);
    case MarkKind::Exported:
        return SetFlag(flags.exported);
    case MarkKind::NotExported:
        return std::exchange(flags.exported, false);
    }
    return false;
}

/// Whether marking would change the record (ApplyMark without the change).
bool MarkChanges(MarkKind kind, const CVORec& record)
{
    MarkFlags flags;
    return FlagsOf(record, flags) && MarkFlagSet(kind, flags);
}

/// The columns a mark writes and the value it gives each of them; a marked record differs from
/// the stored row in these columns only.
struct MarkColumns {
    QStringList names;
    QVariantList values;
};

MarkColumns ColumnsOfMark(MarkKind kind)
{
    using namespace ids;
    // The flags are stored as the small integers 0 and 1, as a whole record writes them.
    const auto set = [](std::initializer_list<int> columns, int value) {
        MarkColumns marked;
        for (const int column : columns) {
            marked.names.append(GetResString(column));
            marked.values.append(QVariant(value));
        }
        return marked;
    };
    switch (kind) {
    case MarkKind::Billable:
        return set({IDS_FLD_BILLABLE}, 1);
    case MarkKind::Billed:
        return set({IDS_FLD_BILLABLE, IDS_FLD_BILLED}, 1);
    case MarkKind::Reimbursable:
        return set({IDS_FLD_REIMBURSABLE}, 1);
    case MarkKind::Reimbursed:
        return set({IDS_FLD_REIMBURSABLE, IDS_FLD_REIMBURSED}, 1);
    case MarkKind::Receipt:
        return set({IDS_FLD_RECEIPT}, 1);
    case MarkKind::Exported:
        return set({IDS_FLD_EXPORTED}, 1);
    case MarkKind::NotExported:
        return set({IDS_FLD_EXPORTED}, 0);
    }
    return {};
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
    MarkFlags flags;
    if (!FlagsOf(record, flags) || !MarkFlagSet(kind, flags))
        return false;
    PutFlags(flags, record);
    return true;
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
    const MarkColumns columns = ColumnsOfMark(kind);
    const auto mark = [kind](CVORec& record) { ApplyMark(kind, record); };
    UnivDataRefCol batch;
    qsizetype stored = 0;
    bool failed = false;
    // Marked records are stored a batch at a time, in one transaction each; the cached records
    // change only once the database took the change.
    const auto store = [&] {
        const qsizetype done =
            document.SaveColumnsBatch(batch, columns.names, columns.values, mark, 0);
        failed = done < batch.size();
        stored += done;
        batch.clear();
    };
    // The about-to-change notice names one record; its list is made once for the whole run.
    VORecPtrCol one{QString()};
    qsizetype announced = 0;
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
        if (!MarkChanges(kind, *cached))
            continue;
        one.first() = id;
        views.BroadcastUpdate(nullptr, HINT_RECORDS_CHANGING, &one);
        ++announced;
        batch.append(id);
        if (batch.size() == kMarksPerTransaction) {
            store();
            if (failed)
                break;
        }
    }
    if (!batch.empty())
        store();
    document.FlushPendingUpdates(nullptr, HINT_RECORDS_CHANGED);
    // Views that let go of records announced as changing and never stored (the database refused
    // them) rebuild from the document, which still holds them as they were.
    if (stored < announced)
        views.BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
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
