/*
 * Edits the definition's layout path through one text field. Activating the page loads the field,
 * and leaving or applying the page stores it. Browse and New change only the field, so their
 * result reaches the definition with the next store.
 */
#include "reporting/options/report_layout_page.h"

#include "core/document/report_definition.h"
#include "platform/control_id.h"
#include "reporting/advanced/advanced_report.h"
#include "reporting/options/report_layout_rules.h"
#include "ui_report_layout_page.h"

CSumRptLayoutDlg::CSumRptLayoutDlg(QWidget* parent, ReportDefinition& definition)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::ReportLayoutPage>())
    , m_definition(definition)
{
    m_ui->setupUi(this);
    SetCtlId(this, LayoutPageControls::kDialogId);
    SetCtlId(m_ui->pathEdit, LayoutPageControls::kPathId);
    SetCtlId(m_ui->browseButton, LayoutPageControls::kBrowseId);
    SetCtlId(m_ui->newButton, LayoutPageControls::kNewId);
    connect(m_ui->browseButton, &QPushButton::clicked, this, &CSumRptLayoutDlg::OnBrowse);
    connect(m_ui->newButton, &QPushButton::clicked, this, &CSumRptLayoutDlg::OnNew);
}

CSumRptLayoutDlg::~CSumRptLayoutDlg() = default;

void CSumRptLayoutDlg::OnSetActive()
{
    m_ui->pathEdit->setText(m_definition.ReportLayout);
}

bool CSumRptLayoutDlg::OnKillActive()
{
    // The store has to come first because the test reads the definition, not the field. An emptied
    // field is therefore stored even when the page is then kept.
    OnApply();
    return LayoutPageMayBeLeft(this, m_definition);
}

bool CSumRptLayoutDlg::OnApply()
{
    m_definition.ReportLayout = m_ui->pathEdit->text();
    return true;
}

void CSumRptLayoutDlg::OnBrowse()
{
    QString path = m_ui->pathEdit->text();
    // The field changes only on a result of 1 with a path; otherwise its text stays.
    if (SelectReportLayout(this, path) == 1 && !path.isEmpty())
        m_ui->pathEdit->setText(path);
}

void CSumRptLayoutDlg::OnNew()
{
    QString path = m_ui->pathEdit->text();
    if (DesignReportLayout(this, path, true) == 1 && !path.isEmpty())
        m_ui->pathEdit->setText(path);
}
