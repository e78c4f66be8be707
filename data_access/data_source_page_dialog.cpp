/*
 * Shows the data-source pages and hands what the user does to DbConfigurationDlg, which holds the
 * rules. AccessPageBinding drives the controls of an Access page that some other dialog has laid
 * out, while DataSourcePageDialog is one form with the fields of several pages, cut down to those
 * its page uses. In that form, rules and fields meet through a control number kept in a dynamic
 * property, by which a field is filled, read and focused. Its OK passes two checks before the
 * dialog ends, and the end code tells the caller whether OK, Cancel or Back was pressed.
 */
#include "data_access/data_source_page_dialog.h"

#include "data_access/data_source_services.h"
#include "data_access/rowmill_app.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"
#include "ui_data_source_page_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace data_source_controls;

namespace {

/// The child of `dialog` that carries control id `id`, or null.
template <typename T = QWidget>
T* pageControl(const QWidget* dialog, int id)
{
    // The search covers nested children too. A widget without the property reads as 0, so 0 cannot
    // serve as a control number, and a number carried by a widget of another class than T gives
    // null.
    const QList<T*> children = dialog->findChildren<T*>();
    for (T* child : children) {
        if (child->property(kCtlIdName).toInt() == id) {
            return child;
        }
    }
    return nullptr;
}

void setBold(QWidget* control)
{
    QFont font = control->font();
    font.setWeight(QFont::Bold);
    control->setFont(font);
}

} // namespace

void ShowPagePrompt(const DbConfigurationDlg& logic, const DbConfigurationDlg::PagePrompt& prompt,
                    QDialog* dialog)
{
    VOMessage message;
    message.text = RowmillString(prompt.textId);
    message.caption = RowmillString(prompt.captionId);
    message.type = VOMessage::kIconInformation;
    // With an owner set, the default sink places the box over this page instead of over the main
    // window.
    message.owner = dialog;
    logic.Messages().Show(message);
}

// The widget pointers are copied and stay the dialog's. The connections end with the dialog, not
// with this object, yet their lambdas use `this`, so the binding has to live as long as the dialog
// can send clicks.
AccessPageBinding::AccessPageBinding(DbConfigurationDlg& logic, QDialog* dialog,
                                     const AccessPageWidgets& widgets)
    : m_logic(logic)
    , m_dialog(dialog)
    , m_w(widgets)
{
    // Both paths can be changed only through the choosers, which also report the choice to the
    // logic; typing here would let the two drift apart.
    m_w.folder->setReadOnly(true);
    m_w.existingPath->setReadOnly(true);
    // Clicks only: programmatic changes of the check box must not run the page's rules.
    QObject::connect(m_w.useExisting, &QCheckBox::clicked, dialog,
                     [this](bool on) { OnUseExisting(on); });
    QObject::connect(m_w.chooseFolder, &QPushButton::clicked, dialog, [this] { OnChooseFolder(); });
    QObject::connect(m_w.browse, &QPushButton::clicked, dialog, [this] { OnBrowse(); });
}

void AccessPageBinding::Start()
{
    // Must come first: ShowNewFile reads the file name and folder back from the logic.
    m_logic.InitAccessPage();
    ShowNewFile();
    m_w.typeLabel->setText(FormatText(RowmillString(ids::IDS_DATA_SOURCE_TYPE),
                                      {RowmillString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4)}));
    setBold(m_w.folderLabel);
    setBold(m_w.fileNameLabel);
    setBold(m_w.typeLabel);
    // Matches a check box that starts unticked; ticking it enables the button in OnUseExisting.
    m_w.browse->setEnabled(false);
}

bool AccessPageBinding::UseExisting() const
{
    return m_w.useExisting->isChecked();
}

QString AccessPageBinding::TypedFileName() const
{
    return m_w.fileName->text();
}

void AccessPageBinding::AskToBrowse()
{
    VOMessage message;
    message.text = RowmillString(ids::IDS_PLEASE_USE_BROWSE_TO_CHOOSE);
    message.caption = RowmillString(ids::IDS_DATA_SOURCE_SETUP_25150);
    message.type = VOMessage::kIconInformation;
    message.owner = m_dialog;
    m_logic.Messages().Show(message);
}

void AccessPageBinding::ShowNewFile()
{
    m_w.fileName->setText(m_logic.GetFileName());
    // Only the shown text gets the platform's separators; the logic keeps its own form of the
    // folder.
    m_w.folder->setText(QDir::toNativeSeparators(m_logic.GetFolder()));
}

void AccessPageBinding::OnUseExisting(bool on)
{
    // Cleared in both directions, so a path chosen before the box was toggled does not linger in
    // the field.
    m_w.existingPath->clear();
    m_logic.SetUseExisting(on);
    const QList<QWidget*> newFileControls{m_w.folder, m_w.chooseFolder, m_w.fileName,
                                          m_w.folderLabel, m_w.fileNameLabel};
    for (QWidget* control : newFileControls) {
        control->setEnabled(!on);
    }
    m_w.existingPath->setEnabled(on);
    m_w.browse->setEnabled(on);
    // Going back to a new file shows the logic's name and folder again; a name typed before the
    // box was ticked is overwritten, since the binding never passes it on.
    if (!on) {
        ShowNewFile();
    }
}

