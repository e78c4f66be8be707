/*
 * Keeps one replaceable question for the whole program and carries out its answer after an export.
 * Setting and asking share a single slot; the number it gives becomes an action through
 * PostExportChoice::CarriedOut, and the identifiers go on to the delete, mark or move routine.
 */
#include "shell/commands/post_export_prompt.h"

#include "exchange/csv/post_export_choice.h"
#include "shell/commands/record_commands.h"
#include "shell/commands/record_marking.h"
#include "shell/frame/main_frame.h"

#include <utility>

namespace {

PostExportPrompt& Slot()
{
    static PostExportPrompt prompt;
    return prompt;
}

} // namespace

PostExportPrompt SetPostExportPrompt(PostExportPrompt prompt)
{
    return std::exchange(Slot(), std::move(prompt));
}

int AskPostExportAction()
{
    const PostExportPrompt& prompt = Slot();
    return prompt ? prompt() : 1;
}

int ProcessAfterExport(CMainFrame& frame, const UnivDataRefCol& ids)
{
    if (ids.isEmpty())
        return 0;
    CHourloomDoc& document = frame.Document();
    switch (PostExportChoice::CarriedOut(AskPostExportAction())) {
    case PostExportAction::Delete:
        // The false skips this routine's own confirm question, as the user has just chosen the
        // deletion.
        DoMainWndDeleteRecords(document, &frame, frame, ids, false);
        break;
    case PostExportAction::MarkExported:
        MarkRecords(document, &frame, frame, MarkKind::Exported, ids, false);
        break;
    case PostExportAction::MoveToArchive:
        MoveRecords(document, &frame, frame, ids, false);
        break;
    case PostExportAction::MarkAndMove:
        MarkRecords(document, &frame, frame, MarkKind::Exported, ids, false);
        MoveRecords(document, &frame, frame, ids, false);
        break;
    case PostExportAction::Unset:
    case PostExportAction::Nothing:
        break;
    }
    // The length of the list, not a count of changes: three identifiers give 3 even when the
    // answer was to do nothing.
    return static_cast<int>(ids.size());
}
