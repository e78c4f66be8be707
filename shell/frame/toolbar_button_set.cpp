/*
 * Keeps a toolbar's buttons in two lists, shown and hidden, and moves buttons between them. Attach
 * fills the shown list and must come before Restore, which can only arrange buttons the set
 * already holds. The editing calls change the lists alone; the bar sees the result when Apply
 * hands it the shown list, and the profile when Save writes the ids.
 */
#include "shell/frame/toolbar_button_set.h"

#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"
#include "shell/frame/wrap_fixed_toolbar.h"

#include <algorithm>
#include <utility>

namespace {

ToolbarButtonInfo Separator()
{
    return {};
}

} // namespace

void ToolbarButtonSet::Attach(const ToolbarButtons& buttons, CWrapFixedToolBar* toolbar)
{
    m_visible = buttons;
    m_hidden.clear();
    m_toolbar = toolbar;
}

QString ToolbarButtonSet::EntryName(const QString& name, int position)
{
    // "%s %d"
    return FormatText(GetResString(ids::IDS_FMT_23006), {name, position});
}

// A missing entry reads as kEnd through the default value, so a name never saved gives an empty
// list, which Restore treats as nothing stored.
QList<int> ToolbarButtonSet::ReadStoredIds(const QString& section, const QString& name)
{
    QList<int> ids;
    for (int position = 0; position < kMaxStoredButtons; ++position) {
        const int id = ProfileInt(section, EntryName(name, position), kEnd);
        if (id == kEnd)
            break;
        ids.append(id);
    }
    return ids;
}

QList<int> ToolbarButtonSet::StoredIds() const
{
    QList<int> ids;
    for (const ToolbarButtonInfo& button : m_visible)
        ids.append(button.commandId);
    ids.append(kEnd);
    return ids;
}

bool ToolbarButtonSet::Save(const QString& section, const QString& name) const
{
    const QList<int> ids = StoredIds();
    bool written = true;
    // The write stands before `&& written` so that one refused entry does not keep the later ones
    // from being written. Entries left from a longer list do no harm, since reading stops at the
    // -1.
    for (int position = 0; position < ids.size(); ++position)
        written = WriteProfileInt(section, EntryName(name, position), ids[position]) && written;
    return written;
}

// With buttons 5, separator, 7 shown, none hidden and stored ids 7, 0, 9, the result shows 7 and a
// separator and hides 5; 9 matches nothing and is skipped.
bool ToolbarButtonSet::Restore(const QList<int>& storedIds, const QList<int>& defaultHidden)
{
    if (!storedIds.isEmpty()) {
        // Every button hidden, in the order shown; separators are made anew where stored.
        for (const ToolbarButtonInfo& button : std::as_const(m_visible)) {
            if (!button.IsSeparator())
                m_hidden.append(button);
        }
        m_visible.clear();
        for (const int id : storedIds) {
            if (id == 0) {
                m_visible.append(Separator());
                continue;
            }
            // A button leaves m_hidden once it is placed, so a repeated id finds nothing the
            // second time and is shown once.
            const auto it =
                std::find_if(m_hidden.begin(), m_hidden.end(),
                             [id](const ToolbarButtonInfo& b) { return b.commandId == id; });
            if (it == m_hidden.end())
                continue;
            m_visible.append(*it);
            m_hidden.erase(it);
        }
        return true;
    }
    if (defaultHidden.isEmpty())
        return false;
    // Running backwards keeps the indexes still to visit valid after a removal; stopping at 1
    // spares the first button.
    for (qsizetype i = m_visible.size() - 1; i >= 1; --i) {
        const int id = m_visible[i].commandId;
        if (id != 0 && defaultHidden.contains(id)) {
            m_hidden.append(m_visible[i]);
            m_visible.removeAt(i);
        }
    }
    // Hiding can leave separators side by side: 5, 0, 7, 0, 8 without 7 becomes 5, 0, 0, 8, and
    // this pass makes it 5, 0, 8.
    for (qsizetype i = m_visible.size() - 1; i >= 1; --i) {
        if (m_visible[i].IsSeparator() && m_visible[i - 1].IsSeparator())
            m_visible.removeAt(i);
    }
    return true;
}

bool ToolbarButtonSet::ShowHidden(int hiddenRow)
{
    if (hiddenRow == 0) {
        m_visible.append(Separator());
        return true;
    }
    if (hiddenRow < 1 || hiddenRow > m_hidden.size())
        return false;
    m_visible.append(m_hidden.takeAt(hiddenRow - 1));
    return true;
}

bool ToolbarButtonSet::HideVisible(int index)
{
    if (index < 0 || index >= m_visible.size())
        return false;
    const ToolbarButtonInfo button = m_visible.takeAt(index);
    if (!button.IsSeparator())
        m_hidden.append(button);
    return true;
}

bool ToolbarButtonSet::MoveUp(int index)
{
    if (index < 1 || index >= m_visible.size())
        return false;
    m_visible.swapItemsAt(index - 1, index);
    return true;
}

bool ToolbarButtonSet::MoveDown(int index)
{
    if (index < 0 || index + 1 >= m_visible.size())
        return false;
    m_visible.swapItemsAt(index, index + 1);
    return true;
}

bool ToolbarButtonSet::Apply() const
{
    if (!m_toolbar)
        return false;
    m_toolbar->SetButtons(m_visible);
    return true;
}
