/*
 * Runs the list imports: a dialog supplies the elements or names, the list import functions pick
 * out what is to be taken, and AddNames puts it into the pulldown cache. The two QuickBooks
 * imports share one path and differ in their kind and in the message for a missing header.
 */
#include "exchange/accounting/accounting_imports.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "exchange/accounting/accounting_list_import.h"
#include "exchange/accounting/list_import_dialogs.h"
#include "resources/string_ids.h"

namespace {

// Without an application object or a pulldown cache the names are dropped without a message.
void AddNames(const QList<PulldownName>& names)
{
    HourloomAppObject* app = GetAppObject();
    if (PulldownInfoCache* cache = app ? app->GetPulldownCache() : nullptr)
        AddNewPulldownNames(names, *cache);
}

void ImportQuickBooksLists(QWidget* owner, QuickBooksListKind kind, int missingHeaderTextId)
{
    QuickBooksListImportDlg dialog(owner);
    if (dialog.DoModal() == QuickBooksListImportDlg::Cancel)
        return;
    // A file without its header is not the list it claims to be: nothing of it is taken.
    const CQuickBooksObject* header = FindQuickBooksHeader(kind, dialog.Elements);
    if (!header) {
        AppMessageBox(owner, GetResString(static_cast<quint32>(missingHeaderTextId)),
                      GetResString(ids::IDS_QB_IMPORT_CAPTION), MB_ICONEXCLAMATION);
        return;
    }
    // The header points into dialog.Elements, so it is valid only while the dialog exists and its
    // list is unchanged. Without a configuration the header values are skipped, but the names are
    // still added.
    if (CHLMAppCfg* config = GetAppCfg())
        StoreQuickBooksHeader(kind, *header, *config);
    AddNames(QuickBooksListNames(kind, dialog.Elements));
}

} // namespace

void DoMainWndImportQuickBooksTimerLists(QWidget* owner)
{
    ImportQuickBooksLists(owner, QuickBooksListKind::Timer, ids::IDS_QB_NO_TIMER_HEADER);
}

void DoMainWndImportQuickBooksLists(QWidget* owner)
{
    ImportQuickBooksLists(owner, QuickBooksListKind::Accounts, ids::IDS_QB_NO_LIST_HEADER);
}

void DoMainWndImportTimeslipsList(QWidget* owner, int listId)
{
    TimeslipsListImportDlg dialog(owner);
    // An accepted dialog without names ends here too, just like a cancel.
    if (dialog.DoModal() == TimeslipsListImportDlg::Cancel || dialog.Names.isEmpty())
        return;
    AddNames(TimeslipsListNames(dialog.Names, listId));
}
