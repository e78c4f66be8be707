/*
 * Gives the line edits and several-line edits below a dialog a tap-and-hold menu with cut, copy,
 * paste, clear and select all. Attach places a watcher on each field; a hold leads to ShowMenu,
 * which builds the menu from the program's resources and hands the chosen command to Execute.
 * Field hides the differences between the two kinds of widget. Paste and Cut compute the new text
 * and caret without touching a widget, and Execute writes the result back as a whole.
 */
#include "core/widgets/edit_menu.h"

#include "core/values/resource_strings.h"
#include "core/widgets/tap_and_hold.h"
#include "resources/ids_handheld.h"
#include "resources/resource_module.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <memory>

namespace {

/// What the menu needs of a line edit or a several-line edit.
class Field {
public:
    // At most one of the two casts succeeds. For another kind of widget both pointers are null and
    // the methods below return empty values or do nothing.
    explicit Field(QWidget* widget)
        : m_line(qobject_cast<QLineEdit*>(widget))
        , m_plain(qobject_cast<QPlainTextEdit*>(widget))
    {
    }

    bool IsValid() const { return m_line || m_plain; }

    QString Text() const
    {
        return m_line ? m_line->text() : m_plain ? m_plain->toPlainText() : QString();
    }

    /// The selection [start, end); start == end is the caret.
    std::pair<int, int> Selection() const
    {
        if (m_line) {
            // QLineEdit reports a selection start of -1 when nothing is selected, so the caret
            // position is returned for both ends instead.
            if (!m_line->hasSelectedText())
                return {m_line->cursorPosition(), m_line->cursorPosition()};
            return {m_line->selectionStart(), m_line->selectionEnd()};
        }
        if (m_plain) {
            const QTextCursor cursor = m_plain->textCursor();
            return {cursor.selectionStart(), cursor.selectionEnd()};
        }
        return {0, 0};
    }

    int MaxChars() const
    {
        QWidget* widget = m_line ? static_cast<QWidget*>(m_line) : m_plain;
        const QVariant limit = widget ? widget->property(kMaxCharsProperty) : QVariant();
        // A result of 0 means no limit. A line edit uses the smaller of the property and its own
        // maximum: with 50 and 32767 it is 50, and without the property it is 32767.
        int result = limit.isValid() ? limit.toInt() : 0;
        if (m_line && (result <= 0 || m_line->maxLength() < result))
            result = m_line->maxLength();
        return result;
    }

    void SetText(const QString& text, int caret)
    {
        if (m_line) {
            // Setting the text moves the caret to the end and clears the undo history, so the
            // caret has to be placed afterwards.
            m_line->setText(text);
            m_line->setCursorPosition(caret);
        } else if (m_plain) {
            m_plain->setPlainText(text);
            QTextCursor cursor = m_plain->textCursor();
            cursor.setPosition(std::min(caret, static_cast<int>(text.size())));
            m_plain->setTextCursor(cursor);
        }
    }

    void Select(int start, int end)
    {
        if (m_line) {
            m_line->setSelection(start, end - start);
        } else if (m_plain) {
            QTextCursor cursor = m_plain->textCursor();
            // The first call drops the old selection and anchors at `start`; the second moves the
            // caret to `end` and keeps that anchor.
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            m_plain->setTextCursor(cursor);
        }
    }

    void SelectAll()
    {
        if (m_line) {
            m_line->selectAll();
            m_line->setFocus();
        } else if (m_plain) {
            m_plain->selectAll();
            m_plain->setFocus();
        }
    }

private:
    QLineEdit* m_line;
    QPlainTextEdit* m_plain;
};

/// The field a tap-and-hold watcher stands for: a several-line edit is held on its viewport.
QWidget* FieldOf(QWidget* watched)
{
    // The viewport is turned back into the edit that owns it; other widgets are returned
    // unchanged.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(watched ? watched->parentWidget() : nullptr);
        plain && plain->viewport() == watched)
        return plain;
    return watched;
}

bool ClipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

QString SelectedText(const Field& field)
{
    const auto [start, end] = field.Selection();
    return field.Text().mid(start, end - start);
}

} // namespace

