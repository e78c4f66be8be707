/*
 * Prompts for the target file of an accounting export and, for the Timer export, for the header
 * values written into it. The caller fills the public strings, and DoModal copies them into the
 * form and runs it. OnOk copies the form back just before accepting, so after Cancel the strings
 * are as the caller set them. Mode decides which edits are filled, disabled, hidden or read back.
 * OnBrowse and OnOk share m_agreedFile so that a file already agreed to is not asked about twice.
 */
#include "exchange/accounting/export_target_dialog.h"

#include "core/values/resource_strings.h"
#include "core/widgets/save_target.h"
#include "exchange/csv/exchange_file_prompts.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include "ui_export_target_dialog.h"

#include <QFileInfo>
#include <QPushButton>

namespace {

// Both answers of a Timer file written by us: the activities were not imported before, and
// they come from a timer.
constexpr QLatin1StringView kNotImportedBefore("N");
constexpr QLatin1StringView kFromTimer("Y");

} // namespace

ExportTargetDlg::ExportTargetDlg(QWidget* owner, int mode)
    : QDialog(owner)
    , Mode(mode)
    , m_ui(std::make_unique<Ui::ExportTargetDlg>())
{
    m_ui->setupUi(this);
    // The order follows enum Mode, because the mode is the index. A value outside 0 to 2 is
    // clamped: 5 takes the Timeslips caption, -1 the Timer one.
    const int captions[] = {ids::IDS_QB_TIMER_EXPORT_CAPTION,
                            ids::IDS_QB_TRANSACTION_EXPORT_CAPTION, ids::IDS_TS_EXPORT_CAPTION};
    setWindowTitle(GetResString(static_cast<quint32>(captions[qBound(0, mode, 2)])));
    // The Timeslips file has no header values to show.
    if (Mode == TimeslipsExport) {
        setProperty(kCtlIdProperty, 262);
        m_ui->headerGroup->hide();
    }
    SetCtlId(m_ui->buttons->button(QDialogButtonBox::Ok), Ok);
    SetCtlId(m_ui->buttons->button(QDialogButtonBox::Cancel), Cancel);
    // OK runs through OnOk instead of QDialog::accept, so an empty name or a refused replacement
    // can keep the dialog open.
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &ExportTargetDlg::OnOk);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_ui->browseButton, &QPushButton::clicked, this, &ExportTargetDlg::OnBrowse);
}

// Defined here, where Ui::ExportTargetDlg is complete, as the unique_ptr needs to delete it.
ExportTargetDlg::~ExportTargetDlg() = default;

int ExportTargetDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? Ok : Cancel;
}

void ExportTargetDlg::OnInitDialog()
{
    if (Mode == TimerExport) {
        m_ui->verEdit->setText(Ver);
        m_ui->relEdit->setText(Rel);
        m_ui->companyNameEdit->setText(CompanyName);
        m_ui->companyCreateTimeEdit->setText(CompanyCreateTime);
        // These two answers come from the constants, so whatever the caller put in ImportedBefore
        // and FromTimer is replaced on OK.
        m_ui->importedBeforeEdit->setText(kNotImportedBefore);
        m_ui->fromTimerEdit->setText(kFromTimer);
    } else if (Mode == TransactionExport) {
        for (int id = 2046; id <= 2058; ++id) {
            // An id in the range without a control is passed over.
            if (QWidget* control = FindCtl(this, id))
                control->setEnabled(false);
        }
    }
}

void ExportTargetDlg::OnOk()
{
    const QString name = InDocumentsFolder(m_ui->fileEdit->text());
    if (name.isEmpty())
        return;
    // A file chosen with Browse was asked about there; a typed one is asked about now, and No
    // leaves the dialog open.
    if (name != m_agreedFile && QFileInfo::exists(name) && !AskReplaceFile(this, name))
        return;
    FileName = name;
    if (Mode != TimeslipsExport) {
        Ver = m_ui->verEdit->text();
        Rel = m_ui->relEdit->text();
        CompanyName = m_ui->companyNameEdit->text();
        CompanyCreateTime = m_ui->companyCreateTimeEdit->text();
        ImportedBefore = m_ui->importedBeforeEdit->text();
        FromTimer = m_ui->fromTimerEdit->text();
    }
    accept();
}

void ExportTargetDlg::OnBrowse()
{
    const bool timeslips = Mode == TimeslipsExport;
    QString name = m_ui->fileEdit->text();
    if (PromptSaveFileName(
            this, name, GetResString(timeslips ? ids::IDS_TS_FILE_TYPE : ids::IDS_QB_FILE_TYPE),
            GetResString(timeslips ? ids::IDS_TS_FILE_EXTENSION : ids::IDS_QB_FILE_EXTENSION)) >
        0) {
        m_ui->fileEdit->setText(name);
        // The agreement holds for this exact name: editing the text afterwards makes the
        // comparison in OnOk fail, and an existing file is asked about again.
        m_agreedFile = name;
    }
}

#include "moc_export_target_dialog.cpp"
