/*
 * Runs a modal list from which one click or Enter takes a single text. The constructor uses the
 * handheld template if it can be built and the designed form otherwise, and m_list points at the
 * list of whichever was used, so filling and choosing share one path. DoModal refills the list
 * from the members on each run, so the caller sets the title and entries, or the field and list
 * ids, before calling it. A pick goes through ChooseSelected, which stores the text and ends the
 * loop that exec started.
 */
#include "entry/shared/pulldown_picker_dialog.h"

#include "core/document/app_object.h"
#include "core/pulldowns/terminology_map.h"
#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "core/widgets/text_input_dialog.h"
#include "core/widgets/window_helpers.h"
#include "entry/shared/pick_list.h"
#include "entry/shared/pulldown_combo.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_pulldown_picker_dialog.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

/// The user's term of a field, or nothing without a pulldown cache.
bool LookupFieldTerm(int fieldId, QString& term)
{
    // All three objects must exist before the term is read. On false, `term` is left untouched, so
    // the caller has to test the return value before using it.
    HourloomAppObject* app = GetAppObject();
    if (!app || !app->GetPulldownCache() || !app->GetTerminologyMap()) {
        return false;
    }
    term = app->GetTerminologyMap()->GetTermText(fieldId);
    return true;
}

} // namespace

PulldownPickerDlg::PulldownPickerDlg(QWidget* parent, int mode)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::PulldownPickerDlg>())
    , m_nMode(mode)
{
    if (QWidget* form = BuildHandheldDialog(kDeviceDialogId, this)) {
        // Its "cancel" button and closing end the dialog as Cancel does.
        m_device = true;
        m_list = FindCtl<QTreeWidget>(form, kDeviceListId);
    } else {
        m_ui->setupUi(this);
        SetCtlId(this, kDialogId);
        SetCtlId(m_ui->pickList, kListId);
        SetCtlId(m_ui->buttons->button(QDialogButtonBox::Cancel), Cancel);
        setWindowTitle(GetResString(ids::IDS_ITEM_PICKER));
        connect(m_ui->buttons, &QDialogButtonBox::rejected, this, [this] { done(Cancel); });
        m_list = m_ui->pickList;
    }

    SetUpPickList(m_list, true, !m_device);
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { ChooseSelected(); });
    if (!m_device)
        m_list->installEventFilter(this);
}

PulldownPickerDlg::~PulldownPickerDlg() = default;

QTreeWidget* PulldownPickerDlg::List() const
{
    return m_list;
}

int PulldownPickerDlg::DoModal()
{
    InitDialog();
    // Escape ends a QDialog with 0, not 2, so each code other than Ok is folded into Cancel and
    // callers see just 1 or 2.
    return exec() == Ok ? Ok : Cancel;
}

void PulldownPickerDlg::SetHeading(const QString& heading, bool titleTheDialog)
{
    QTreeWidget* list = m_list;
    list->setHeaderLabels({heading});
    if (titleTheDialog) {
        setWindowTitle(heading + GetResString(ids::IDS_PICKER_TITLE_SUFFIX));
    }
    // The layout is settled first so that the viewport width is current. The column gets 20 pixels
    // less than that but no negative width: a viewport of 12 pixels gives 0, not -8.
    layout()->activate();
    list->setColumnWidth(0, std::max(0, list->viewport()->width() - 20));
}

void PulldownPickerDlg::InitDialog()
{
    QTreeWidget* list = m_list;
    list->clear();
    if (m_nMode != PulldownMode) {
        SetHeading(m_strTitle, true);
        for (const QString& entry : m_strList) {
            list->addTopLevelItem(new QTreeWidgetItem(QStringList{entry}));
        }
    } else {
        QString term;
        if (LookupFieldTerm(m_nFieldId, term)) {
            SetHeading(term, true);
        } else {
            SetHeading(GetResString(ids::IDS_PICKER_COLUMN_ITEM), false);
        }
        FillPickerList(list, m_nListId);
    }

    const QList<QPixmap> images = CreateImageListFromBitmap(
        m_device ? kDeviceImagesBitmapId : kImagesBitmapId, 16, 16, 2, QColor(0, 255, 0));
    // Image 0 goes with pulldown values and image 1 with the caller's names. When the bitmap
    // yields too few images, the rows stay without an icon.
    const int image = m_nMode != PulldownMode ? 1 : 0;
    if (image < images.size()) {
        const QIcon icon(images.at(image));
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            list->topLevelItem(row)->setIcon(0, icon);
        }
    }
    // The keyboard starts on the first entry, so arrows and Enter work at once.
    if (list->topLevelItemCount() > 0) {
        list->setCurrentItem(list->topLevelItem(0));
    }
    list->setFocus();
}

void PulldownPickerDlg::ChooseSelected()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.size() != 1) {
        return;
    }
    m_strResult = CutDialogText(selected.first()->text(0), kMaxResultChars);
    done(Ok);
}

bool PulldownPickerDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses reach the list only while it has the keyboard focus.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key and the keypad's as different keys, so both are tested.
        // The press is consumed even if ChooseSelected finds no single selection, which keeps it
        // from reaching the dialog's own Enter handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentItem()) {
            ChooseSelected();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_pulldown_picker_dialog.cpp"
