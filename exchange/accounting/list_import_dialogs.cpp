/*
 * Lets the user pick, load and look over a list file before the import takes it. Both dialogs work
 * alike: Browse only fills in the file name, LoadList reads the file into the public lists and
 * shows them as rows, and OnOk accepts once there are rows. The caller runs DoModal and, after Ok,
 * takes the result from Definitions and Elements or from Names. The rows in the view are what
 * counts as a loaded list, so each load empties the view first and fills it only after the read
 * succeeded.
 */
#include "exchange/accounting/list_import_dialogs.h"

#include "core/config/app_config.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "entry/shared/pick_list.h"
#include "exchange/accounting/accounting_list_import.h"
#include "exchange/accounting/timeslips_list_reader.h"
#include "exchange/csv/exchange_file_prompts.h"
#include "platform/control_id.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include "ui_quickbooks_list_import_dialog.h"
#include "ui_timeslips_list_import_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

/// The common set-up of both dialogs: columns of the given widths, the buttons' ids and the
/// list file prompt behind Browse.
template <class Dialog, class Form>
void SetUpListDialog(Dialog* dialog, Form& ui, const QList<std::pair<int, int>>& columns)
{
    // The form must be set up first, since everything below reaches into its widgets.
    ui.setupUi(dialog);
    QStringList captions;
    for (const auto& [textId, width] : columns)
        captions.append(GetResString(static_cast<quint32>(textId)));
    ui.listView->setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i)
        ui.listView->setColumnWidth(i, columns[i].second);
    ShowGridLines(ui.listView);
    SetCtlId(ui.buttons->button(QDialogButtonBox::Ok), Dialog::Ok);
    SetCtlId(ui.buttons->button(QDialogButtonBox::Cancel), Dialog::Cancel);
    // Only Cancel is connected here. Each dialog connects OK to its own OnOk, which is private to
    // it and may refuse.
    QObject::connect(ui.buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

void BrowseListFile(QWidget* dialog, QLineEdit* edit)
{
    // The prompt starts from an empty name, and the edit keeps its text unless a file was chosen.
    QString name;
    if (PromptOpenFileName(dialog, name) > 0)
        edit->setText(name);
}

void ShowLoadFailure(QWidget* owner, int textId, int captionId, const QString& status)
{
    AppMessageBox(owner, FormatText(GetResString(static_cast<quint32>(textId)), {status}),
                  GetResString(static_cast<quint32>(captionId)), MB_ICONINFORMATION);
}

} // namespace

QuickBooksListImportDlg::QuickBooksListImportDlg(QWidget* owner)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::QuickBooksListImportDlg>())
{
    SetUpListDialog(this, *m_ui,
                    {{ids::IDS_QB_LIST_COLUMN_ITEM_TYPE, 100},
                     {ids::IDS_QB_LIST_COLUMN_PROPERTY, 150},
                     {ids::IDS_QB_LIST_COLUMN_VALUE, 180}});
    setWindowTitle(GetResString(ids::IDS_QB_IMPORT_CAPTION));
    // Without a configuration the box starts unchecked, and LoadList then drops hidden entries as
    // well.
    const CHLMAppCfg* config = GetAppCfg();
    m_ui->keepHidden->setChecked(config && config->m_bQBListImportOption);
    // The choice goes into the configuration at the click, so Cancel does not take it back. The
    // handler listens to clicked, which setChecked does not emit, and asks for the configuration
    // anew each time because the pointer may be null.
    connect(m_ui->keepHidden, &QCheckBox::clicked, this, [](bool checked) {
        if (CHLMAppCfg* current = GetAppCfg())
            current->m_bQBListImportOption = checked;
    });
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QuickBooksListImportDlg::OnOk);
    connect(m_ui->browseButton, &QPushButton::clicked, this, &QuickBooksListImportDlg::OnBrowse);
    connect(m_ui->loadButton, &QPushButton::clicked, this, &QuickBooksListImportDlg::LoadList);
}

// The destructors stand in this file because the unique_ptr members need the complete form types
// from the ui headers.
QuickBooksListImportDlg::~QuickBooksListImportDlg() = default;

int QuickBooksListImportDlg::DoModal()
{
    return exec() == QDialog::Accepted ? Ok : Cancel;
}

void QuickBooksListImportDlg::LoadList()
{
    const QString name = m_ui->fileEdit->text();
    // Without a name nothing is cleared, so a list loaded before stays and can still be accepted.
    if (name.isEmpty())
        return;
    // The reader appends to the lists it is given, so a second load without this clearing would
    // hold both files.
    m_ui->listView->clear();
    Definitions.clear();
    Elements.clear();
    QString status;
    // The hidden option is read at load time: changing the box afterwards has no effect on the
    // rows until the file is loaded again.
    const CHLMAppCfg* config = GetAppCfg();
    if (!QuickBooksEngine().ReadListFile(name, Definitions, Elements, status,
                                         config && config->m_bQBListImportOption)) {
        // Nothing of a file that failed is shown or taken.
        Definitions.clear();
        Elements.clear();
        ShowLoadFailure(this, ids::IDS_QB_LIST_LOAD_FAILED, ids::IDS_QB_IMPORT_CAPTION, status);
        return;
    }
    // The tree takes ownership of each item, and the next clear deletes them.
    for (const QStringList& row : QuickBooksListRows(Elements))
        m_ui->listView->addTopLevelItem(new QTreeWidgetItem(row));
}

void QuickBooksListImportDlg::OnOk()
{
    // A file that was read without fault but gave no elements, for example because all were
    // hidden, shows no rows and cannot be accepted.
    if (m_ui->listView->topLevelItemCount() > 0)
        accept();
}

void QuickBooksListImportDlg::OnBrowse()
{
    BrowseListFile(this, m_ui->fileEdit);
}

TimeslipsListImportDlg::TimeslipsListImportDlg(QWidget* owner)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TimeslipsListImportDlg>())
{
    SetUpListDialog(this, *m_ui, {{ids::IDS_TS_LIST_COLUMN_ITEM_NAME, 400}});
    setWindowTitle(GetResString(ids::IDS_TS_IMPORT_CAPTION));
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &TimeslipsListImportDlg::OnOk);
    connect(m_ui->browseButton, &QPushButton::clicked, this, &TimeslipsListImportDlg::OnBrowse);
    connect(m_ui->loadButton, &QPushButton::clicked, this, &TimeslipsListImportDlg::LoadList);
}

TimeslipsListImportDlg::~TimeslipsListImportDlg() = default;

int TimeslipsListImportDlg::DoModal()
{
    return exec() == QDialog::Accepted ? Ok : Cancel;
}

void TimeslipsListImportDlg::LoadList()
{
    const QString name = m_ui->fileEdit->text();
    if (name.isEmpty())
        return;
    m_ui->listView->clear();
    Names.clear();
    QString status;
    if (!TimeslipsListReader().ReadListFile(name, Names, status)) {
        // The view was emptied above and gets no rows on this path, so OnOk refuses until a load
        // succeeds.
        ShowLoadFailure(this, ids::IDS_TS_LIST_LOAD_FAILED, ids::IDS_TS_IMPORT_CAPTION, status);
        return;
    }
    for (const QString& itemName : Names)
        m_ui->listView->addTopLevelItem(new QTreeWidgetItem(QStringList{itemName}));
}

void TimeslipsListImportDlg::OnOk()
{
    if (m_ui->listView->topLevelItemCount() > 0)
        accept();
}

void TimeslipsListImportDlg::OnBrowse()
{
    BrowseListFile(this, m_ui->fileEdit);
}

#include "moc_list_import_dialogs.cpp"
