#include "core/widgets/message_box.h"

#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/values/shown_text.h"
#include "core/widgets/app_window.h"
#include "core/widgets/check_message_box.h"
#include "core/widgets/template_dialog.h"
#include "platform/control_id.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

QMessageBox::StandardButton toStandardButton(int id)
{
    switch (id) {
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

/// A button of a box on the device is its text with this much room on each side.
constexpr int kDeviceButtonMargin = 6;

/// `text` with each of its words that is wider than `width` made breakable between any two of
/// its characters (a path, for one), so that all of it shows in a box of the device's width.
QString BreakableText(const QString& text, const QFontMetrics& metrics, int width)
{
    static const QRegularExpression word(QStringLiteral("[^\\s\\x{200B}]+"));
    QString breakable;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : word.globalMatch(text)) {
        breakable += text.mid(done, match.capturedStart() - done);
        const QString found = match.captured();
        if (metrics.horizontalAdvance(found) <= width) {
            breakable += found;
        } else {
            for (qsizetype i = 0; i < found.size(); ++i) {
                breakable += found[i];
                if (i + 1 < found.size() && !found[i].isHighSurrogate()) {
                    breakable += QChar(0x200B); // zero-width space: a place to break the line
                }
            }
        }
        done = match.capturedEnd();
    }
    return breakable + text.mid(done);
}

/// Where a box on the device goes: over the window of `owner` or the main window, whichever
/// shows; before either shows, a device screen's width in the middle of the display.
QRect DeviceScreenArea(const QWidget* owner)
{
    for (const QWidget* widget : {owner ? owner->window() : nullptr, GetMainWnd()}) {
        if (widget && widget->isVisible()) {
            return widget->frameGeometry();
        }
    }
    const QScreen* screen = QApplication::primaryScreen();
    const QRect display = screen ? screen->availableGeometry() : QRect();
    const int width = kDeviceClientArea.width();
    return {display.x() + std::max(0, (display.width() - width) / 2), display.y(), width,
            display.height()};
}

/// The standard message box with its default and Escape buttons set from the type, never
/// guessed: a Yes/No question, for one, cannot be dismissed without an answer. On the device it
/// keeps within the device's screen, its text wrapped to the width there is, and lies over the
/// device's window.
class SystemMessageBox : public QMessageBox {
public:
    SystemMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type)
        : QMessageBox(owner)
        , m_fitsDevice(GetBuildVariant() == BuildVariant::Handheld)
    {
        setWindowTitle(caption);
        // A message that quotes a stored text of any length stays a box that can be answered.
        setText(ShownLines(text));
        setTextFormat(Qt::PlainText);
        applyIcon(type);
        const int set = SystemBoxButtonSet(type);
        for (const int id : ButtonsOfSet(set)) {
            QPushButton* button = addButton(toStandardButton(id));
            SetCtlId(button, id);
            m_buttons.append({button, id});
        }
        setDefaultButton(buttonOf(SystemBoxDefaultButton(type)));
        m_escapeId = EscapeButtonOfSet(set);
        if (m_escapeId) {
            setEscapeButton(buttonOf(m_escapeId));
        }
    }

    int Run()
    {
        exec();
        for (const auto& [button, id] : m_buttons) {
            if (clickedButton() == button) {
                return id;
            }
        }
        return m_escapeId ? m_escapeId : IDCANCEL;
    }

protected:
    bool event(QEvent* event) override
    {
        // The box sizes itself for the display as it shows and at every layout request.
        const bool handled = QMessageBox::event(event);
        if (m_fitsDevice &&
            (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)) {
            FitDeviceScreen();
        }
        return handled;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel) && !m_escapeId) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (!m_escapeId) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    void FitDeviceScreen()
    {
        if (!isVisible()) {
            return;
        }
        // The window's frame, from its edges to the box's inside, fits the screen too.
        const QRect area = DeviceScreenArea(parentWidget());
        const QSize frame = frameGeometry().size() - size();
        const int limit = std::min(area.width(), kDeviceClientArea.width()) - frame.width();
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            label->setWordWrap(true);
        }
        for (QAbstractButton* button : buttons()) {
            button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) +
                                    2 * kDeviceButtonMargin);
        }
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        layout()->activate();
        const int boxWidth = std::min(width(), limit);
        const int boxHeight = layout()->hasHeightForWidth()
                                  ? layout()->totalHeightForWidth(boxWidth)
                                  : layout()->totalMinimumSize().height();
        setFixedSize(boxWidth, boxHeight);
        move(area.x() + (area.width() - boxWidth - frame.width()) / 2,
             area.y() + std::max(0, (area.height() - boxHeight - frame.height()) / 2));
        // Sizing raised a layout request of its own, which would size the box anew.
        QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
        if (label) {
            const QString breakable =
                BreakableText(label->text(), label->fontMetrics(), label->contentsRect().width());
            if (breakable != label->text()) {
                // The box is sized again, at once, for the text as it now wraps.
                label->setText(breakable);
                FitDeviceScreen();
            }
        }
    }

    void applyIcon(unsigned type)
    {
        switch (IconOfType(type)) {
        case MessageIcon::Stop:
            QMessageBox::setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::Question:
            QMessageBox::setIcon(QMessageBox::Question);
            break;
        case MessageIcon::Exclamation:
            QMessageBox::setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Information:
            QMessageBox::setIcon(QMessageBox::Information);
            break;
        case MessageIcon::User:
            setIconPixmap(QApplication::windowIcon().pixmap(32, 32));
            break;
        case MessageIcon::None:
            QMessageBox::setIcon(QMessageBox::NoIcon);
            break;
        }
    }

    QPushButton* buttonOf(int id) const
    {
        for (const auto& [button, buttonId] : m_buttons) {
            if (buttonId == id) {
                return button;
            }
        }
        return nullptr;
    }

    QList<std::pair<QPushButton*, int>> m_buttons;
    int m_escapeId = 0;
    bool m_fitsDevice;
};

