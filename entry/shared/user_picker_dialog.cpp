/*
 * Offers the enabled user names from the database in a modal list and hands back the one picked.
 * The source manager has to be set before DoModal, which reads the names afresh on each run and
 * then starts the dialog. A click or Enter on the list leads to ActivateSelected, which stores the
 * name and closes with Ok.
 */
#include "entry/shared/user_picker_dialog.h"

#include "core/records/table_names.h"
#include "core/records/user_record.h"
#include "core/values/resource_strings.h"
#include "data_access/data_source_manager.h"
#include "entry/shared/pick_list.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "ui_user_picker_dialog.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

QStringList ReadPickableUserNames(CVOSrcMgr& manager)
{
    QStringList names;
    const QString sql = GetResString(ids::IDS_SELECT_FROM_23099) +
                        table_names::TableNameForKind(table_names::kUsers, QString());
    // A failed query gives an empty list, which the caller cannot tell from a table without
    // pickable users.
    if (manager.Query(sql, 0) != 1)
        return names;
    CURecord user;
    int got = 0;
    // Asks for one record at a time. The loop needs both a success code and a count of 1, so the
    // end of the records and a read error stop it alike, and the names gathered so far are still
    // returned.
    while (manager.GetQueryRecord(user, got, 1) == 1 && got == 1) {
        // A disabled account, or a name that cannot name tables, is never offered.
        if (user.IsEnabled() && table_names::IsValidTableNameSuffix(user.GetUserName()))
            names << user.GetUserName();
    }
    return names;
}

CUserPickerDlg::CUserPickerDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::UserPickerDialog>())
{
    m_ui->setupUi(this);
    SetCtlId(this, kDialogId);
    SetCtlId(m_ui->userList, kListId);
    SetCtlId(m_ui->buttons->button(QDialogButtonBox::Cancel), Cancel);
    setWindowTitle(GetResString(ids::IDS_SWITCH_USER));
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, [this] {
        m_strResult.clear();
        done(Cancel);
    });

    QTreeWidget* list = m_ui->userList;
    list->setHeaderLabels({GetResString(ids::IDS_USERNAME)});
    SetUpPickList(list, true);
    connect(list, &QTreeWidget::itemClicked, this, [this] { ActivateSelected(); });
    list->installEventFilter(this);
}

CUserPickerDlg::~CUserPickerDlg() = default;

int CUserPickerDlg::DoModal()
{
    FillList();
    // The layout is settled before the viewport is measured. The column is 10 pixels narrower,
    // with 0 as the floor: a viewport of 6 pixels gives 0, not -4.
    layout()->activate();
    QTreeWidget* list = m_ui->userList;
    list->setColumnWidth(0, std::max(0, list->viewport()->width() - 10));
    list->setFocus();
    return exec() == Ok ? Ok : Cancel;
}

void CUserPickerDlg::FillList()
{
    QTreeWidget* list = m_ui->userList;
    list->clear();
    // Without a source manager the dialog still opens, with an empty list that leaves nothing to
    // pick.
    if (!m_pSrcMgr)
        return;
    for (const QString& name : ReadPickableUserNames(*m_pSrcMgr))
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
}

void CUserPickerDlg::ActivateSelected()
{
    const QList<QTreeWidgetItem*> selected = m_ui->userList->selectedItems();
    // Both a click and Enter arrive here, so the selection is what counts, not the row that raised
    // the event; with none or several selected the dialog stays open.
    if (selected.size() != 1)
        return;
    m_strResult = selected.first()->text(0);
    done(Ok);
}

bool CUserPickerDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->userList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_ui->userList->currentItem()) {
            ActivateSelected();
            // Reports the key as handled, so that Enter does not also reach the dialog's own key
            // handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_user_picker_dialog.cpp"
