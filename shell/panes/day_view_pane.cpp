/*
 * Hosts a COM-style calendar control in a Qt pane, fills it with the shown day's records and turns
 * clicks on its appointments back into record actions. Create must succeed first: it obtains the
 * control, embeds its window, applies the settings and then connects the event sink. Update
 * notices lead to RefillDay, which empties the control and adds the day again. Clicks travel the
 * other way, from the sink to the pane, which reads the record identifier from the appointment's
 * body and passes it to the host.
 */
#include "shell/panes/day_view_pane.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "day_control/com/class_registry.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"
#include "shell/panes/day_view_appointments.h"
#include "shell/panes/pane_host.h"

#include <QDir>
#include <QPluginLoader>
#include <QVBoxLayout>

/// Receives the control's events for the pane; the pane disconnects it when it goes, and the
/// control may keep it a little longer.
class AppointmentEventSink final : public IDispatch {
public:
    explicit AppointmentEventSink(CSlatecalPane* pane)
        : m_pane(pane)
    {
    }

    // Called from the pane's destructor. A control that still holds the sink can go on calling it,
    // and Invoke then answers S_OK without touching the pane.
    void Detach() { m_pane = nullptr; }

    HRESULT QueryInterface(const QUuid& iid, void** object) override
    {
        // The event interface has no methods of its own beyond IDispatch, so one pointer serves
        // all three identifiers.
        if (iid == IUnknown::IID || iid == IDispatch::IID ||
            iid == slatecal::DIID__ISlatecalEvents) {
            *object = static_cast<IDispatch*>(this);
            // The caller owns the reference that comes with the returned pointer and must release
            // it.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    quint32 AddRef() override { return ++m_refs; }
    quint32 Release() override
    {
        // The new count is kept in a local because the member no longer exists after the delete.
        const quint32 refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    HRESULT GetIDsOfNames(const QUuid&, const QStringList&, LCID, QList<DISPID>*) override
    {
        // Events arrive by their fixed numbers, so there are no names to look up.
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, const QUuid&, LCID, quint16, const QVariantList& args, QVariant*,
                   ExcepInfo*, quint32*) override
    {
        // An event with other than one argument is accepted and ignored, as is one that comes
        // after Detach.
        if (!m_pane || args.size() != 1)
            return S_OK;
        const auto appointment = args[0].value<ComPtr<IDispatch>>();
        if (id == slatecal::DISPID_OnClick)
            m_pane->OnAppointmentClick(appointment.Get());
        else if (id == slatecal::DISPID_OnDoubleClick)
            m_pane->OnAppointmentDoubleClick(appointment.Get());
        return S_OK;
    }

private:
    // Private, so the sink can only live on the heap and end through Release.
    ~AppointmentEventSink() = default;

    CSlatecalPane* m_pane;
    // Starts at one for the creator, which is why AdviseEvents adopts the new sink instead of
    // adding a reference.
    quint32 m_refs = 1;
};

namespace {

/// Property names are looked up in the system's default locale.
constexpr LCID kSystemDefaultLocale = 0x0800;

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
    // Both the result and the pointer must be good; another success code such as S_FALSE counts as
    // a failure here.
    return hr == S_OK && unknown;
}

} // namespace

CSlatecalPane::CSlatecalPane(PaneHost& host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(GetResString(ids::IDS_SLATECALPANE));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

CSlatecalPane::~CSlatecalPane()
{
    // m_events is set only while a connection stands, so the cookie is valid here. The sink is
    // detached afterwards, since the control may still hold a reference to it.
    if (m_events)
        m_events->Unadvise(m_eventCookie);
    if (m_sink)
        m_sink->Detach();
}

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
    // Destroying the loader does not unload the library, so the control's code stays in memory
    // after this returns.
    QPluginLoader loader(ProgramControlPath());
    auto* server = qobject_cast<ComServerModule*>(loader.instance());
    return server && server->DllRegisterServer() == S_OK;
}

ComPtr<IUnknown> CSlatecalPane::CreateControlObject()
{
    // Three attempts, from the least to the most intrusive on the way to a control: the present
    // registration, a renewed one, then the library file itself without any registration.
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
    // The tests run left to right, so the window is requested only from an object that offers
    // IControlWindow.
    if (!control || control->CreateControlWindow(this, &m_controlWindow) != S_OK ||
        !m_controlWindow) {
        ReportFailure(this);
        return false;
    }
    SetCtlId(m_controlWindow, kControlId);
    layout()->addWidget(m_controlWindow);
    // Stored before ApplySettings runs, because that method reads m_control and fails while it is
    // null.
    m_control = unknown;
    m_calendar = unknown.As<IDispatch>().As<ICalendar2>();
    UpdateFont();
    if (!ApplySettings()) {
        ReportFailure(this);
        return false;
    }
    // Last, so no click reaches the pane before the control is set up. A failed connection does
    // not fail Create: the day is still shown, but clicks do nothing.
    AdviseEvents();
    return true;
}

void CSlatecalPane::AdviseEvents()
{
    const auto container = m_control.As<IConnectionPointContainer>();
    if (!container ||
        container->FindConnectionPoint(slatecal::DIID__ISlatecalEvents, m_events.Put()) != S_OK)
        return;
    m_sink = ComPtr<AppointmentEventSink>::Adopt(new AppointmentEventSink(this));
    // Without a connection there is no cookie to give back; clearing m_events keeps the destructor
    // from calling Unadvise.
    if (m_events->Advise(m_sink.Get(), &m_eventCookie) != S_OK)
        m_events.Reset();
}

void CSlatecalPane::UpdateFont()
{
    setFont(PaneListFont());
}

bool CSlatecalPane::ApplySettings()
{
    if (!m_control)
        return false;
    const auto calendar = m_control.As<IDispatch>().As<ICalendar2>();
    if (!calendar)
        return false;
    const CHLMAppCfg* config = GetAppCfg();
    // Automation booleans use -1 for true and 0 for false.
    calendar->put_MilitaryTime(config && config->m_b24Hour ? -1 : 0);
    calendar->put_BkColor(kBackground);
    // With no configured face name the control's font is not set at all, while the pane itself
    // still gets the font from UpdateFont.
    if (config && !config->FontSpec().faceName.isEmpty()) {
        const LogFontSpec& spec = config->FontSpec();
        calendar->put_FontSpec(spec.faceName, spec.height, spec.weight, spec.italic, spec.underline,
                               spec.strikeOut);
    }
    return true;
}

void CSlatecalPane::RefillDay(bool scroll)
{
    UpdateFont();
    if (!m_calendar)
        return;
    // Emptied before the document is looked up, so that a window without a document shows no
    // leftover appointments.
    m_calendar->RemoveAllAppointments();
    ApplySettings();
    const CHourloomDoc* document = m_host.GetActiveDocument();
    if (!document)
        return;
    // The result is empty unless time records of a single day are shown, and the control then
    // stays empty.
    const DayAppointments day = DayViewAppointments(document->GetVisibleRecords(), g_nRecordKind,
                                                    document->GetTimeFilter().m_nPeriodKind);
    for (const DayAppointment& appointment : day.items) {
        if (appointment.fullDay)
            m_calendar->AddFulldayAppointment(appointment.subject, appointment.body);
        else
            m_calendar->AddAppointment(appointment.from, appointment.to, appointment.subject,
                                       appointment.body);
    }
    // Times are fractions of a day: an earliest start of 9:30 am is 570 of 1440 minutes, about
    // 0.396.
    if (scroll && day.earliestStart)
        m_calendar->GotoTime(*day.earliestStart);
}

void CSlatecalPane::OnUpdate(QObject* sender, int hint, const VORecPtrCol* ids)
{
    emit updateReceived(sender, hint);
    // A notice with identifiers concerns single records, so the day is refilled without scrolling
    // away from where the user is. Other hints with identifiers, such as the selection this pane
    // broadcasts itself, end here.
    if (ids) {
        if (hint == HINT_RECORDS_ADDED || hint == HINT_RECORDS_CHANGED ||
            hint == HINT_RECORDS_REMOVED)
            RefillDay(false);
        return;
    }
    if (hint == HINT_REFRESH_ALL)
        RefillDay(true);
    else if (hint == HINT_RECORDS_UNLOADED && m_calendar)
        m_calendar->RemoveAllAppointments();
}

bool CSlatecalPane::ReadAppointment(IDispatch* appointment, QString& subject, QString& body,
                                    double& from, double& to)
{
    if (!appointment)
        return false;
    QList<DISPID> members;
    const QStringList names = {QStringLiteral("Body"), QStringLiteral("Subject"),
                               QStringLiteral("From"), QStringLiteral("To")};
    if (appointment->GetIDsOfNames(QUuid(), names, kSystemDefaultLocale, &members) != S_OK ||
        members.size() != names.size())
        return false;
    // The outputs are written only after all four reads succeed, so a failure leaves the caller's
    // variables unchanged.
    QVariant values[4];
    for (int i = 0; i < 4; ++i) {
        if (appointment->Invoke(members[i], QUuid(), kSystemDefaultLocale, DISPATCH_PROPERTYGET, {},
                                &values[i], nullptr, nullptr) != S_OK)
            return false;
    }
    // The indexes follow the order of the names list above; change both together.
    body = values[0].toString();
    subject = values[1].toString();
    from = values[2].toDouble();
    to = values[3].toDouble();
    return true;
}

QString CSlatecalPane::AppointmentRecordId(IDispatch* appointment)
{
    QString subject;
    QString body;
    double from = 0;
    double to = 0;
    // A failed read and an empty body both give an empty identifier, which the click handlers
    // ignore.
    return ReadAppointment(appointment, subject, body, from, to) ? body : QString();
}

void CSlatecalPane::OnAppointmentClick(IDispatch* appointment)
{
    const QString id = AppointmentRecordId(appointment);
    if (id.isEmpty())
        return;
    // Lives only for this call, so a receiver that needs the identifiers later must copy them.
    const VORecPtrCol selected{id};
    m_host.PaneBroadcast().BroadcastUpdate(this, HINT_RECORD_SELECTED, &selected);
}

void CSlatecalPane::OnAppointmentDoubleClick(IDispatch* appointment)
{
    const QString id = AppointmentRecordId(appointment);
    if (!id.isEmpty())
        m_host.EditRecord(id);
}

#include "moc_day_view_pane.cpp"
