#include "shell/commands/post_export_prompt.h"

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
    switch (AskPostExportAction()) {
    case 2:
        DoMainWndDeleteRecords(document, &frame, frame, ids, false);
        break;
    case 3:
        MarkRecords(document, &frame, frame, MarkKind::Exported, ids, false);
        break;
    case 4:
        MoveRecords(document, &frame, frame, ids, false);
        break;
    case 5:
        MarkRecords(document, &frame, frame, MarkKind::Exported, ids, false);
        MoveRecords(document, &frame, frame, ids, false);
        break;
    default:
        break;
    }
    return static_cast<int>(ids.size());
}
