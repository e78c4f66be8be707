/*
 * Shows the calendar control in a resizable window with a heading, an optional date picker and a
 * button, and opens a small read-only dialog when an appointment is double-clicked. The
 * constructor creates the control and connects an event sink; the destructor undoes both.
 * Positions come from layOut, which runs on a resize or is queued by PostLayout after other
 * changes. A changed date travels outward through the owner object, together with the owner's
 * calendar.
 */
#include "day_control/calendar_dialog.h"

#include "day_control/calendar_control.h"
#include "day_control/calendar_dialog_layout.h"
#include "day_control/calendar_dialog_object.h"
#include "day_control/fit_static.h"
#include "day_control/slatecal_strings.h"
#include "platform/control_id.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace slatecal {

namespace {

// The texts of the two dialog templates.
const auto kCloseText = QStringLiteral("&Close");
const auto kDoneText = QStringLiteral("&Done");
const auto kAppointmentCaption = QStringLiteral("Appointment");

// Arguments are x, y, width and height in dialog units. The right margin is 7: the heading ends at
// 7 + 172 = 179 and the Close button at 129 + 50 = 179, inside a width of 186. layOut later
// replaces the positions but keeps the sizes of the picker and the button.
constexpr QRect kCalendarDialogClient = DialogUnitRect(0, 0, 186, 161);
constexpr QRect kCloseButton = DialogUnitRect(129, 140, 50, 14);
constexpr QRect kHeading = DialogUnitRect(7, 7, 172, 19);
constexpr QRect kPicker = DialogUnitRect(7, 36, 100, 15);

constexpr QRect kAppointmentClient = DialogUnitRect(0, 0, 152, 145);
constexpr QRect kDoneButton = DialogUnitRect(109, 125, 36, 13);
constexpr QRect kBody = DialogUnitRect(7, 52, 138, 65);
constexpr QRect kTime = DialogUnitRect(7, 7, 138, 14);
constexpr QRect kSubject = DialogUnitRect(7, 24, 138, 20);

QPushButton* makeButton(QWidget* parent, int id, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    SetCtlId(button, id);
    button->setGeometry(geometry);
    return button;
}

} // namespace

CCalendarDlgWnd::CCalendarDlgWnd(CCalendarDlgObj* owner)
    : m_owner(owner)
    , m_heading(new CFitStatic(this))
    , m_picker(new QDateTimeEdit(QDateTime::currentDateTime(), this))
    , m_close(makeButton(this, IDC_CLOSE, kCloseText, kCloseButton))
{
    setObjectName(QStringLiteral("slatecalDialog"));
    setSizeGripEnabled(true);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(kCalendarDialogClient.size());

    SetCtlId(m_heading, IDC_HEADING);
    m_heading->setGeometry(kHeading);

    SetCtlId(m_picker, IDC_DATE_PICKER);
    m_picker->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    m_picker->setCalendarPopup(true);
    m_picker->setGeometry(kPicker);
    m_picker->hide();
    // Connected after the initial date and format are set, so setting up the picker does not
    // report a date change to the owner.
    connect(m_picker, &QDateTimeEdit::dateTimeChanged, this, &CCalendarDlgWnd::onDateTimeChange);

    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &CCalendarDlgWnd::reject);

    createControl();
    PostLayout();
}

CCalendarDlgWnd::~CCalendarDlgWnd()
{
    if (const auto container = m_calendar.As<IConnectionPointContainer>(); container && m_cookie) {
        ComPtr<IConnectionPoint> point;
        if (Succeeded(container->FindConnectionPoint(DIID__ISlatecalEvents, point.Put()))) {
            point->Unadvise(m_cookie);
        }
    }
    // Deleted while m_calendar still holds the control, because the window works on state inside
    // it. The control's QPointer to the window becomes null, so its destructor has no window left
    // to detach.
    delete m_control;
}

// The members are set once the window exists. On failure the local references release the control
// and the dialog goes on without one.
void CCalendarDlgWnd::createControl()
{
    const ComPtr<ICalendar> calendar = CCalendarCtrl::Create();
    const auto window = calendar.As<IControlWindow>();
    QWidget* control = nullptr;
    if (!window || Failed(window->CreateControlWindow(this, &control)) || !control) {
        return;
    }
    m_calendar = calendar;
    m_control = control;
    SetCtlId(control, IDC_CALENDAR);

    // The sink may outlive the window inside the control's connection list.
    const QPointer<CCalendarDlgWnd> self(this);
    m_sink = FunctionEventSink::Create(
        DIID__ISlatecalEvents, [self](DISPID id, const QVariantList& args) {
            if (self && id == DISPID_OnDoubleClick && args.size() == 1) {
                self->OnAppointmentDoubleClick(args[0].value<ComPtr<IDispatch>>().Get());
            }
        });
    ComPtr<IConnectionPoint> point;
    const auto container = calendar.As<IConnectionPointContainer>();
    if (container &&
        Succeeded(container->FindConnectionPoint(DIID__ISlatecalEvents, point.Put()))) {
        // The cookie identifies this connection, and the destructor passes it to Unadvise.
        point->Advise(m_sink.Get(), &m_cookie);
    }
}

