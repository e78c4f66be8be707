/*
 * Lets the user move toolbar buttons between a hidden and a shown list and reorder the shown ones.
 * The work happens on a copy of the caller's set: each button click changes that copy, then both
 * lists are rebuilt from it and a row is selected again. The widgets hold no state of their own
 * beyond the current row, so list rows must stay in step with the set's order. The caller's set is
 * written only when the dialog is accepted.
 */
#include "shell/options/button_options_dialog.h"

#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int kDialogId = 274;
constexpr int kHiddenList = 1006;
constexpr int kVisibleList = 1048;
constexpr int kShowButton = 1046;
constexpr int kHideButton = 1004;
constexpr int kUpButton = 1007;
constexpr int kDownButton = 1047;

/// The two lists of the dialog, filled from the set being edited.
class ButtonLists {
public:
    // Keeps references only, so the widgets and both lookups must outlive this object.
    ButtonLists(QTreeWidget& hidden, QTreeWidget& visible, const ButtonImageLookup& images,
                const ButtonTextLookup& texts)
        : m_hidden(hidden)
        , m_visible(visible)
        , m_images(images)
        , m_texts(texts)
    {
        for (QTreeWidget* list : {&m_hidden, &m_visible}) {
            list->setHeaderLabels({GetResString(ids::IDS_NO)});
            list->setIconSize(QSize(16, 16));
        }
    }

    /// Refills both lists and selects row `visibleRow` of the shown list, or row `hiddenRow` of
    /// the hidden list (-1 for neither).
    void Fill(const ToolbarButtonSet& set, int hiddenRow, int visibleRow)
    {
        // Clearing deletes the old items and loses the current row, so callers must read the row
        // before calling Fill.
        m_hidden.clear();
        m_visible.clear();
        // The separator row that is always offered.
        Append(m_hidden, ToolbarButtonInfo{});
        // The separator row above shifts these by one: hidden button 0 sits in list row 1.
        for (const ToolbarButtonInfo& button : set.Hidden())
            Append(m_hidden, button);
        for (const ToolbarButtonInfo& button : set.Visible())
            Append(m_visible, button);
        Select(m_hidden, hiddenRow);
        Select(m_visible, visibleRow);
    }

private:
    void Append(QTreeWidget& list, const ToolbarButtonInfo& button)
    {
        // Passing the list as parent appends the row and gives the list ownership of it.
        auto* row = new QTreeWidgetItem(&list);
        if (button.IsSeparator()) {
            row->setText(0, GetResString(ids::IDS_FMT_23031));
            return;
        }
        // An empty text lookup falls back to the command number; an empty image lookup leaves the
        // row without an icon.
        row->setText(0, m_texts ? m_texts(button.commandId) : QString::number(button.commandId));
        if (m_images)
            row->setIcon(0, m_images(button.image));
    }

    static void Select(QTreeWidget& list, int row)
    {
        if (row < 0 || row >= list.topLevelItemCount())
            return;
        QTreeWidgetItem* item = list.topLevelItem(row);
        list.setCurrentItem(item);
        list.scrollToItem(item);
    }

    QTreeWidget& m_hidden;
    QTreeWidget& m_visible;
    const ButtonImageLookup& m_images;
    const ButtonTextLookup& m_texts;
};

int CurrentRow(QTreeWidget& list)
{
    QTreeWidgetItem* item = list.currentItem();
    return item ? list.indexOfTopLevelItem(item) : -1;
}

} // namespace

// Returns 1 when accepted, and 0 on cancel or when the template or either list can't be found.
int RunButtonOptionsDialog(ToolbarButtonSet& set, const ButtonImageLookup& images,
                           const ButtonTextLookup& texts, QWidget* parent)
{
    const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(kDialogId, parent);
    if (!dialog)
        return 0;
    QWidget* client = dialog->Client();
    auto* hidden = FindCtl<QTreeWidget>(client, kHiddenList);
    auto* visible = FindCtl<QTreeWidget>(client, kVisibleList);
    if (!hidden || !visible)
        return 0;
    ToolbarButtonSet edited = set;
    ButtonLists lists(*hidden, *visible, images, texts);
    lists.Fill(edited, -1, -1);
    const auto connectButton = [&](int id, auto action) {
        // A missing button is skipped, and the rest of the dialog still works.
        if (auto* button = FindCtl<QPushButton>(client, id))
            QObject::connect(button, &QPushButton::clicked, dialog.get(), action);
    };
    connectButton(kShowButton, [&] {
        // Passes the raw list row, which still counts the separator at row 0.
        if (edited.ShowHidden(CurrentRow(*hidden)))
            lists.Fill(edited, -1, static_cast<int>(edited.Visible().size()) - 1);
    });
    connectButton(kHideButton, [&] {
        const int row = CurrentRow(*visible);
        // Read before HideVisible changes the set; the range check also covers -1, when no row is
        // current.
        const bool separator =
            row >= 0 && row < edited.Visible().size() && edited.Visible()[row].IsSeparator();
        if (edited.HideVisible(row))
            lists.Fill(edited, separator ? -1 : static_cast<int>(edited.Hidden().size()), -1);
    });
    connectButton(kUpButton, [&] {
        const int row = CurrentRow(*visible);
        if (edited.MoveUp(row))
            lists.Fill(edited, -1, row - 1);
    });
    connectButton(kDownButton, [&] {
        const int row = CurrentRow(*visible);
        if (edited.MoveDown(row))
            lists.Fill(edited, -1, row + 1);
    });
    if (dialog->exec() != QDialog::Accepted)
        return 0;
    set = edited;
    return 1;
}
