/*
 * Runs the progress display of long operations that work on the user-interface thread. An
 * operation steps a window, whose ProgressState works out position and caption, and then lets it
 * pump; while it pumps, an application-wide event filter turns Escape or a click into OnCancel and
 * holds back a request to quit. ProgressPump thins out the pumping for tight loops, and
 * StoppableOperation delays a close of the program until the running operation is over. The
 * filter's frames, the installed factory and the running operation are shared state without locks,
 * so all of this belongs on one thread.
 */
#include "core/widgets/progress_window.h"

#include "core/values/resource_strings.h"
#include "core/widgets/app_profile.h"
#include "core/widgets/app_window.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

/// The window itself. Only the Cancel button closes it, never the window manager.
class ProgressWidget : public QWidget {
public:
    explicit ProgressWidget(QWidget* parent)
        : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

namespace {

/// Watches the events that pass while a progress window pumps: Escape and a click on the
/// Cancel button cancel it, and a request to quit stops the pumping and waits, queued again, for
/// the main loop. Installed once on the application, it lives as long as the application.
class PumpWatcher : public QObject {
public:
    struct Frame {
        CProgressWnd* window;
        bool escapeCancels;
    };

    static PumpWatcher& Instance()
    {
        // The QPointer becomes null when the application deletes its child, so a later application
        // object gets a new watcher instead of a dangling one.
        static QPointer<PumpWatcher> watcher;
        if (!watcher) {
            watcher = new PumpWatcher(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(watcher);
        }
        return *watcher;
    }

    /// Marks one pump for the time it runs; pumps nest when a command runs inside a pump.
    class Scope {
    public:
        Scope(CProgressWnd* window, bool escapeCancels)
            : m_watcher(Instance())
        {
            m_watcher.m_frames.append({window, escapeCancels});
        }
        // Removes the last frame without looking whose it is, so scopes must end in the reverse
        // order of their start, as local variables do.
        ~Scope() { m_watcher.m_frames.removeLast(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        PumpWatcher& m_watcher;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Tested before the empty-frames exit, because a quit that arrives outside any pump still
        // has to clear the pending flag.
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            return onQuit();
        }
        if (m_frames.isEmpty()) {
            return false;
        }
        // Only the innermost pump can be cancelled by input; the windows of outer pumps wait until
        // theirs is the last frame again.
        const Frame& frame = m_frames.last();
        CProgressWnd* window = frame.window;
        if (!window->WantsCancelButton() || window->IsCancelled()) {
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (frame.escapeCancels && key->key() == Qt::Key_Escape) {
                window->OnCancel();
            }
        } else if (event->type() == QEvent::MouseButtonRelease && window->IsModal()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && hitsCancel(window, mouse)) {
                window->OnCancel();
            }
        }
        // Input is watched but not consumed, so a release that cancelled here still goes on to its
        // receiver. OnCancel ignores a second call, so the button's own click does no harm.
        return false;
    }

private:
    using QObject::QObject;

    // The pending flag outlasts the pump that met the quit: PumpMessages returns early while it is
    // set, so the operation's next steps handle no events. The flag is cleared here once the quit
    // arrives with no pump active, and the event then takes its normal course.
    bool onQuit()
    {
        if (m_frames.isEmpty()) {
            SetAppQuitPending(false);
            return false;
        }
        SetAppQuitPending(true);
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        return true;
    }

    // Compares in global coordinates, so the result does not depend on which object the event was
    // sent to or on its local origin.
    static bool hitsCancel(const CProgressWnd* window, const QMouseEvent* mouse)
    {
        const QPushButton* button = window->CancelButton();
        if (!button || !button->isVisible()) {
            return false;
        }
        const QRect area(button->mapToGlobal(QPoint(0, 0)), button->size());
        return area.contains(mouse->globalPosition().toPoint());
    }

    QList<Frame> m_frames;
};

// A static inside a function is built on first use, so the factory can be installed or read from
// other static initialisers.
ProgressFactory& installedFactory()
{
    static ProgressFactory factory;
    return factory;
}

int clampToInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

/// The bar's own range: an empty range stays an empty bar (a bar with no range would show a
/// busy indicator instead).
std::pair<int, int> barRange(int lower, int upper)
{
    // An empty range 5..5 becomes 5..6, and a reversed 10..3 becomes 10..11. At the largest int
    // the range grows downwards instead, because lower + 1 would overflow.
    if (upper > lower) {
        return {lower, upper};
    }
    return lower < std::numeric_limits<int>::max() ? std::pair{lower, lower + 1}
                                                   : std::pair{lower - 1, lower};
}

/// Moves the bar without painting it there and then. QProgressBar repaints at once whenever its
/// fill grows by a chunk, and each such paint is sent to the display server and waited for, which
/// a loop of a thousand steps pays dozens of times. The bar is drawn with the window's next paint
/// instead, which the operation's pumping brings.
void moveBar(QProgressBar& bar, int value)
{
    // Switching updates back on schedules a paint, so a move that changes nothing must leave
    // before that.
    if (bar.value() == value) {
        return;
    }
    bar.setUpdatesEnabled(false);
    bar.setValue(value);
    bar.setUpdatesEnabled(true);
}

} // namespace

void ProgressWindow::SetText(QStringView format, std::initializer_list<FormatArg> args)
{
    QString text = FormatText(format, args);
    if (text.size() > kMaxTextLength) {
        qsizetype length = kMaxTextLength;
        // Length counts UTF-16 units. When unit 511 is the first half of a surrogate pair, the cut
        // moves to 510 so that no half character is left at the end.
        if (text.at(length - 1).isHighSurrogate()) {
            --length;
        }
        text.truncate(length);
    }
    ShowText(text);
}

namespace {

// Head of a chain of running operations: the innermost is here, and each one's m_outer points to
// the operation it interrupted.
StoppableOperation*& runningOperation()
{
    static StoppableOperation* running = nullptr;
    return running;
}

} // namespace

// Puts itself at the head of the chain and remembers the previous head. The destructor restores
// that head unchecked, so nested operations must end innermost first.
StoppableOperation::StoppableOperation(std::function<bool()> askStop)
    : m_askStop(std::move(askStop))
    , m_outer(std::exchange(runningOperation(), this))
{
}

StoppableOperation::~StoppableOperation()
{
    runningOperation() = m_outer;
    // m_close is set only after the user agreed to stop. The application is checked because
    // without it there is no event loop to run the close.
    if (m_close && qApp != nullptr) {
        // Posted, so the close runs once the operation's callers have returned.
        QTimer::singleShot(0, qApp, std::move(m_close));
    }
}

bool StoppableOperation::IsRunning()
{
    return runningOperation() != nullptr;
}

// The result tells whether an operation took the request, not what the user answered: a refusal
// also returns true, so the caller must not close. After a refusal the next request asks again;
// after consent, later requests are swallowed without a question and the first `close` is kept.
// Only the innermost operation is asked and marked.
bool StoppableOperation::OfferClose(std::function<void()> close)
{
    StoppableOperation* running = runningOperation();
    if (running == nullptr) {
        return false;
    }
    if (!running->m_stopRequested && running->m_askStop && running->m_askStop()) {
        running->m_stopRequested = true;
        running->m_close = std::move(close);
    }
    return true;
}

std::unique_ptr<ProgressWindow> OpenProgressWnd(QWidget* parent, const QString& title,
                                                bool cancelButton)
{
    // An empty std::function tests false, which leads to the real window below.
    if (const ProgressFactory& factory = installedFactory()) {
        return factory(parent, title, cancelButton);
    }
    return std::make_unique<CProgressWnd>(parent, title, false, cancelButton);
}

ProgressFactory SetProgressFactory(ProgressFactory factory)
{
    return std::exchange(installedFactory(), std::move(factory));
}

ProgressPump::ProgressPump(ProgressWindow* window, int intervalMs, int passesPerCheck, Clock clock)
    : m_window(window)
    , m_intervalMs(intervalMs)
    , m_passesPerCheck(std::max(passesPerCheck, 1))
    , m_clock(std::move(clock))
{
    if (!m_clock) {
        // The timer is shared because std::function copies its target; all copies then read the
        // same start time.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

bool ProgressPump::Pass(bool escapeCancels)
{
    // The count starts at 0, so the first pass goes straight to the clock. With 64 passes per
    // check, passes 2 to 64 stop here and pass 65 reads the clock again.
    if (!m_window || --m_passesLeft > 0) {
        return false;
    }
    m_passesLeft = m_passesPerCheck;
    const qint64 now = m_clock();
    // The time of the last pump stays as it is when it is too early, so the wait adds up over
    // several checks: with 50 ms, a pump at 0 and checks at 30 and 60, the one at 60 pumps.
    if (m_lastPump && now - *m_lastPump < m_intervalMs) {
        return false;
    }
    // Taken before pumping, so the time spent on events counts towards the next interval.
    m_lastPump = now;
    m_window->PumpMessages(escapeCancels);
    return true;
}

qint64 ProgressPercent(qint64 position, qint64 lower, qint64 upper)
{
    // Position 150 in 100..300 gives 50 * 100 / 200 = 25. Fractions are cut off, and a position
    // outside the range gives a value below 0 or above 100.
    return upper > lower ? (position - lower) * 100 / (upper - lower) : 0;
}

std::optional<QPoint> RestoredProgressPosition(int x, int y, QSize screen)
{
    // The right and bottom limits are exclusive. A default QSize is -1 by -1, so without a screen
    // no position passes.
    if (x < 0 || x >= screen.width() || y < 0 || y >= screen.height()) {
        return std::nullopt;
    }
    return QPoint(x, y);
}

ProgressState::ProgressState(QString title)
    : m_strTitle(std::move(title))
{
}

// Position and last percentage are kept, so a new range does not move the bar back to its start.
void ProgressState::SetRange(int lower, int upper, int step)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_nStep = step;
}

ProgressState::Move ProgressState::SetPos(int position)
{
    Move move;
    if (m_bCycling) {
        move.caption = FormatText(GetResString(ids::IDS_FMT_23379), {m_strTitle});
        // Past the upper limit the position restarts at 0: in 0..50 a step from 50 to 51 gives 0.
        m_nPosition = (m_nUpper > m_nLower && position <= m_nUpper) ? position : 0;
    } else {
        m_nPosition = position;
        const qint64 percent = ProgressPercent(position, m_nLower, m_nUpper);
        // The last percentage starts at 0, so the plain title stays until 1 percent is reached: in
        // 0..1000 with steps of 1, position 10 brings the first new caption.
        if (percent != m_nLastPercent) {
            m_nLastPercent = percent;
            move.caption = FormatText(GetResString(ids::IDS_FMT_23186), {m_strTitle, percent});
        }
    }
    move.position = m_nPosition;
    return move;
}

CProgressWnd::CProgressWnd(QWidget* parent, const QString& title, bool smooth, bool cancelButton)
    : m_bCancelButton(cancelButton)
    , m_state(GetResString(ids::IDS_PROGRESS))
    , m_strCancelLabel(GetResString(ids::IDS_CANCEL))
{
    Create(parent, title, smooth);
}

// The retired window is deleted here rather than left to the event loop, because its button's
// handler holds a pointer to this object. If the loop already deleted it, the QPointer is null and
// the delete does nothing.
CProgressWnd::~CProgressWnd()
{
    DestroyWindow();
    delete m_retired.data();
}

// Expects that no window exists, since the member pointers are simply overwritten. The controls
// must be made before LayoutControls, and the layout must set the size before the window is
// centred.
bool CProgressWnd::Create(QWidget* parent, const QString& title, bool smooth)
{
    if (!parent) {
        parent = GetMainWnd();
    }
    m_state.SetTitle(title);

    auto* window = new ProgressWidget(parent);
    m_window = window;
    window->setCursor(Qt::BusyCursor);
    window->setFocusPolicy(Qt::StrongFocus);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setWindowTitle(title);

    const QFont font = QApplication::font("QMessageBoxLabel");
    m_text = new QLabel(window);
    SetCtlId(m_text, IDC_PROGRESS_TEXT);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setFont(font);

    // The style draws the bar; a smooth bar and a segmented one look alike in it.
    Q_UNUSED(smooth);
    m_bar = new QProgressBar(window);
    SetCtlId(m_bar, IDC_PROGRESS_BAR);
    m_bar->setTextVisible(false);
    // Uses the range held in the state, so a window created again after DestroyWindow starts with
    // the last range set.
    const auto [barLower, barUpper] = barRange(m_state.Lower(), m_state.Upper());
    m_bar->setRange(barLower, barUpper);
    m_bar->setValue(barLower);

    if (m_bCancelButton) {
        m_cancel = new QPushButton(m_strCancelLabel, window);
        SetCtlId(m_cancel, IDC_PROGRESS_CANCEL);
        m_cancel->setFont(font);
        // The window is the connection's context, so the connection ends with it.
        QObject::connect(m_cancel, &QPushButton::clicked, window, [this] { OnCancel(); });
    }

    LayoutControls(m_nTextLines, 390);
    if (m_bKeepPosition) {
        RestorePosition();
    } else {
        CentreWindow();
    }
    Show();
    return true;
}

// Works from top to bottom: the text height comes from measuring a sample of `lines` pieces, the
// button hangs below the text at its right edge, and the bar takes the rest of the button's row.
void CProgressWnd::LayoutControls(int lines, int textWidth)
{
    const QFontMetrics metrics(m_text->font());
    QString sample = GetResString(ids::IDS_M_23339);
    for (int line = 1; line < lines; ++line) {
        sample += GetResString(ids::IDS_M_23302);
    }
    const int textHeight =
        metrics.boundingRect(QRect(0, 0, textWidth, 0), Qt::AlignLeft | Qt::AlignTop, sample)
            .height();
    const QRect text(10, 10, textWidth, textHeight);
    m_text->setGeometry(text);

    const int edge = m_window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const QString label = m_strCancelLabel + GetResString(ids::IDS_TWO_SPACES);
    const QFontMetrics buttonMetrics(QApplication::font("QMessageBoxLabel"));
    const QSize buttonSize(buttonMetrics.horizontalAdvance(label) + 4 * edge,
                           buttonMetrics.height() + 3 * edge);
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. Text 390 wide from x
    // = 10 has right() 399, so a button 80 wide starts at 320 and ends flush with the text.
    const QRect button(QPoint(text.right() + 1 - buttonSize.width(), text.bottom() + 1 + 10),
                       buttonSize);
    if (m_cancel) {
        m_cancel->setGeometry(button);
    }

    // The bar's row is kept whether or not there is a Cancel button.
    m_bar->setGeometry(QRect(QPoint(text.left(), button.top() + edge),
                             QPoint(button.left() - 10 - 1, button.bottom() - edge)));
    m_window->setFixedSize(textWidth + 20, button.bottom() + 1 + 10);
}

void CProgressWnd::RestorePosition()
{
    const QString section = GetResString(ids::IDS_PROGRESSSETTINGS);
    // The default of -1 fails the range test in RestoredProgressPosition, so a position that was
    // never stored leads to centring.
    const int x = ProfileInt(section, GetResString(ids::IDS_X), -1);
    const int y = ProfileInt(section, GetResString(ids::IDS_Y), -1);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const std::optional<QPoint> position =
        RestoredProgressPosition(x, y, screen ? screen->size() : QSize());
    if (position) {
        m_window->move(*position);
    } else {
        CentreWindow();
    }
}

void CProgressWnd::SavePosition()
{
    if (!m_window) {
        return;
    }
    const QString section = GetResString(ids::IDS_PROGRESSSETTINGS);
    const QPoint position = m_window->pos();
    // Both coordinates in one save of the settings.
    AppProfileBatch batch;
    WriteProfileInt(section, GetResString(ids::IDS_X), position.x());
    WriteProfileInt(section, GetResString(ids::IDS_Y), position.y());
}

void CProgressWnd::CentreWindow()
{
    QRect area;
    if (const QWidget* owner = m_window->parentWidget()) {
        // The parent may be a widget inside a window, so the area is that of its top-level window,
        // frame included.
        area = owner->window()->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    QRect frame(QPoint(), m_window->size());
    frame.moveCenter(area.center());
    m_window->move(frame.topLeft());
}

// False after a cancel even while a hidden window object still exists. Steps, texts and Show then
// do nothing, so an operation that has not yet looked at IsCancelled cannot bring the window back.
bool CProgressWnd::HasWindow() const
{
    return m_window && !m_bCancelled;
}

QWidget* CProgressWnd::Window() const
{
    return m_window.data();
}

QPushButton* CProgressWnd::CancelButton() const
{
    return m_cancel.data();
}

bool CProgressWnd::BeginModal(const QString& title, bool smooth)
{
    if (!m_window && !Create(GetMainWnd(), title, smooth)) {
        return false;
    }
    if (!m_bModal) {
        // Qt applies a change of modality when the window is next shown.
        const bool shown = m_window->isVisible();
        m_window->hide();
        m_window->setWindowModality(Qt::WindowModal);
        if (shown) {
            Show();
        }
        m_bModal = true;
    }
    return true;
}

void CProgressWnd::SetRange(int lower, int upper, int step)
{
    if (!HasWindow()) {
        return;
    }
    const auto [barLower, barUpper] = barRange(lower, upper);
    m_bar->setRange(barLower, barUpper);
    m_state.SetRange(lower, upper, step);
}

void CProgressWnd::SetCycling(bool on)
{
    m_state.SetCycling(on);
    if (on) {
        // Gives the wrap a range of its own, 51 positions from 0 to 50. Switching cycling off
        // leaves this range in place until SetRange is called.
        SetRange(0, 50, 1);
    }
}

int CProgressWnd::StepIt()
{
    if (!HasWindow()) {
        return m_state.Position();
    }
    Show();
    // Adds in 64 bits and clamps, so a step near the limits of int cannot overflow.
    return SetPos(clampToInt(qint64{m_state.Position()} + m_state.Step()));
}

int CProgressWnd::SetPos(int position)
{
    if (!HasWindow()) {
        return m_state.Position();
    }
    Show();
    const ProgressState::Move move = m_state.SetPos(position);
    if (move.caption) {
        m_window->setWindowTitle(*move.caption);
    }
    const int previous = m_bar->value();
    // Only the bar is clamped; the state keeps the requested position. At 150 in 0..100 the bar
    // stands at 100, while the next StepIt goes on from 150.
    moveBar(*m_bar, std::clamp(move.position, m_bar->minimum(), m_bar->maximum()));
    return previous;
}

void CProgressWnd::ShowText(const QString& text)
{
    if (HasWindow()) {
        m_text->setText(text);
    }
}

void CProgressWnd::Show()
{
    if (HasWindow() && !m_window->isVisible()) {
        // Must be set before show() to take effect; it keeps the window from taking the focus when
        // a step shows it.
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        m_window->show();
        m_window->update();
    }
}

void CProgressWnd::Hide()
{
    if (m_window && m_window->isVisible()) {
        m_window->hide();
    }
}

// A modal window first takes the focus back if another window has it. The handled events may
// cancel and destroy the window, so nothing after processEvents touches it; the scope only removes
// its frame.
void CProgressWnd::PumpMessages(bool escapeCancels)
{
    if (m_bModal && HasWindow()) {
        const QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != m_window) {
            m_window->activateWindow();
            m_window->setFocus();
        }
    }
    if (m_bCancelled || IsAppQuitPending()) {
        return;
    }
    const PumpWatcher::Scope pumping(this, escapeCancels);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CProgressWnd::OnCancel()
{
    if (m_bCancelled) {
        return;
    }
    // Set before anything else, so a second call returns early and Show refuses from here on.
    // Nothing resets it: a cancelled object stays cancelled.
    m_bCancelled = true;
    Hide();
    // A modal window goes at once; one that is not modal is only hidden and remains until
    // DestroyWindow or the destructor.
    if (m_bModal) {
        DestroyWindow();
    }
    if (QWidget* main = GetMainWnd()) {
        main->raise();
        main->activateWindow();
    }
}

bool CProgressWnd::DestroyWindow()
{
    if (!m_window) {
        return false;
    }
    // The position has to be saved while m_window is still set, because SavePosition reads it from
    // there. A second call finds no window, saves nothing and returns false.
    if (m_bKeepPosition) {
        SavePosition();
    }
    ProgressWidget* window = m_window;
    window->hide();
    if (m_bModal) {
        window->setWindowModality(Qt::NonModal);
        m_bModal = false;
    }
    // Cleared now although the deletion comes later, so HasWindow is false at once and BeginModal
    // can create a new window.
    m_window = nullptr;
    m_text = nullptr;
    m_bar = nullptr;
    m_cancel = nullptr;
    // The window may be closing from inside its own button's click, so it goes once that is
    // done (or with this object, whichever comes first).
    m_retired = window;
    window->deleteLater();
    return true;
}
