#include "shell/frame/keyboard_locks.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStatusBar>
#include <QtGui/qguiapplication_platform.h>

#include <array>
#include <cstddef>
#include <utility>

#include <dlfcn.h>

namespace {

// The X library's types and entry points used here, found in the X library the platform plugin
// has already loaded, so the program needs no X library of its own to build or start.
using XAtom = unsigned long;
using XBool = int;
using InternAtomFn = XAtom (*)(Display*, const char*, XBool);
using GetNamedIndicatorFn = XBool (*)(Display*, XAtom, int*, XBool*, void*, XBool*);

struct XFunctions {
    InternAtomFn internAtom = nullptr;
    GetNamedIndicatorFn getNamedIndicator = nullptr;
};

const XFunctions& LoadXFunctions()
{
    static const XFunctions functions = [] {
        XFunctions found;
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!library)
            return found;
        found.internAtom = reinterpret_cast<InternAtomFn>(dlsym(library, "XInternAtom"));
        found.getNamedIndicator =
            reinterpret_cast<GetNamedIndicatorFn>(dlsym(library, "XkbGetNamedIndicator"));
        return found;
    }();
    return functions;
}

/// The indicator names of the X keyboard description.
constexpr std::array<const char*, 3> kIndicatorNames = {"Caps Lock", "Num Lock", "Scroll Lock"};

/// The panes' texts, as the indicators of a status bar have them.
constexpr std::array<const char*, 3> kPaneTexts = {"CAP", "NUM", "SCRL"};

constexpr int kPollMilliseconds = 500;

} // namespace

std::optional<KeyboardLocks> ReadXKeyboardLocks()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    const XFunctions& x = LoadXFunctions();
    if (!display || !x.internAtom || !x.getNamedIndicator)
        return std::nullopt;
    std::array<bool, 3> on{};
    for (std::size_t i = 0; i < kIndicatorNames.size(); ++i) {
        // Only an indicator the keyboard already names is asked for; none is created.
        const XAtom name = x.internAtom(display, kIndicatorNames[i], 1);
        XBool state = 0;
        on[i] = name != 0 &&
                x.getNamedIndicator(display, name, nullptr, &state, nullptr, nullptr) && state;
    }
    return KeyboardLocks{on[0], on[1], on[2]};
}

KeyboardLockIndicators::KeyboardLockIndicators(QStatusBar* bar, Reader reader)
    : QObject(bar)
    , m_reader(std::move(reader))
{
    for (const char* text : kPaneTexts) {
        auto* pane = new QLabel(bar);
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QString::fromLatin1(text)) + 8);
        bar->addPermanentWidget(pane);
        m_panes.append(pane);
    }
    Refresh();
    // Keys change the states while the program has the keyboard; the poll catches changes
    // made while another program had it.
    if (qApp)
        qApp->installEventFilter(this);
    connect(&m_poll, &QTimer::timeout, this, &KeyboardLockIndicators::Refresh);
    m_poll.start(kPollMilliseconds);
}

void KeyboardLockIndicators::Refresh()
{
    const KeyboardLocks locks = m_reader ? m_reader().value_or(KeyboardLocks{}) : KeyboardLocks{};
    const std::array<bool, 3> on = {locks.caps, locks.num, locks.scroll};
    for (std::size_t i = 0; i < on.size(); ++i) {
        const QString text = on[i] ? QString::fromLatin1(kPaneTexts[i]) : QString();
        if (m_panes.at(static_cast<qsizetype>(i))->text() != text)
            m_panes.at(static_cast<qsizetype>(i))->setText(text);
    }
}

QStringList KeyboardLockIndicators::Texts() const
{
    QStringList texts;
    for (const QLabel* pane : m_panes)
        texts.append(pane->text());
    return texts;
}

bool KeyboardLockIndicators::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::ApplicationActivate)
        Refresh();
    return QObject::eventFilter(watched, event);
}
