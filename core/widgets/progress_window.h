#pragma once

// The window that long operations show while they run on the user-interface thread: a caption
// with the operation's title and percentage, a few lines of text, a bar and an optional Cancel
// button. The operation steps it and lets it pump events after each step, which keeps the
// program responsive and lets the user cancel. Operations reach it through ProgressWindow, so
// tests drive them with a silent one.

#include "platform/text_format.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

inline constexpr int IDC_PROGRESS_CANCEL = 10;
inline constexpr int IDC_PROGRESS_TEXT = 11;
inline constexpr int IDC_PROGRESS_BAR = 12;

/// What a long operation uses of its progress window. The order of use: BeginModal, SetText,
/// SetRange (or SetCycling), then per unit of work StepIt, PumpMessages and, where Cancel is
/// offered, a look at IsCancelled; finally DestroyWindow or the destructor.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    /// Makes the window modal to the main window, creating it first when it does not exist
    /// (`title` and `smooth` only matter then); false when it cannot be created.
    virtual bool BeginModal(const QString& title, bool smooth) = 0;
    virtual void SetRange(int lower, int upper, int step) = 0;
    /// On, the bar wraps to its start and the caption shows no percentage.
    virtual void SetCycling(bool on) = 0;
    /// Moves by one step; the previous bar position.
    virtual int StepIt() = 0;
    /// The previous bar position.
    virtual int SetPos(int position) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    /// Handles waiting events until none is left or the user cancels.
    virtual void PumpMessages(bool escapeCancels) = 0;
    /// Set once the user cancelled.
    virtual bool IsCancelled() const = 0;
    virtual bool DestroyWindow() = 0;

    /// Shows the filled format as the window's text, cut to kMaxTextLength characters.
    void SetText(QStringView format, std::initializer_list<FormatArg> args);

    static constexpr int kMaxTextLength = 511;

protected:
    virtual void ShowText(const QString& text) = 0;
};

/// A progress window that shows nothing and is never cancelled, for where there is no window to
/// show: each pump runs `pump`, when given.
class HiddenProgressWindow final : public ProgressWindow {
public:
    explicit HiddenProgressWindow(std::function<void()> pump = {})
        : m_pump(std::move(pump))
    {
    }

    bool BeginModal(const QString&, bool) override { return true; }
    void SetRange(int, int, int) override {}
    void SetCycling(bool) override {}
    int StepIt() override { return 0; }
    int SetPos(int) override { return 0; }
    void Show() override {}
    void Hide() override {}
    void PumpMessages(bool) override
    {
        if (m_pump)
            m_pump();
    }
    bool IsCancelled() const override { return false; }
    bool DestroyWindow() override { return true; }

protected:
    void ShowText(const QString&) override {}

private:
    std::function<void()> m_pump;
};

/// Opens a progress window through the installed factory (the real window by default).
std::unique_ptr<ProgressWindow> OpenProgressWnd(QWidget* parent, const QString& title,
                                                bool cancelButton);

/// Lets a loop that does a small piece of work per pass keep its progress window responsive
/// without handling events on every pass, which for a hundred thousand rows costs more than the
/// rows: the window pumps on the first pass and then once at least `intervalMs` went by. The
/// clock is read only every `passesPerCheck` passes, so a pass that pumps nothing costs a count.
class ProgressPump {
public:
    /// Milliseconds from any fixed start.
    using Clock = std::function<qint64()>;

    static constexpr int kIntervalMs = 50;
    static constexpr int kPassesPerCheck = 64;

    /// A null `window` makes every pass a no-op; an empty `clock` uses a steady clock.
    explicit ProgressPump(ProgressWindow* window, int intervalMs = kIntervalMs,
                          int passesPerCheck = kPassesPerCheck, Clock clock = {});

    /// One pass of the loop; pumps the window when due. True when it pumped.
    bool Pass(bool escapeCancels = false);

private:
    ProgressWindow* m_window;
    int m_intervalMs;
    int m_passesPerCheck;
    int m_passesLeft = 0; ///< passes until the clock is read again
    Clock m_clock;
    std::optional<qint64> m_lastPump;
};

/// A long operation that the user may stop, for as long as it runs. A close request of the
/// program meanwhile must not close the window under it: the main window hands the request to
/// the operation (OfferClose), which asks the user; when the answer is to stop, the operation
/// ends as it does on Cancel and the program closes once it has.
class StoppableOperation {
public:
    /// `askStop` asks the user and returns true when the operation is to stop.
    explicit StoppableOperation(std::function<bool()> askStop);
    /// Posts the close a stop was asked for, now that the operation is over.
    ~StoppableOperation();
    StoppableOperation(const StoppableOperation&) = delete;
    StoppableOperation& operator=(const StoppableOperation&) = delete;

