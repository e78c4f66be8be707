/*
 * Turns the text import, export and clipboard operations into command handlers. Three adapters do
 * the checks the operations share: one asks for an active document, one also for checked rows, one
 * for the window alone. The window is fetched through the frame source when a command runs, not
 * when it is registered, so registration can come before the window exists. When a check fails,
 * the handler returns without a message.
 */
#include "shell/commands/exchange_commands.h"

#include "core/document/update_hints.h"
#include "exchange/csv/csv_format_settings.h"
#include "exchange/csv/pulldown_csv.h"
#include "exchange/csv/record_clipboard.h"
#include "exchange/csv/record_csv_export.h"
#include "exchange/csv/record_csv_import.h"
#include "resources/command_ids.h"
#include "shell/base/command_table.h"
#include "shell/commands/post_export_prompt.h"
#include "shell/frame/main_frame.h"

#include <utility>

namespace {

// Registered below with an empty handler, so choosing it does nothing.
constexpr int kIgnoredCommand = 1044;

using FrameSource = std::function<CMainFrame*()>;

/// A command on the main window's active document.
CommandTable::Handler OnDocument(const FrameSource& frame,
                                 void (*run)(QWidget* owner, CHourloomDoc& document))
{
    // The frame source is copied into the handler, since the caller's function object may be gone
    // when the command runs.
    return [frame, run](int) {
        CMainFrame* window = frame();
        if (window != nullptr && window->GetActiveDocument() != nullptr) {
            run(window, *window->GetActiveDocument());
        }
    };
}

/// A command on the checked rows of the record list: nothing, without a message, when the
/// list is not the active view or nothing is checked.
CommandTable::Handler OnChecked(
    const FrameSource& frame,
    std::function<void(CMainFrame& window, const CHourloomDoc& document, const UnivDataRefCol& ids)>
        run)
{
    return [frame, run = std::move(run)](int) {
        CMainFrame* window = frame();
        UnivDataRefCol ids;
        // The order matters: the window is tested before it is used, and the document before it is
        // dereferenced below. The row list is filled by the third test, so only the last one can
        // look at it.
        if (window == nullptr || window->GetActiveDocument() == nullptr ||
            !window->GetCheckedRecordGuids(ids) || ids.isEmpty()) {
            return;
        }
        run(*window, *window->GetActiveDocument(), ids);
    };
}

// A command that needs the window alone; it does not look for a document, so it also runs when
// none is active.
CommandTable::Handler OnWindow(const FrameSource& frame, void (*run)(QWidget* owner))
{
    return [frame, run](int) {
        if (CMainFrame* window = frame()) {
            run(window);
        }
    };
}

} // namespace

void AddExchangeCommands(CommandTable& table, std::function<CMainFrame*()> frame)
{
    // Format settings from before this call are dropped, so calling it again later would empty
    // them a second time.
    GetCsvFormatSettings().Clear();
    table.On(ids::ID_IMPORT_RAW_DATA, OnDocument(frame, &DoMainWndImportRawData));
    table.On(ids::ID_IMPORT_RAW_DATA_R7, OnDocument(frame, &DoMainWndImportRawDataR7));
    table.On(ids::ID_EXPORT_RAW_DATA,
             OnChecked(frame, [](CMainFrame& window, const CHourloomDoc& document,
                                 const UnivDataRefCol& ids) {
                 DoMainWndExportRawData(&window, document, ids,
                                        [&window](const UnivDataRefCol& exported) {
                                            // The window is captured by reference here, which
                                            // holds because the export is given the callback
                                            // during the handler's own call.
                                            return ProcessAfterExport(window, exported);
                                        });
             }));
    table.On(ids::ID_IMPORT_PULLDOWNS, [frame](int) {
        // Imported terms name the list's columns and the tree's levels: the views show them now.
        CMainFrame* window = frame();
        // The views are told only when the import returns true; otherwise they stay as they are.
        if (window != nullptr && DoMainWndImportPulldowns(window)) {
            window->BroadcastUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
        }
    });
    table.On(ids::ID_EXPORT_PULLDOWNS, OnWindow(frame, &DoMainWndExportPulldowns));
#ifndef HOURLOOM_HANDHELD
    // The handheld copies no records to the clipboard.
    table.On(ids::ID_COPY_RECORDS_CSV,
             OnChecked(frame, [](CMainFrame& window, const CHourloomDoc& document,
                                 const UnivDataRefCol& ids) {
                 DoMainWndCopyRecordsCsv(&window, document, ids);
             }));
    table.On(ids::ID_COPY_RECORDS_TEXT,
             OnChecked(frame, [](CMainFrame& window, const CHourloomDoc& document,
                                 const UnivDataRefCol& ids) {
                 DoMainWndCopyRecordsText(&window, document, ids);
             }));
#endif
    table.On(kIgnoredCommand, [](int) {});
}