bool CCalendarDlgWnd::PickerShown() const
{
    // The picker's own flag, whether or not the window is on the screen.
    return !m_picker->isHidden();
}

void CCalendarDlgWnd::ShowPicker(bool shown)
{
    m_picker->setVisible(shown);
    PostLayout();
    update();
}

void CCalendarDlgWnd::ShowWith(const QString& heading, const QString& caption,
                               const QString& buttonText)
{
    show();
    raise();
    activateWindow();
    setWindowTitle(caption);
    m_heading->setText(heading);
    m_close->setText(buttonText);
    m_heading->Refit();
}

// Queued, so layOut runs when control returns to the event loop, after the caller has finished its
// changes. With this as the context object, Qt drops the call if the window is destroyed first.
void CCalendarDlgWnd::PostLayout()
{
    QMetaObject::invokeMethod(this, &CCalendarDlgWnd::layOut, Qt::QueuedConnection);
}

void CCalendarDlgWnd::resizeEvent(QResizeEvent* event)
{
    CPinDialog::resizeEvent(event);
    layOut();
}

// The picker and the Close button are moved but keep their sizes, which are inputs to the
// calculation. The heading and the control take the calculated size as well. A hidden picker stays
// where it is.
void CCalendarDlgWnd::layOut()
{
    const CalendarDialogGeometry geometry =
        LayOutCalendarDialog(size(), m_picker->size(), PickerShown(), m_close->size());
    m_heading->setGeometry(geometry.heading);
    if (PickerShown()) {
        m_picker->move(geometry.picker.topLeft());
    }
    m_close->move(geometry.button.topLeft());
    if (m_control) {
        m_control->setGeometry(geometry.control);
    }
    // The pin sits at the left of the Close button's row, clear of the day view.
    PinButton()->move(geometry.heading.left(), geometry.button.top());
    PinButton()->raise();
}

// The owner is asked for the calendar, and no event is fired if it has none to give.
void CCalendarDlgWnd::onDateTimeChange()
{
    ComPtr<ICalendar> calendar;
    if (Succeeded(m_owner->get_Calendar(calendar.Put())) && calendar) {
        m_owner->Fire_OnDateChanged(OleDateFromDateTime(m_picker->dateTime()), calendar.Get());
    }
}

void CCalendarDlgWnd::reject()
{
    hide();
    CPinDialog::reject();
}

// All five values are read before anything is shown, so one failing getter means no dialog. The
// details dialog has no parent, so destroying the calendar window while exec runs its own event
// loop does not delete this stack object, and no member is used after exec returns.
void CCalendarDlgWnd::OnAppointmentDoubleClick(IDispatch* event)
{
    if (!event) {
        return;
    }
    const auto appointment = ComPtr<IDispatch>(event).As<IAppointment>();
    if (!appointment) {
        return;
    }
    QString subject;
    QString body;
    DATE from = 0;
    DATE to = 0;
    VARIANT_BOOL fullDay = VARIANT_FALSE;
    if (Failed(appointment->get_Subject(&subject)) || Failed(appointment->get_Body(&body)) ||
        Failed(appointment->get_From(&from)) || Failed(appointment->get_To(&to)) ||
        Failed(appointment->get_FullDayAppointment(&fullDay))) {
        return;
    }
    CAppointmentDlg details(AppointmentTimeText(from, to, fullDay == VARIANT_TRUE), subject, body);
    details.exec();
}

CAppointmentDlg::CAppointmentDlg(const QString& time, const QString& subject, const QString& body)
{
    setObjectName(QStringLiteral("appointmentDialog"));
    setWindowTitle(kAppointmentCaption);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The fixed size lets the children keep the rectangles given here, so this dialog needs no
    // layout code.
    setFixedSize(kAppointmentClient.size());

    auto* timeText = new CFitStatic(this);
    SetCtlId(timeText, IDC_APPOINTMENT_TIME);
    timeText->setGeometry(kTime);
    timeText->setText(time);

    auto* subjectText = new QLabel(subject, this);
    SetCtlId(subjectText, IDC_APPOINTMENT_SUBJECT);
    // Without this, Qt's automatic format detection could show a subject that contains tags as
    // rich text; with it the text appears as written.
    subjectText->setTextFormat(Qt::PlainText);
    subjectText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    subjectText->setGeometry(kSubject);

    auto* bodyText = new QPlainTextEdit(body, this);
    SetCtlId(bodyText, IDC_APPOINTMENT_BODY);
    bodyText->setReadOnly(true);
    bodyText->setGeometry(kBody);

    QPushButton* done = makeButton(this, IDC_DONE, kDoneText, kDoneButton);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace slatecal

#include "moc_calendar_dialog.cpp"
