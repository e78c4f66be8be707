/*
 * Edits the report's title, header and footer in three line edits. Activating the page copies the
 * texts from the definition into the edits, and leaving or applying it copies them back, without
 * any test that could keep the user on the page. On the handheld the page also filters the edits'
 * events to bring up the input panel.
 */
#include "reporting/options/report_text_page.h"

#include "core/document/report_definition.h"
#include "core/widgets/device_input.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "ui_report_text_page.h"

#include <QEvent>
#include <QLineEdit>

#include <limits>

CSumRptTextDlg::CSumRptTextDlg(QWidget* parent, ReportDefinition& definition)
    : PropertyPage(parent)
    , m_ui(std::make_unique<Ui::ReportTextPage>())
    , m_definition(definition)
{
    // Kept for the loop below, which needs the edits set by either branch and installs the event
    // filter only on the handheld.
    const bool handheld = BuildHandheldPage(kDialogId, this);
    if (handheld) {
        m_ui->titleEdit = FindCtl<QLineEdit>(this, 110);
        m_ui->headerEdit = FindCtl<QLineEdit>(this, 111);
        m_ui->footerEdit = FindCtl<QLineEdit>(this, 112);
    } else {
        m_ui->setupUi(this);
        SetCtlId(this, kDialogId);
        SetCtlId(m_ui->titleEdit, kTitleId);
        SetCtlId(m_ui->headerEdit, kHeaderId);
        SetCtlId(m_ui->footerEdit, kFooterId);
    }
    // The texts have no length limit of their own.
    for (QLineEdit* edit : {m_ui->titleEdit, m_ui->headerEdit, m_ui->footerEdit}) {
        // QLineEdit would otherwise stop at its default of 32767 characters.
        edit->setMaxLength(std::numeric_limits<int>::max());
        // On the handheld a text field brings up the input panel when it takes the focus.
        if (handheld)
            edit->installEventFilter(this);
    }
}

CSumRptTextDlg::~CSumRptTextDlg() = default;

bool CSumRptTextDlg::eventFilter(QObject* watched, QEvent* event)
{
    // An input panel that is already up is left alone when the focus moves from one edit to the
    // next.
    if (event->type() == QEvent::FocusIn && !IsInputPanelUp())
        ShowInputPanel();
    // The event is passed on and not consumed, so the edit still takes the focus as usual.
    return PropertyPage::eventFilter(watched, event);
}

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