    /// True once the user chose to stop through a close request.
    bool IsStopRequested() const { return m_stopRequested; }

    /// True while an operation runs.
    static bool IsRunning();
    /// Hands a close request to the running operation: when the user chooses to stop it,
    /// `close` runs after the operation has ended. False when none runs.
    static bool OfferClose(std::function<void()> close);

private:
    std::function<bool()> m_askStop;
    std::function<void()> m_close;
    bool m_stopRequested = false;
    StoppableOperation* m_outer;
};

using ProgressFactory = std::function<std::unique_ptr<ProgressWindow>(
    QWidget* parent, const QString& title, bool cancelButton)>;

/// Installs the factory OpenProgressWnd uses (an empty one restores the real window) and returns
/// the one it replaces.
ProgressFactory SetProgressFactory(ProgressFactory factory);

/// The bar position, range and caption of a progress window, without the window.
class ProgressState {
public:
    explicit ProgressState(QString title);

    struct Move {
        int position = 0;               ///< where the bar now stands
        std::optional<QString> caption; ///< the new caption, when it changes
    };

    void SetRange(int lower, int upper, int step);
    void SetCycling(bool on) { m_bCycling = on; }
    /// The caption and bar position for a move to `position`. The caption is rewritten only
    /// when the whole percentage changes, so thousands of steps cost about a hundred updates.
    Move SetPos(int position);

    const QString& Title() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    bool IsCycling() const { return m_bCycling; }
    int Position() const { return m_nPosition; }
    int Step() const { return m_nStep; }
    int Lower() const { return m_nLower; }
    int Upper() const { return m_nUpper; }

private:
    QString m_strTitle;
    bool m_bCycling = false;
    int m_nPosition = 0;
    qint64 m_nLastPercent = 0;
    int m_nStep = 1;
    int m_nUpper = 100;
    int m_nLower = 0;
};

/// Whole percentage of `position` in lower..upper, in 64-bit arithmetic; 0 for an empty range.
qint64 ProgressPercent(qint64 position, qint64 lower, qint64 upper);

/// The remembered top-left corner when it lies on a screen of `screen` size; nothing (centre
/// the window) when it was never stored (-1) or lies off the screen.
std::optional<QPoint> RestoredProgressPosition(int x, int y, QSize screen);

class ProgressWidget;

/// The progress window.
class CProgressWnd final : public ProgressWindow {
public:
    /// Creates and shows the window; a null `parent` means the main window.
    CProgressWnd(QWidget* parent, const QString& title, bool smooth = false,
                 bool cancelButton = true);
    ~CProgressWnd() override;
    CProgressWnd(const CProgressWnd&) = delete;
    CProgressWnd& operator=(const CProgressWnd&) = delete;

    bool Create(QWidget* parent, const QString& title, bool smooth);
    bool BeginModal(const QString& title, bool smooth) override;
    void SetRange(int lower, int upper, int step) override;
    void SetCycling(bool on) override;
    int StepIt() override;
    int SetPos(int position) override;
    void Show() override;
    void Hide() override;
    void PumpMessages(bool escapeCancels) override;
    bool IsCancelled() const override { return m_bCancelled; }
    bool DestroyWindow() override;

    /// Cancel: the button, Escape while pumping, or a click on the button while modal.
    void OnCancel();

    bool IsModal() const { return m_bModal; }
    bool WantsCancelButton() const { return m_bCancelButton; }
    /// The window, or null when it does not exist (never created, destroyed, or closed after a
    /// cancel).
    QWidget* Window() const;
    /// The Cancel button, or null.
    QPushButton* CancelButton() const;

protected:
    void ShowText(const QString& text) override;

private:
    bool HasWindow() const;
    void LayoutControls(int lines, int textWidth);
    void RestorePosition();
    void SavePosition();
    void CentreWindow();

    bool m_bCancelButton;
    bool m_bCancelled = false;
    bool m_bModal = false;
    bool m_bKeepPosition = true;
    ProgressState m_state;
    int m_nTextLines = 4;
    QString m_strCancelLabel;
    QPointer<ProgressWidget> m_window;
    QPointer<ProgressWidget> m_retired; ///< a closed window waiting for deletion
    QPointer<QLabel> m_text;
    QPointer<QProgressBar> m_bar;
    QPointer<QPushButton> m_cancel;
};
