/*
 * Lets the user choose the letter and the sign of the amounts in a Quicken export. The constructor
 * wires the button pairs and sets the opening choice, `OnOk` copies the choice into the two global
 * options, and `DoModal` turns the dialog result into `Ok` or `Cancel`. After Cancel the options
 * keep their earlier values.
 */
#include "exchange/accounting/quicken_export_dialog.h"

#include "core/values/resource_strings.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include "ui_quicken_export_dialog.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

/// A click checks a button of a pair and clears its partner.
void Pair(QRadioButton* first, QRadioButton* second)
{
    // `clicked` is not emitted by `setChecked`, so the two handlers cannot set each other off.
    QObject::connect(first, &QRadioButton::clicked, second, [first, second] {
        first->setChecked(true);
        second->setChecked(false);
    });
    QObject::connect(second, &QRadioButton::clicked, first, [first, second] {
        second->setChecked(true);
        first->setChecked(false);
    });
}

} // namespace

QuickenExportDlg::QuickenExportDlg(QWidget* owner, bool timeMode)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::QuickenExportDlg>())
{
    m_ui->setupUi(this);
    setWindowTitle(GetResString(ids::IDS_QUICKEN_FILE_TYPE));
    Pair(m_ui->letterT, m_ui->letterU);
    Pair(m_ui->positiveAmounts, m_ui->negativeAmounts);
    // The stored options are not read here, so the choice of an earlier export does not carry
    // over.
    m_ui->letterT->setChecked(true);
    m_ui->positiveAmounts->setChecked(timeMode);
    m_ui->negativeAmounts->setChecked(!timeMode);
    SetCtlId(m_ui->buttons->button(QDialogButtonBox::Ok), Ok);
    SetCtlId(m_ui->buttons->button(QDialogButtonBox::Cancel), Cancel);
    connect(m_ui->buttons, &QDialogButtonBox::accepted, this, &QuickenExportDlg::OnOk);
    connect(m_ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QuickenExportDlg::~QuickenExportDlg() = default;

int QuickenExportDlg::DoModal()
{
    return exec() == QDialog::Accepted ? Ok : Cancel;
}

void QuickenExportDlg::OnOk()
{
    // Stored before `accept()`, so the options are already current when `DoModal` returns.
    QuickenUseTLetter = m_ui->letterT->isChecked();
    QuickenPositiveAmounts = m_ui->positiveAmounts->isChecked();
    accept();
}

#include "moc_quicken_export_dialog.cpp"