void AccessPageBinding::OnChooseFolder()
{
    if (const std::optional<QString> folder = m_logic.GetOutputFolderName(m_dialog)) {
        m_logic.FolderChosen(*folder);
        // Read back from the logic rather than from the choice, so the field shows what the logic
        // kept. A cancelled chooser changes nothing.
        m_w.folder->setText(QDir::toNativeSeparators(m_logic.GetFolder()));
    }
}

void AccessPageBinding::OnBrowse()
{
    if (const std::optional<QString> path = m_logic.GetInputFileName(m_dialog)) {
        m_w.existingPath->setText(*path);
        m_logic.ExistingFileChosen(*path);
    }
}

DataSourcePageDialog::DataSourcePageDialog(DbConfigurationDlg& logic, DbConfigurationDlg::Page page,
                                           QWidget* owner)
    : QDialog(owner)
    , m_logic(logic)
    , m_page(page)
    , m_ui(std::make_unique<Ui::DataSourcePageDialog>())
{
    m_ui->setupUi(this);
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { done(kCtlCancel); });
    connect(m_ui->backButton, &QPushButton::clicked, this, [this] { done(kCtlBack); });
    // Runs last because it fills the widgets that setupUi creates.
    Start();
}

// Defined here, where the Ui class is complete, as the unique_ptr needs to delete it.
DataSourcePageDialog::~DataSourcePageDialog() = default;

// Escape and the window's close button arrive here. The base class would end with 0; ending with 2
// gives callers the same code as the Cancel button.
void DataSourcePageDialog::reject()
{
    done(kCtlCancel);
}

void DataSourcePageDialog::Start()
{
    setWindowTitle(m_logic.GetCaption());
    ShowOnlyPageControls();
    const DbConfigurationDlg::PageStart start = m_logic.StartPage(m_page);
    m_ui->typeCombo->addItems(start.typeChoices);
    // Set after the items are added, because filling an empty list selects its first entry and an
    // index without an item selects nothing.
    m_ui->typeCombo->setCurrentIndex(start.typeIndex);
    m_ui->typeLabel->setText(start.typeLabel);
    m_ui->typeLabel->setVisible(!start.typeLabel.isEmpty());
    QFont bold = m_ui->typeLabel->font();
    bold.setWeight(QFont::Bold);
    m_ui->typeLabel->setFont(bold);
    for (auto it = start.shown.cbegin(); it != start.shown.cend(); ++it) {
        // Numbers that belong to no line edit, such as the type list's, are skipped.
        if (auto* edit = pageControl<QLineEdit>(this, it.key())) {
            edit->setText(it.value());
        }
    }
    // Only the server page has the third button.
    m_ui->backButton->setVisible(m_page == DbConfigurationDlg::Page::SQLServer);
    if (m_page == DbConfigurationDlg::Page::Type) {
        m_ui->typeCombo->setFocus();
    } else {
        m_ui->userEdit->setFocus();
    }
    // The form holds the fields of every page; fit the dialog to the rows this page shows.
    adjustSize();
}

void DataSourcePageDialog::ShowOnlyPageControls()
{
    QList<int> used;
    for (const DbConfigurationDlg::PageEntry& entry : DbConfigurationDlg::PageEntries(m_page)) {
        used.append(entry.ctlId);
    }
    const QList<QWidget*> fields{m_ui->typeCombo,    m_ui->userEdit,   m_ui->passwordEdit,
                                 m_ui->databaseEdit, m_ui->serverEdit, m_ui->instanceEdit,
                                 m_ui->dsnEdit,      m_ui->tableEdit};
    for (QWidget* field : fields) {
        // Hiding the row takes the label along with the field and closes the gap, which lets
        // adjustSize in Start shrink the dialog.
        m_ui->fields->setRowVisible(field, used.contains(field->property(kCtlIdName).toInt()));
    }
    // The Oracle page's 2026 is the server instance; the DSN-less page's the driver.
    m_ui->instanceEditLabel->setText(m_page == DbConfigurationDlg::Page::ODBCDSNLess
                                         ? QStringLiteral("D&river:")
                                         : QStringLiteral("Server &instance:"));
}

QString DataSourcePageDialog::Typed(int ctlId) const
{
    if (ctlId == kCtlTypeList) {
        // The rules get the entry's text, not its index; no selection reads as empty, like a field
        // left blank.
        return m_ui->typeCombo->currentIndex() < 0 ? QString() : m_ui->typeCombo->currentText();
    }
    const auto* edit = pageControl<QLineEdit>(this, ctlId);
    return edit ? edit->text() : QString();
}

void DataSourcePageDialog::OnOk()
{
    // The logic pulls the entries it needs through the callback. If it finds 2018 empty, for
    // example, the prompt carries that number, the box is shown and the server field gets the
    // focus, with the dialog still open.
    const std::optional<DbConfigurationDlg::PagePrompt> prompt =
        m_logic.PageOk(m_page, [this](int ctlId) { return Typed(ctlId); });
    if (!prompt) {
        // Reached only when no entry needs a prompt. A failed check leaves the dialog open with
        // its entries, so the user can correct them.
        if (m_logic.CheckPage(m_page, this)) {
            done(kCtlOk);
        }
        return;
    }
    ShowPagePrompt(m_logic, *prompt, this);
    // Searched as a plain QWidget so that the type list is found as well as the line edits.
    if (QWidget* empty = pageControl(this, prompt->ctlId)) {
        empty->setFocus();
    }
}
