/*
 * Fills combos and the picker's list from the running program's pulldown cache. Plain lists are
 * looked up by id, while dependent lists are one level of a tree, reached by walking down the
 * values chosen above it. RefillComboOnDropDown ties these together for a record dialog: it keeps
 * the typed text, refills from the tree or the list, and puts the text back.
 */
#include "entry/shared/pulldown_combo.h"

#include "core/config/app_config.h"
#include "core/document/app_object.h"
#include "core/pulldowns/pulldown_cache.h"
#include "core/values/resource_strings.h"
#include "core/widgets/text_input_dialog.h"
#include "resources/string_ids.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

namespace {

/// What a record dialog keeps of the typed text while it refills a combo.
constexpr int kMaxTypedChars = 255;

// A missing application, cache or list all come out as null, so callers need only one check.
const PulldownItemList* CachedList(int listId)
{
    HourloomAppObject* app = GetAppObject();
    PulldownInfoCache* cache = app ? app->GetPulldownCache() : nullptr;
    return cache ? cache->GetList(listId) : nullptr;
}

QStringList DisplayTexts(const PulldownItemList& items)
{
    QStringList texts;
    texts.reserve(items.size());
    for (const PulldownItemPtr& item : items) {
        texts.append(item->GetDisplayText());
    }
    return texts;
}

/// Appends the way a Windows combo box does: no entry becomes selected, the typed text stays,
/// and no change signal is sent. (A Qt combo that was empty would select its first new entry.)
void AppendQuietly(QComboBox* combo, const QStringList& texts)
{
    const QSignalBlocker quiet(combo);
    const int current = combo->currentIndex();
    const QString typed = combo->currentText();
    combo->addItems(texts);
    // Example: an empty combo with "Ab" typed has index -1; adding entries moves it to 0 and shows
    // the first entry's text. Going back to -1 clears the edit text, so "Ab" must be set after the
    // index.
    if (combo->currentIndex() != current) {
        combo->setCurrentIndex(current);
        if (combo->isEditable()) {
            combo->setEditText(typed);
        }
    }
}

/// Empties list and edit text, as a Windows combo's reset does, without a change signal.
void EmptyQuietly(QComboBox* combo)
{
    const QSignalBlocker quiet(combo);
    combo->clear();
}

void AppendRow(QTreeWidget* list, const QString& text)
{
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{text}));
}

} // namespace

bool FillPulldownCombo(QComboBox* combo, int listId)
{
    const PulldownItemList* items = CachedList(listId);
    if (!combo || !items) {
        return false;
    }
    AppendQuietly(combo, DisplayTexts(*items));
    return true;
}

int FillDependentCombo(QComboBox* combo, const CPRecordTree* tree, const QStringList& path)
{
    if (!combo) {
        return 0;
    }
    // Emptied before the tree and path are checked, so entries from an earlier path never remain
    // when the walk fails.
    EmptyQuietly(combo);
    if (!tree) {
        return 1;
    }
    const CCTreeNode* node = tree->GetRoot();
    // Each value goes one level down: for the path A, B the combo gets the children of B below A,
    // and for an empty path the top level. An empty value matches no child and ends the walk.
    for (const QString& value : path) {
        node = FindDependencyChild(node, value);
        if (!node) {
            return 1;
        }
    }
    QStringList texts;
    for (const CCTreeNode* child = CPRecordTree::GetHeadSibling(node->pFirstChild); child;
         child = child->pNext) {
        // A child without data still gets an entry, with an empty text, although
        // FindDependencyChild never matches it.
        texts.append(child->data ? child->data->GetDisplayText() : QString());
    }
    AppendQuietly(combo, texts);
    return 1;
}

const CCTreeNode* FindDependencyChild(const CCTreeNode* node, const QString& text)
{
    if (!node || text.isEmpty()) {
        return nullptr;
    }
    for (const CCTreeNode* child = CPRecordTree::GetHeadSibling(node->pFirstChild); child;
         child = child->pNext) {
        if (child->data && child->data->GetDisplayText() == text) {
            return child;
        }
    }
    return nullptr;
}

bool SelectComboText(QComboBox* combo, const QString& text)
{
    if (!combo || text.isEmpty()) {
        return true;
    }
    const QSignalBlocker quiet(combo);
    // MatchFixedString ignores case, so a typed "acme" selects an entry "ACME" and takes on its
    // spelling.
    const int found = combo->findText(text, Qt::MatchFixedString);
    if (found >= 0) {
        combo->setCurrentIndex(found);
    } else if (combo->isEditable()) {
        combo->setEditText(text);
    }
    return true;
}

void RefillComboOnDropDown(QComboBox* combo, int listId, int series, const QStringList& path)
{
    if (!combo) {
        return;
    }
    // Read before refilling, since emptying the combo clears the edit text as well.
    const QString typed = CutDialogText(combo->currentText(), kMaxTypedChars);
    const CHLMAppCfg* config = GetAppCfg();
    HourloomAppObject* app = GetAppObject();
    PulldownInfoCache* cache = app ? app->GetPulldownCache() : nullptr;
    // If any of these conditions fails, the combo gets the whole list instead of one level of the
    // tree.
    if (series != 0 && config && config->m_bUseDependencies && cache) {
        FillDependentCombo(combo, &cache->GetTree(series), path);
    } else {
        // FillPulldownCombo only appends, so the combo is emptied here; FillDependentCombo does
        // that itself.
        EmptyQuietly(combo);
        FillPulldownCombo(combo, listId);
    }
    // Without typed text this does nothing, and the refilled combo stays without a selection.
    SelectComboText(combo, typed);
}

bool IsPickerFlagCode(int code)
{
    constexpr int kFlagCodes[] = {35, 36, 56, 57, 64, 65, 66, 99};
    return std::find(std::begin(kFlagCodes), std::end(kFlagCodes), code) != std::end(kFlagCodes);
}

bool FillPickerList(QTreeWidget* list, int listIdOrFlagCode)
{
    if (!list) {
        return false;
    }
    // The flag codes come first: 99 is the exported flag here, never the term list 99.
    if (IsPickerFlagCode(listIdOrFlagCode)) {
        for (const int id : {ids::IDS_ANY, ids::IDS_PICKER_YES, ids::IDS_PICKER_NO}) {
            AppendRow(list, GetResString(id));
        }
        return true;
    }
    // The lookup comes before the first row is added, so a failure leaves the list as it was.
    const PulldownItemList* items = CachedList(listIdOrFlagCode);
    if (!items) {
        return false;
    }
    list->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{GetResString(ids::IDS_ANY)}));
    for (const QString& text : DisplayTexts(*items)) {
        AppendRow(list, text);
    }
    return true;
}