namespace edit_menu {

EditMenuState MenuState(bool textEmpty, bool hasSelection, bool clipboardHasText)
{
    // The values fill the structure by position, so their order must match its fields. The first
    // two depend on the selection, the third on the clipboard, and the last two on the field
    // having text.
    return {hasSelection, hasSelection, clipboardHasText, !textEmpty, !textEmpty};
}

EditChange Paste(const QString& text, int start, int end, const QString& pasted, int maxChars)
{
    // The range is forced into the text, and `end` is not allowed before `start`: 5 and 2 become
    // the empty range 5 to 5.
    start = std::clamp(start, 0, static_cast<int>(text.size()));
    end = std::clamp(end, start, static_cast<int>(text.size()));
    QString inserted = pasted;
    if (maxChars > 0) {
        // The selected characters make room for the new ones. Pasting "WXYZ" over positions 2 to 4
        // of "abcdef" with a limit of 7 keeps 4 characters and leaves room for 3, giving "abWXYef"
        // with the caret at 5. With no room left, the selection is still removed.
        const qsizetype kept = text.size() - (end - start);
        inserted.truncate(std::max<qsizetype>(0, maxChars - kept));
    }
    return {text.left(start) + inserted + text.mid(end), start + static_cast<int>(inserted.size())};
}

EditChange Cut(const QString& text, int start, int end)
{
    start = std::clamp(start, 0, static_cast<int>(text.size()));
    end = std::clamp(end, start, static_cast<int>(text.size()));
    // Cutting 2 to 4 from "abcdef" gives "abef" with the caret at 2.
    return {text.left(start) + text.mid(end), start};
}

} // namespace edit_menu

CEditMenuHook::CEditMenuHook(QObject* parent)
    : QObject(parent)
{
}

CEditMenuHook::~CEditMenuHook()
{
    // The watchers are created on the fields, not on this object, so they are deleted explicitly
    // here.
    Detach();
}

bool CEditMenuHook::Attach(QWidget* dialog)
{
    // Starting from a detached state keeps a second call from putting two watchers on one field.
    Detach();
    if (!dialog)
        return false;
    // The search covers children at any depth, but fields added to the dialog later need another
    // Attach.
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        QWidget* watched = nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(child)) {
            // Spin boxes and date pickers are no edit fields of their own.
            if (!qobject_cast<QAbstractSpinBox*>(line->parentWidget()))
                watched = line;
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(child)) {
            // The viewport is the widget that receives the mouse events of a several-line edit.
            watched = plain->viewport();
        }
        if (!watched)
            continue;
        // The held field shows this menu in place of its own.
        FieldOf(watched)->setContextMenuPolicy(Qt::NoContextMenu);
        auto* hold = new TapAndHold(watched);
        // The press that starts a hold moves the caret and drops the selection; a hold inside
        // the selected text gets it back, so that Cut and Copy act on it.
        auto selection = std::make_shared<std::pair<int, int>>();
        // The two handlers share one stored range: the press fills it and the hold uses it and
        // then empties it.
        connect(hold, &TapAndHold::pressed, this,
                [watched, selection] { *selection = Field(FieldOf(watched)).Selection(); });
        connect(hold, &TapAndHold::held, this, [watched, selection](const QPoint& point) {
            Field field(FieldOf(watched));
            // The old range is restored only if the press left a bare caret inside it and the text
            // is still long enough. With 3 to 8 selected, a caret at 5 brings the selection back,
            // while a caret at 10 stays a caret.
            const auto [start, end] = *selection;
            const auto [caret, caretEnd] = field.Selection();
            if (start < end && caret == caretEnd && caret >= start && caret <= end &&
                end <= field.Text().size())
                field.Select(start, end);
            *selection = {};
            ShowMenu(FieldOf(watched), point);
        });
        m_fields.append(FieldOf(watched));
        m_watchers.append(hold);
    }
    return true;
}

