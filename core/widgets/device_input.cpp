/*
 * Provides an on-screen keyboard and the font changes that go with text entry. The panel registers
 * itself in a file-wide pointer, through which the free functions show, hide and query it. Its
 * keys send key events to the widget that has the focus, which works because neither the panel nor
 * its buttons take the focus. A separate event filter switches the font of combo box edit fields
 * as focus comes and goes.
 */
#include "core/widgets/device_input.h"

#include "core/values/resource_strings.h"
#include "core/widgets/template_dialog.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace {

// A QPointer turns null when the panel is destroyed, so the functions below work with or without a
// panel.
QPointer<InputPanel> g_inputPanel;

constexpr int kPanelHeight = 80;

/// Gives a combo box's edit field its focus font as the focus comes and goes.
class ComboFocusFont : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QWidget*>(watched);
        if (edit && event->type() == QEvent::FocusIn)
            SetWindowFontFace(edit, GetResString(ids::IDS_SYSTEM), 10.0);
        else if (edit && event->type() == QEvent::FocusOut)
            SetWindowFontFace(edit, GetResString(ids::IDS_TAHOMA_23322), 8.5);
        // Returning false lets the edit field handle the focus event itself as well.
        return false;
    }
};

} // namespace

InputPanel::InputPanel(QWidget* screen, QWidget* bar)
    : QWidget(screen, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowStaysOnTopHint)
    , m_screen(screen)
    , m_bar(bar)
{
    setObjectName(QStringLiteral("inputPanel"));
    // Showing the panel must not activate it: the window being typed into would lose the focus,
    // and Type would have no target.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    // Each row has ten characters, one per grid column. The bottom row fills the same ten columns
    // with a space key of 6 and an erase key of 4.
    const QStringList rows = {QStringLiteral("1234567890"), QStringLiteral("qwertyuiop"),
                              QStringLiteral("asdfghjkl."), QStringLiteral("zxcvbnm,:-")};
    const auto addKey = [&](const QString& label, const QString& key, int row, int column,
                            int span) {
        auto* button = new QToolButton(this);
        button->setText(label);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(false);
        // The keys share the panel's fixed size, whatever their text would ask.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // The key is captured by value because the lambda outlives this call.
        connect(button, &QToolButton::clicked, this, [this, key] { Type(key); });
        layout->addWidget(button, row, column, 1, span);
    };
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size(); ++column)
            addKey(rows[row].mid(column, 1), rows[row].mid(column, 1), row, column, 1);
    }
    addKey(QStringLiteral("space"), QStringLiteral(" "), rows.size(), 0, 6);
    addKey(QStringLiteral("<-"), QStringLiteral("\b"), rows.size(), 6, 4);
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    setFixedHeight(kPanelHeight);
    SetInputPanel(this);
}

InputPanel::~InputPanel()
{
    // Another panel may have registered since; its registration is left alone.
    if (g_inputPanel == this)
        g_inputPanel = nullptr;
}

void InputPanel::Raise()
{
    show();
    raise();
}

void InputPanel::showEvent(QShowEvent* event)
{
    if (m_screen) {
        const QWidget* window = m_screen->window();
        // In a window 320 high with a bar whose top is at 294, the panel's top goes to 214.
        // Without a visible bar it goes to 240.
        const int bottom =
            m_bar && m_bar->isVisible() ? m_bar->mapTo(window, QPoint(0, 0)).y() : window->height();
        setFixedWidth(window->width());
        move(window->mapToGlobal(QPoint(0, bottom - kPanelHeight)));
    }
    // The panel is docked before the base class and the signal run, so listeners find it in its
    // final place.
    QWidget::showEvent(event);
    emit stateChanged(true);
}

void InputPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit stateChanged(false);
}

void InputPanel::Type(const QString& key)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    // Erasing is sent as the Backspace key without text. Other keys are sent as text with key code
    // 0, and edit fields insert that text.
    const bool erase = key == QStringLiteral("\b");
    const int code = erase ? Qt::Key_Backspace : 0;
    const QString text = erase ? QString() : key;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void SetInputPanel(InputPanel* panel)
{
    g_inputPanel = panel;
}

InputPanel* GetInputPanel()
{
    return g_inputPanel;
}

bool IsInputPanelUp()
{
    return g_inputPanel && g_inputPanel->isVisible();
}

bool ShowInputPanel()
{
    if (g_inputPanel)
        g_inputPanel->Raise();
    return true;
}

bool HideInputPanel()
{
    if (IsInputPanelUp())
        g_inputPanel->hide();
    return true;
}

void SetWindowFontFace(QWidget* window, const QString& face, qreal points, bool bold, bool italic)
{
    if (!window)
        return;
    QFont font(face);
    // 8.5 points give 96 * 8.5 / 72 = 11.33, cut to 11 pixels, and 10 points give 13. The minimum
    // of 1 is there because Qt rejects a pixel size of 0 or less.
    font.setPixelSize(std::max(1, static_cast<int>(kDeviceDotsPerInch * points / 72.0)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    window->setFont(font);
    window->update();
}

void InstallComboFocusFont(QWidget* dialog)
{
    if (!dialog)
        return;
    // The filter is a child of the dialog and is destroyed with it. Combo boxes added after this
    // call are not covered, and those without an edit field are skipped.
    auto* filter = new ComboFocusFont(dialog);
    for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
        if (QLineEdit* edit = combo->lineEdit())
            edit->installEventFilter(filter);
    }
}
