#include "shell/day_view_pane.h"

#include "core/message_box.h"
#include "core/message_box_rules.h"
#include "core/res_string.h"
#include "day_control/com/class_registry.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QPluginLoader>
#include <QVBoxLayout>

namespace {

HRESULT CreateCalendar(ComPtr<IUnknown>& unknown)
{
    return CoCreateInstance(slatecal::CLSID_Calendar, IUnknown::IID, unknown.PutVoid());
}

} // namespace

CSlatecalPane::CSlatecalPane(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(GetResString(ids::IDS_SLATECALPANE));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

CSlatecalPane::~CSlatecalPane() = default;

bool CSlatecalPane::RegisterProgramControl()
{
    const QString path = QDir(ProgramPluginFolder()).filePath(QStringLiteral("Slatecal.so"));
    QPluginLoader loader(path);
    auto* server = qobject_cast<ComServerModule*>(loader.instance());
    return server && server->DllRegisterServer() == S_OK;
}

void CSlatecalPane::ReportFailure(QWidget* owner)
{
    AppMessageBox(owner, GetResString(ids::IDS_CRITICAL_DAY_VIEW_SUBSYSTEM_INITIALIZATION),
                  GetResString(ids::IDS_HOURLOOM_25662), MB_ICONSTOP);
}

bool CSlatecalPane::Create()
{
    ComPtr<IUnknown> unknown;
    HRESULT hr = CreateCalendar(unknown);
    if (hr == REGDB_E_CLASSNOTREG && RegisterProgramControl())
        hr = CreateCalendar(unknown);
    ComPtr<IControlWindow> control;
    if (hr == S_OK && unknown)
        control = unknown.As<IControlWindow>();
    if (!control || control->CreateControlWindow(this, &m_controlWindow) != S_OK ||
        !m_controlWindow) {
        ReportFailure(this);
        return false;
    }
    layout()->addWidget(m_controlWindow);
    m_calendar = unknown.As<IDispatch>().As<ICalendar2>();
    if (!m_calendar) {
        ReportFailure(this);
        return false;
    }
    return true;
}

// Notices are passed on to the pane's listeners; the control shows an empty day.
void CSlatecalPane::OnUpdate(QObject* sender, int hint, const VORecPtrCol*)
{
    emit updateReceived(sender, hint);
}