bool CEditMenuHook::Detach()
{
    // A watcher may already be gone along with its field. Its pointer is then null, and deleting
    // null does nothing.
    for (const QPointer<QObject>& watcher : std::as_const(m_watchers))
        delete watcher.data();
    for (const QPointer<QWidget>& field : std::as_const(m_fields)) {
        if (field)
            field->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    m_watchers.clear();
    m_fields.clear();
    return true;
}

QList<QWidget*> CEditMenuHook::Fields() const
{
    QList<QWidget*> fields;
    for (const QPointer<QWidget>& field : m_fields) {
        if (field)
            fields.append(field);
    }
    return fields;
}

std::unique_ptr<QMenu> CEditMenuHook::CreateMenu(QWidget* field)
{
    auto menu = std::make_unique<QMenu>();
    const ResourceModule* module = GetResourceModule();
    const MenuResource* resource = module ? module->LoadMenu(ids::IDR_EDIT_FIELD_ACTIONS) : nullptr;
    const Field edit(field);
    // A missing menu resource or an unsupported widget gives an empty menu rather than a null
    // pointer, so ShowMenu can use the result without a check.
    if (!resource || resource->items.isEmpty() || !edit.IsValid())
        return menu;
    const auto [start, end] = edit.Selection();
    const EditMenuState state =
        edit_menu::MenuState(edit.Text().isEmpty(), end > start, ClipboardHasText());
    const auto enabled = [&state](int command) {
        switch (command) {
        case ids::ID_EDIT_FIELD_CUT:
            return state.cut;
        case ids::ID_EDIT_FIELD_COPY:
            return state.copy;
        case ids::ID_EDIT_FIELD_PASTE:
            return state.paste;
        case ids::ID_EDIT_FIELD_CLEAR:
            return state.clear;
        case ids::ID_EDIT_FIELD_SELECT_ALL:
            return state.selectAll;
        default:
            return false;
        }
    };
    // The entries come from inside the first top-level item of the resource, which the check above
    // has shown to exist.
    for (const MenuItemResource& item : resource->items.first().items) {
        if (item.kind == MenuItemResource::Kind::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        // The command id travels in the action's data, where ShowMenu reads it once the user has
        // chosen. A command not listed in `enabled` appears greyed out.
        action->setData(item.commandId);
        action->setEnabled(enabled(item.commandId));
    }
    return menu;
}

QPoint CEditMenuHook::MenuPoint(const QWidget* field, const QMenu& menu, const QPoint& globalPoint)
{
    // The menu opens at the held point but stays on the device's screen, the field's window.
    const QWidget* window = field ? field->window() : nullptr;
    if (!window)
        return globalPoint;
    const QRect screen(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QSize size = menu.sizeHint();
    QPoint point = globalPoint;
    // QRect's right edge is left + width - 1, hence the + 1. In a window 240 wide at 0, a menu 100
    // wide held at 200 moves to 140. The outer maximum keeps the left edge visible when the menu
    // is wider than the window.
    point.setX(std::max(screen.left(), std::min(point.x(), screen.right() + 1 - size.width())));
    point.setY(std::max(screen.top(), std::min(point.y(), screen.bottom() + 1 - size.height())));
    return point;
}

void CEditMenuHook::ShowMenu(QWidget* field, const QPoint& globalPoint)
{
    const std::unique_ptr<QMenu> menu = CreateMenu(field);
    // The menu runs its own event loop, during which the field may be destroyed; the guarded
    // pointer shows whether it is still there. A dismissed menu gives a null action.
    QPointer<QWidget> target = field;
    if (QAction* chosen = menu->exec(MenuPoint(field, *menu, globalPoint)); chosen && target)
        Execute(target, chosen->data().toInt());
}

bool CEditMenuHook::Execute(QWidget* widget, int commandId)
{
    Field field(widget);
    if (!field.IsValid())
        return false;
    // The text and selection are read before the command runs, because writing the text resets the
    // selection.
    const QString text = field.Text();
    const auto [start, end] = field.Selection();
    switch (commandId) {
    case ids::ID_EDIT_FIELD_COPY:
    case ids::ID_EDIT_FIELD_CUT:
        // Copy and Cut share the clipboard step; Cut then takes the range out of the text if it is
        // not empty.
        QGuiApplication::clipboard()->setText(SelectedText(field));
        if (commandId == ids::ID_EDIT_FIELD_CUT && end > start) {
            const edit_menu::EditChange change = edit_menu::Cut(text, start, end);
            field.SetText(change.text, change.caret);
        }
        return true;
    case ids::ID_EDIT_FIELD_PASTE: {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // True means that the command is known, not that the text changed, so pasting without text
        // on the clipboard still counts as handled.
        if (!data || !data->hasText())
            return true;
        const edit_menu::EditChange change =
            edit_menu::Paste(text, start, end, data->text(), field.MaxChars());
        // The whole new text is written back, with the caret right after the inserted part. Paste
        // has already shortened the insertion to the field's limit.
        field.SetText(change.text, change.caret);
        return true;
    }
    case ids::ID_EDIT_FIELD_CLEAR:
        field.SetText(QString(), 0);
        return true;
    case ids::ID_EDIT_FIELD_SELECT_ALL:
        field.SelectAll();
        return true;
    default:
        return false;
    }
}
