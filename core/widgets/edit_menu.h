#pragma once

// The handheld's tap-and-hold edit menu: every edit field of a dialog (a line edit, the edit of
// a combo box, a note) offers Cut, Copy, Paste, Clear and Select All when held, as the device
// has neither a right button nor clipboard keys.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>

class QMenu;
class QWidget;

/// A widget property that limits the characters of an edit that has no limit of its own (a
/// note); a line edit's maximum length counts as well.
inline constexpr char kMaxCharsProperty[] = "maxChars";

/// Which items of the menu can be chosen.
struct EditMenuState {
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool clear = false;
    bool selectAll = false;
    bool operator==(const EditMenuState&) const = default;
};

namespace edit_menu {

/// Clear and Select All need text, Cut and Copy a selection, Paste text on the clipboard.
EditMenuState MenuState(bool textEmpty, bool hasSelection, bool clipboardHasText);

/// An edit's text after a change and where its caret goes.
struct EditChange {
    QString text;
    int caret = 0;
    bool operator==(const EditChange&) const = default;
};

/// `pasted` in place of the selection [start, end) of `text` (at the caret when start == end),
/// the caret after it. With `maxChars` > 0 the pasted text is cut so that the result keeps to
/// that many characters.
EditChange Paste(const QString& text, int start, int end, const QString& pasted, int maxChars);
/// `text` without the selection [start, end), the caret where it began.
EditChange Cut(const QString& text, int start, int end);

} // namespace edit_menu

/// The edit menu of the edit fields of one dialog or page.
class CEditMenuHook : public QObject {
    Q_OBJECT

public:
    explicit CEditMenuHook(QObject* parent = nullptr);
    ~CEditMenuHook() override;

    /// Gives every edit field below `dialog` the menu: line edits (those of combo boxes
    /// included, those inside spin boxes and date pickers not) and several-line edits. False
    /// for no dialog. Attaching again first detaches.
    bool Attach(QWidget* dialog);
    /// Takes the menu away from every field; true.
    bool Detach();
    bool IsAttached() const { return !m_fields.isEmpty(); }
    /// The fields that have the menu.
    QList<QWidget*> Fields() const;

    /// The menu for `field` with its items greyed as the field and the clipboard stand; each
    /// item's data is its command id.
    static std::unique_ptr<QMenu> CreateMenu(QWidget* field);
    /// Shows the menu at `globalPoint` and carries out the chosen item.
    static void ShowMenu(QWidget* field, const QPoint& globalPoint);
    /// Where the menu for `field` held at `globalPoint` opens: there, moved back inside the
    /// field's window where it would reach past its edges.
    static QPoint MenuPoint(const QWidget* field, const QMenu& menu, const QPoint& globalPoint);
    /// Carries out command `commandId` of the menu on `field`; false for another id.
    static bool Execute(QWidget* field, int commandId);

private:
    QList<QPointer<QWidget>> m_fields;
    QList<QPointer<QObject>> m_watchers;
};
