#include "reporting/options/report_text_page.h"

#include "core/document/report_definition.h"
#include "platform/control_id.h"
#include "ui_report_text_page.h"

#include <limits>

CSumRptTextDlg::CSumRptTextDlg(QWidget* parent, ReportDefinition& definition)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::ReportTextPage>())
    , m_definition(definition)
{
    m_ui->setupUi(this);
    SetCtlId(this, kDialogId);
    SetCtlId(m_ui->titleEdit, kTitleId);
    SetCtlId(m_ui->headerEdit, kHeaderId);
    SetCtlId(m_ui->footerEdit, kFooterId);
    // The texts have no length limit of their own.
    for (QLineEdit* edit : {m_ui->titleEdit, m_ui->headerEdit, m_ui->footerEdit})
        edit->setMaxLength(std::numeric_limits<int>::max());
}

CSumRptTextDlg::~CSumRptTextDlg() = default;

void CSumRptTextDlg::OnSetActive()
{
    m_ui->titleEdit->setText(m_definition.Title);
    m_ui->headerEdit->setText(m_definition.Header);
    m_ui->footerEdit->setText(m_definition.Footer);
}

bool CSumRptTextDlg::OnKillActive()
{
    m_definition.Title = m_ui->titleEdit->text();
    m_definition.Header = m_ui->headerEdit->text();
    m_definition.Footer = m_ui->footerEdit->text();
    return true;
}

bool CSumRptTextDlg::OnApply()
{
    return OnKillActive();
}