class WindowMessageService : public MessageService {
public:
    MessageAnswer Show(const MessageRequest& request) override
    {
        if (request.kind == MessageRequest::Kind::SystemBox) {
            SystemMessageBox box(request.owner, request.text, request.caption, request.type);
            return {box.Run(), false};
        }
        int checked = 0;
        CCheckMessageBox box(request.owner, CheckBoxButtonSet(request.type),
                             request.withCheckBox ? &checked : nullptr);
        box.SetCaption(request.caption);
        box.SetText(request.text);
        const int button = box.DoModal();
        return {button, checked != 0};
    }
};

MessageService*& installedService()
{
    static MessageService* service = nullptr;
    return service;
}

} // namespace

MessageService& GetMessageService()
{
    static WindowMessageService windows;
    MessageService* service = installedService();
    return service ? *service : windows;
}

MessageService* SetMessageService(MessageService* service)
{
    return std::exchange(installedService(), service);
}

int AppMessageBox(QWidget* owner, const std::optional<QString>& text,
                  const std::optional<QString>& caption, unsigned type)
{
    // The handheld shows every message in the system's box, with the type it was given.
    const bool handheld = GetBuildVariant() == BuildVariant::Handheld;
    if (!handheld) {
        type = WithDefaultIcon(type);
    }
    if (!owner) {
        owner = GetMainWnd();
    }
    if (!text) {
        return IDCANCEL;
    }
    const QString& shownCaption = caption ? *caption : GetResString(ids::IDS_HOURLOOM_25662);
    if (!handheld && NeedsCheckMessageBox(*text)) {
        return ShowCheckMessageBox(owner, *text, shownCaption, type, nullptr);
    }
    MessageRequest request;
    request.kind = MessageRequest::Kind::SystemBox;
    request.owner = owner;
    request.text = *text;
    request.caption = shownCaption;
    request.type = type;
    return GetMessageService().Show(request).button;
}

int ShowCheckMessageBox(QWidget* owner, const QString& text, const std::optional<QString>& caption,
                        unsigned type, int* checkFlag)
{
    if (GetBuildVariant() == BuildVariant::Handheld) {
        // The handheld has no dialog with a check box: the system's box, left unchecked.
        if (checkFlag) {
            *checkFlag = 0;
        }
        return AppMessageBox(owner, text, caption, type);
    }
    MessageRequest request;
    request.kind = MessageRequest::Kind::CheckDialog;
    request.owner = owner ? owner : GetMainWnd();
    request.text = CheckMessageBoxText(text);
    request.caption = caption.value_or(QString());
    request.type = type;
    request.withCheckBox = checkFlag != nullptr;
    const MessageAnswer answer = GetMessageService().Show(request);
    if (checkFlag) {
        *checkFlag = answer.checked ? 1 : 0;
    }
    return answer.button;
}
