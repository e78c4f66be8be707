#include "shell/day_view_pane.h"

#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "day_control/com/class_registry.h"
#include "resources/string_ids.h"

#include <QDir>
#include <QPluginLoader>
#include <QVBoxLayout>

namespace {

QString ProgramControlPath()
{
    return QDir(ProgramPluginFolder()).filePath(QStringLiteral("Slatecal.so"));
}

HRESULT CreateCalendar(ComPtr<IUnknown>& unknown)
{
    return CoCreateInstance(slatecal::CLSID_Calendar, IUnknown::IID, unknown.PutVoid());
}

bool Created(HRESULT hr, const ComPtr<IUnknown>& unknown)
{
    return hr == S_OK && unknown;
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
    RegistryKeys* root = ClassesRoot();
    if (!root) {
        return false;
    }
    // A registration file that cannot be read would refuse every write too.
    if (root->IsDamaged() && !root->ResetDamaged()) {
        return false;
    }
    QPluginLoader loader(ProgramControlPath());
    auto* server = qobject_cast<ComServerModule*>(loader.instance());
    return server && server->DllRegisterServer() == S_OK;
}

ComPtr<IUnknown> CSlatecalPane::CreateControlObject()
{
    ComPtr<IUnknown> unknown;
    if (Created(CreateCalendar(unknown), unknown)) {
        return unknown;
    }
    // Whatever the registration names (nothing, a missing or foreign file, or a file that
    // cannot be read), the program's own control is registered again and used.
    if (RegisterProgramControl() && Created(CreateCalendar(unknown), unknown)) {
        return unknown;
    }
    // The registration cannot be written: the control comes straight from the plugin folder.
    const HRESULT hr = CoCreateInstanceFromServer(ProgramControlPath(), slatecal::CLSID_Calendar,
                                                  IUnknown::IID, unknown.PutVoid());
    return Created(hr, unknown) ? unknown : ComPtr<IUnknown>();
}

void CSlatecalPane::ReportFailure(QWidget* owner)
{
    AppMessageBox(owner, GetResString(ids::IDS_CRITICAL_DAY_VIEW_SUBSYSTEM_INITIALIZATION),
                  GetResString(ids::IDS_HOURLOOM_25662), MB_ICONSTOP);
}

bool CSlatecalPane::Create()
{
    ComPtr<IUnknown> unknown = CreateControlObject();
    ComPtr<IControlWindow> control;
    if (unknown)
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
