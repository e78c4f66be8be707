/*
 * Carries the add, rename, delete and empty actions of one list page to the pulldown cache and
 * then brings the page's rows back in step with it. Each handler takes its input from the view,
 * checks it, calls the cache and shows the outcome by refilling the list or changing the rows
 * directly. The page object keeps no values of its own, only the view and the list id, and a value
 * is named to the cache by its text. Renaming in stored records is a separate step that follows
 * the rename in the list.
 */
#include "entry/pulldowns/pulldown_list_edit_page.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "entry/pulldowns/pulldown_list_titles.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

namespace {

// Null when there is no application object, so each caller tests the result before using it.
PulldownInfoCache* Cache()
{
    HourloomAppObject* app = GetAppObject();
    return app ? app->GetPulldownCache() : nullptr;
}

void ShowInvalidSelection(QWidget* owner, quint32 textId)
{
    AppMessageBox(owner, GetResString(textId), GetResString(ids::IDS_INVALID_SELECTION),
                  MB_ICONINFORMATION);
}

// The second button, No, is the default, so pressing Enter by reflex deletes nothing. Any answer
// but Yes counts as a refusal.
bool AskDeletion(QWidget* owner, const QString& text)
{
    return AppMessageBox(owner, text, GetResString(ids::IDS_DATA_ENTRY_AUTOMATION),
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

} // namespace

QVector<pulldown_content::Page> pulldown_content::Pages()
{
    // The handheld titles its pages with the user's handheld terms.
    const bool deviceTerms = GetBuildVariant() == BuildVariant::Handheld;
    QVector<Page> pages;
    // This order is the order of the pages. An id that `PulldownListTitle` does not know would
    // give a page with an empty title.
    for (const int listId : {16, 17, 32, 33, 34, 68, 69, 70, 71, 72, 73}) {
        pages.append({listId, PulldownListTitle(listId, deviceTerms)});
    }
    return pages;
}

void OfferRenameInRecords(QWidget* owner, int listId, const QString& oldText,
                          const QString& newText)
{
    PulldownInfoCache* cache = Cache();
    // Lists that are not linked end here without a question, so callers can pass any list id.
    if (!cache || !PulldownInfoCache::IsLinkedListId(listId)) {
        return;
    }
    if (AppMessageBox(owner, GetResString(ids::IDS_RETROACTIVELY_UPDATE_ALL_RECORDS),
                      GetResString(ids::IDS_EDIT_ITEM), MB_YESNO | MB_ICONINFORMATION) != IDYES) {
        return;
    }
    int count = 0;
    // The closing message with the count appears only after the cache reports success.
    if (!cache->PropagateRename(listId, oldText, newText, count)) {
        return;
    }
    AppMessageBox(owner,
                  FormatText(GetResString(ids::IDS_UPDATE_COMPLETE_RECORDS_AFFECTED), {count}),
                  GetResString(ids::IDS_EDIT_ITEMS), MB_ICONINFORMATION);
}

PulldownListEditPage::PulldownListEditPage(PulldownListPageView& view, int listId)
    : m_view(view)
    , m_listId(listId)
{
}

bool PulldownListEditPage::FillList()
{
    const PulldownInfoCache* cache = Cache();
    const PulldownItemList* list = cache ? cache->GetList(m_listId) : nullptr;
    if (!list) {
        // The rows are emptied before the message opens, so no outdated values stand behind it.
        m_view.SetValues({});
        AppMessageBox(m_view.Window(),
                      FormatText(GetResString(ids::IDS_CACHE_OPERATION_FAILED_LIST), {m_listId}),
                      GetResString(ids::IDS_HOURLOOM_ERROR_25370), MB_ICONEXCLAMATION);
        return false;
    }
    QStringList values;
    values.reserve(list->size());
    for (const PulldownItemPtr& item : *list) {
        values.append(item->GetDisplayText());
    }
    m_view.SetValues(values);
    return true;
}

void PulldownListEditPage::OnNewValueChanged()
{
    // While the edit holds text, Enter adds the value instead of closing the sheet with OK.
    m_view.SetAddIsDefault(!m_view.NewValueText().isEmpty());
}

void PulldownListEditPage::OnAdd()
{
    // Cutting comes before the checks, so the duplicate test and the add see the same text: an
    // entry of 300 characters is tested and added as its first 255.
    const QString text = m_view.NewValueText().left(pulldown_content::kMaxValueChars);
    if (text.isEmpty()) {
        ShowInvalidSelection(m_view.Window(), ids::IDS_PLEASE_ENTER_THE_NEW_RECORD_NAME);
        return;
    }
    PulldownInfoCache* cache = Cache();
    if (!cache || cache->CheckValueInList(m_listId, text) == PulldownInfoCache::ValueNotNew) {
        return;
    }
    // Refilling from the cache, rather than appending a row, shows the new value in the place the
    // cache gave it.
    if (cache->AddItem(text, m_listId, false)) {
        FillList();
    }
    m_view.SetNewValueText(QString());
}

void PulldownListEditPage::OnEdit()
{
    const int row = m_view.SelectedRow();
    if (row < 0) {
        ShowInvalidSelection(m_view.Window(), ids::IDS_PLEASE_CHOOSE_A_RECORD_TO_EDIT);
        return;
    }
    // The old text is the key for both the rename in the list and the later rename in the records.
    const QString oldText = m_view.RowText(row);
    QString newText;
    if (!m_view.AskText(oldText, newText) || newText.isEmpty() || newText == oldText) {
        return;
    }
    PulldownInfoCache* cache = Cache();
    if (!cache) {
        return;
    }
    // Renaming onto a value the list holds already leaves the list alone; the records of the
    // two values can still be merged below.
    if (cache->CheckValueInList(m_listId, newText) != PulldownInfoCache::ValueNotNew &&
        !cache->UpdateItem(oldText, newText, m_listId)) {
        AppMessageBox(m_view.Window(), GetResString(ids::IDS_PULLDOWN_ITEM_UPDATE_ERROR),
                      GetResString(ids::IDS_HLM_ERROR), MB_ICONEXCLAMATION);
        return;
    }
    // Also reached when the new text was in the list already. Renaming "A" to an existing "B"
    // skips `UpdateItem`, so both stay in the list, and the user is still asked whether records
    // holding "A" should change to "B".
    FillList();
    OfferRenameInRecords(m_view.Window(), m_listId, oldText, newText);
}

void PulldownListEditPage::OnDelete()
{
    const int row = m_view.SelectedRow();
    if (row < 0) {
        ShowInvalidSelection(m_view.Window(), ids::IDS_PLEASE_CHOOSE_A_RECORD_FROM_THE_LIST);
        return;
    }
    // Read before the row goes, because the cache call further down needs the text.
    const QString text = m_view.RowText(row);
    PulldownInfoCache* cache = Cache();
    if (text.isEmpty() || !cache) {
        return;
    }
    const CHLMAppCfg* config = GetAppCfg();
    // The question depends on a user setting; without a configuration the delete goes ahead
    // unasked.
    if (config && config->m_bConfirmDeletePulldownItem &&
        !AskDeletion(m_view.Window(),
                     FormatText(GetResString(ids::IDS_DELETE_FROM_THE_PULLDOWN_LIST), {text}))) {
        return;
    }
    m_view.RemoveRow(row);
    // A refused delete leaves the value in the cache: show it again rather than lose it.
    if (!cache->DeletePulldownItem(text, m_listId)) {
        FillList();
    }
}

void PulldownListEditPage::OnDeleteAll()
{
    // Emptying the whole list is confirmed every time, whatever the setting that governs single
    // deletes.
    if (!AskDeletion(m_view.Window(),
                     GetResString(ids::IDS_DELETE_ALL_ITEMS_FROM_THE_PULLDOWN_LIST))) {
        return;
    }
    PulldownInfoCache* cache = Cache();
    if (cache && cache->DeleteList(m_listId)) {
        m_view.SetValues({});
    } else {
        // A missing cache or a refused delete ends here, and the rows again show what the cache
        // holds.
        FillList();
    }
}
