// The handheld's tap-and-hold edit menu, its input panel and the combo boxes' focus font.

#include "core/values/resource_strings.h"
#include "core/widgets/device_input.h"
#include "core/widgets/edit_menu.h"
#include "core/widgets/tap_and_hold.h"
#include "core/widgets/template_dialog.h"
#include "platform/resource_library.h"
#include "resources/ids_handheld.h"
#include "tests/support/scoped_slot.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Each test gets the handheld's resources installed as the resource module and an empty clipboard.
// Items() then reduces the menu built for a field to its commands and their enabled states, so
// tests can compare menus without opening them.
class EditMenu : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves m_installed null, and GoogleTest then does not run the
        // test's body.
        ASSERT_TRUE(m_library.Load(QStringLiteral(HOURLOOM_HOST_PROGRAMS "/handheld")))
            << m_library.ErrorString().toStdString();
        m_installed = std::make_unique<Installed>(m_library.Module());
        // The clipboard is shared by the whole process, so text left there by an earlier test
        // would enable Paste in the check on an empty field.
        QGuiApplication::clipboard()->clear();
    }

    /// The enabled state of each item of the menu for `field`, by command.
    static QMap<int, bool> Items(QWidget* field)
    {
        // QMap keeps its keys sorted, so the result is in the order of the command numbers and not
        // in the order of the menu.
        QMap<int, bool> items;
        const std::unique_ptr<QMenu> menu = CEditMenuHook::CreateMenu(field);
        for (const QAction* action : menu->actions()) {
            // A separator with no data would otherwise be entered as command 0.
            if (!action->isSeparator())
                items.insert(action->data().toInt(), action->isEnabled());
        }
        return items;
    }

    using Installed = testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule>;
    // Declared before m_installed and therefore destroyed after it, so the library outlives the
    // slot object made from its module.
    ResourceLibrary m_library;
    std::unique_ptr<Installed> m_installed;
};

TEST_F(EditMenu, GreysWhatTheTextTheSelectionAndTheClipboardDoNotAllow)
{
    struct Case {
        bool empty, selection, clipboard;
        EditMenuState state;
    };
    // In the expected states the first two flags follow the selection, the third follows the
    // clipboard, and the last two are on whenever the field has text.
    const Case cases[] = {
        {true, false, false, {false, false, false, false, false}},
        {true, false, true, {false, false, true, false, false}},
        {false, false, false, {false, false, false, true, true}},
        {false, true, false, {true, true, false, true, true}},
        {false, true, true, {true, true, true, true, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edit_menu::MenuState(c.empty, c.selection, c.clipboard), c.state)
            << c.empty << c.selection << c.clipboard;

    // The menu of an empty field: only Paste, and that only with text on the clipboard.
    QLineEdit field;
    using namespace ids;
    const QList<int> order = {ID_EDIT_FIELD_CUT, ID_EDIT_FIELD_COPY, ID_EDIT_FIELD_PASTE,
                              ID_EDIT_FIELD_CLEAR, ID_EDIT_FIELD_SELECT_ALL};
    // Paste comes last because its command has the highest number of the five; the keys say
    // nothing about its place in the menu.
    EXPECT_EQ(Items(&field).keys(),
              QList<int>({ID_EDIT_FIELD_CUT, ID_EDIT_FIELD_COPY, ID_EDIT_FIELD_CLEAR,
                          ID_EDIT_FIELD_SELECT_ALL, ID_EDIT_FIELD_PASTE}));
    EXPECT_EQ(Items(&field).values(), QList<bool>({false, false, false, false, false}));
    QGuiApplication::clipboard()->setText(QStringLiteral("de"));
    EXPECT_TRUE(Items(&field).value(ID_EDIT_FIELD_PASTE));
    field.setText(QStringLiteral("abc"));
    // One selected letter, "b", allows Cut and Copy, the text allows Clear and Select All, and
    // "de" is still on the clipboard, so all five items are on.
    field.setSelection(1, 1);
    const QMap<int, bool> items = Items(&field);
    // value() gives false for a command that is not in the map, so a missing item fails here just
    // as a greyed one does.
    for (const int command : order)
        EXPECT_TRUE(items.value(command)) << command;
}

TEST_F(EditMenu, PastesAndCutsAroundTheSelectionWithinTheFieldsLimit)
{
    // The offsets start and end bound the selection and are equal for a bare caret. A maxChars of
    // 0 means no limit. The result holds the new text and the caret behind what was inserted.
    const struct {
        const char* text;
        int start, end;
        const char* pasted;
        int maxChars;
        edit_menu::EditChange result;
    } pastes[] = {
        {"abc", 3, 3, "de", 0, {"abcde", 5}},   {"abc", 1, 2, "de", 0, {"adec", 3}},
        {"", 0, 0, "de", 0, {"de", 2}},         {"abc", 0, 0, "de", 4, {"dabc", 1}},
        {"abc", 0, 3, "defgh", 4, {"defg", 4}}, {"abcd", 2, 2, "xy", 4, {"abcd", 2}},
        {"abc", 7, 9, "d", 0, {"abcd", 4}},
    };
    // The selection goes first and the limit applies to what remains. "abc" with limit 4 has room
    // for one letter, so "de" gives "dabc" with the caret at 1; with all of "abc" selected, four
    // letters of "defgh" fit. A full "abcd" stays unchanged. Offsets 7 and 9 in "abc" are brought
    // back to 3, so "d" is appended.
    for (const auto& c : pastes) {
        EXPECT_EQ(edit_menu::Paste(QString::fromUtf8(c.text), c.start, c.end,
                                   QString::fromUtf8(c.pasted), c.maxChars),
                  c.result)
            << c.text << " " << c.pasted;
    }
    EXPECT_EQ(edit_menu::Cut(QStringLiteral("abcd"), 1, 3), (edit_menu::EditChange{"ad", 1}));
    // An empty range removes nothing and leaves the caret where it was.
    EXPECT_EQ(edit_menu::Cut(QStringLiteral("abcd"), 2, 2), (edit_menu::EditChange{"abcd", 2}));

    // On a field: Cut puts the selection on the clipboard.
    QLineEdit line(QStringLiteral("abcd"));
    // The second argument is a length, not an end: one letter is skipped and the two letters "bc"
    // are selected.
    line.setSelection(1, 2);
    ASSERT_TRUE(CEditMenuHook::Execute(&line, ids::ID_EDIT_FIELD_CUT));
    EXPECT_EQ(line.text(), QStringLiteral("ad"));
    EXPECT_EQ(line.cursorPosition(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bc"));
    // This relies on the Cut before it, which left the caret at 1 and "bc" on the clipboard;
    // pasting there restores "abcd".
    ASSERT_TRUE(CEditMenuHook::Execute(&line, ids::ID_EDIT_FIELD_PASTE));
    EXPECT_EQ(line.text(), QStringLiteral("abcd"));
    ASSERT_TRUE(CEditMenuHook::Execute(&line, ids::ID_EDIT_FIELD_SELECT_ALL));
    EXPECT_EQ(line.selectedText(), QStringLiteral("abcd"));
    ASSERT_TRUE(CEditMenuHook::Execute(&line, ids::ID_EDIT_FIELD_CLEAR));
    EXPECT_TRUE(line.text().isEmpty());
    // The return value tells whether the command was carried out; 40003 is turned down.
    EXPECT_FALSE(CEditMenuHook::Execute(&line, 40003));

    // A megabyte pasted into a note keeps to the note's limit.
    QPlainTextEdit note(QStringLiteral("Note: "));
    // QPlainTextEdit has no maximum length of its own, so the limit travels with the widget as a
    // dynamic property.
    note.setProperty(kMaxCharsProperty, 32000);
    // A new editor's caret stands at 0, and the paste would otherwise land in front of "Note: ".
    note.moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QString(1 << 20, u'x'));
    ASSERT_TRUE(CEditMenuHook::Execute(&note, ids::ID_EDIT_FIELD_PASTE));
    // The six characters of "Note: " stay, so 31994 of the 1048576 pasted ones fit.
    EXPECT_EQ(note.toPlainText().size(), 32000);
    EXPECT_TRUE(note.toPlainText().startsWith(QStringLiteral("Note: x")));
    EXPECT_EQ(note.textCursor().position(), 32000);
}

TEST_F(EditMenu, AttachesToEveryEditFieldOfADialogAndDetachesFromThemAll)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QLineEdit(&dialog);
    auto* note = new QPlainTextEdit(&dialog);
    auto* editable = new QComboBox(&dialog);
    // Only an editable combo box has a line edit, so this must come before Attach looks for
    // fields.
    editable->setEditable(true);
    auto* list = new QComboBox(&dialog);
    auto* date = new QDateEdit(&dialog);
    for (QWidget* child : QList<QWidget*>{first, note, editable, list, date})
        layout->addWidget(child);
    CEditMenuHook hook;
    EXPECT_FALSE(hook.Attach(nullptr));
    ASSERT_TRUE(hook.Attach(&dialog));
    EXPECT_TRUE(hook.IsAttached());
    const QList<QWidget*> fields = hook.Fields();
    // Five widgets give three fields. The list-only combo box has no line edit, and the date field
    // is left out although QDateEdit has a line edit inside.
    EXPECT_EQ(fields.size(), 3);
    EXPECT_TRUE(fields.contains(first));
    EXPECT_TRUE(fields.contains(note));
    EXPECT_TRUE(fields.contains(editable->lineEdit()));
    EXPECT_EQ(dialog.findChildren<TapAndHold*>().size(), 3);
    ASSERT_TRUE(hook.Attach(&dialog)) << "again: the fields once each";
    EXPECT_EQ(dialog.findChildren<TapAndHold*>().size(), 3);
    EXPECT_EQ(first->contextMenuPolicy(), Qt::NoContextMenu) << "no second menu on a right click";
    EXPECT_TRUE(hook.Detach());
    EXPECT_EQ(first->contextMenuPolicy(), Qt::DefaultContextMenu);
    EXPECT_FALSE(hook.IsAttached());
    // No event loop runs between Detach and this line, so the helpers must be gone from the dialog
    // when Detach returns; deleteLater alone would leave them to be found.
    EXPECT_TRUE(dialog.findChildren<TapAndHold*>().isEmpty());
}

TEST_F(EditMenu, AHoldInsideTheSelectionKeepsItForCutAndCopy)
{
    // The selection runs from selectFrom up to but not including selectTo, so 0 to 9 covers all of
    // "Acme Corp". The last two members are what must hold while the menu is up.
    struct Case {
        const char* what;
        bool plain;
        int selectFrom, selectTo;
        bool pressAtEnd;
        bool copyEnabled;
        QString selected;
    };
    const Case cases[] = {
        {"line, all selected", false, 0, 9, false, true, QStringLiteral("Acme Corp")},
        {"line, hold after the selection", false, 0, 4, true, false, QString()},
        {"note, all selected", true, 0, 9, false, true, QStringLiteral("Acme Corp")},
        {"note, hold after the selection", true, 0, 4, true, false, QString()},
    };
    for (const Case& c : cases) {
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* line = new QLineEdit(QStringLiteral("Acme Corp"), &dialog);
        auto* note = new QPlainTextEdit(QStringLiteral("Acme Corp"), &dialog);
        layout->addWidget(line);
        layout->addWidget(note);
        // The press points below are worked out from the widgets' sizes, which the layout settles
        // when the dialog is shown.
        dialog.show();
        CEditMenuHook hook;
        ASSERT_TRUE(hook.Attach(&dialog));
        // A plain text edit receives its mouse events on the viewport, not on the outer widget.
        QWidget* pressed = c.plain ? note->viewport() : static_cast<QWidget*>(line);
        if (c.plain) {
            QTextCursor cursor = note->textCursor();
            // The first call moves anchor and caret together, the second only the caret.
            // textCursor() returns a copy, so the selection takes effect only with setTextCursor.
            cursor.setPosition(c.selectFrom);
            cursor.setPosition(c.selectTo, QTextCursor::KeepAnchor);
            note->setTextCursor(cursor);
        } else {
            line->setSelection(c.selectFrom, c.selectTo - c.selectFrom);
        }

        // The menu is modal: read it while it is up, then close it.
        bool shown = false;
        bool copyEnabled = false;
        QString selected;
        // The timer keeps firing inside the menu's own event loop, where the test's code is held
        // up. It has to run before the press.
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (const QAction* action : menu->actions()) {
                if (action->data().toInt() == ids::ID_EDIT_FIELD_COPY)
                    copyEnabled = action->isEnabled();
            }
            selected = c.plain ? note->textCursor().selectedText() : line->selectedText();
            shown = true;
            // Stopping before the close keeps a later tick from overwriting the readings.
            watch.stop();
            menu->close();
        });
        watch.start();
        // A point on the first letters, or past the end of the text.
        const QPoint point = c.pressAtEnd
                                 ? QPoint(pressed->width() - 4, c.plain ? 8 : pressed->height() / 2)
                                 : QPoint(c.plain ? 10 : 8, c.plain ? 8 : pressed->height() / 2);
        // The button stays down while qWaitFor runs the event loop, which lets the hold time pass.
        // The release comes only after the menu was read, or after three seconds without one.
        QTest::mousePress(pressed, Qt::LeftButton, {}, point);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 3000)) << c.what;
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, point);
        EXPECT_EQ(copyEnabled, c.copyEnabled) << c.what;
        EXPECT_EQ(selected, c.selected) << c.what;
    }
}

TEST_F(EditMenu, TheMenuOpensAtTheHeldPointButStaysOnTheDevicesScreen)
{
    QWidget window;
    window.setGeometry(100, 100, 240, 320);
    auto* line = new QLineEdit(QStringLiteral("Acme"), &window);
    window.show();
    const std::unique_ptr<QMenu> menu = CEditMenuHook::CreateMenu(line);
    const QSize size = menu->sizeHint();
    // The expected points hold only for a menu narrower than the window.
    ASSERT_LT(size.width(), 240);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    // All points are global. A hold near the lower right corner moves the menu back until its
    // edges meet the window's: a menu of 100 by 120 would open at (140, 200). A hold 30 pixels
    // left of the window moves only in x.
    const struct {
        QPoint held, opens;
    } cases[] = {
        {origin + QPoint(10, 10), origin + QPoint(10, 10)},
        {origin + QPoint(230, 310), origin + QPoint(240 - size.width(), 320 - size.height())},
        {origin + QPoint(-30, 5), origin + QPoint(0, 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CEditMenuHook::MenuPoint(line, *menu, c.held), c.opens) << c.held.x();
}

TEST_F(EditMenu, AComboBoxsEditShowsTheLargerFontWhileFocused)
{
    QDialog dialog;
    auto* combo = new QComboBox(&dialog);
    combo->setEditable(true);
    InstallComboFocusFont(&dialog);
    // Sending the focus events directly makes the test independent of window activation; the
    // dialog is never shown.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(combo->lineEdit(), &in);
    // QFont::family() returns the family asked for, so the check passes even where that font is
    // not installed.
    EXPECT_EQ(combo->lineEdit()->font().family(), QStringLiteral("System"));
    EXPECT_EQ(combo->lineEdit()->font().pixelSize(), 13);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(combo->lineEdit(), &out);
    EXPECT_EQ(combo->lineEdit()->font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(combo->lineEdit()->font().pixelSize(), 11);
}

TEST_F(EditMenu, TheInputPanelGoesDownWhenADialogCloses)
{
    QWidget screen;
    screen.resize(240, 320);
    auto* bar = new QWidget(&screen);
    bar->setGeometry(0, 320 - 26, 240, 26);
    screen.show();
    InputPanel panel(&screen, bar);
    // Constructing the panel is enough to make it the one that the free functions act on.
    EXPECT_EQ(GetInputPanel(), &panel);
    EXPECT_FALSE(IsInputPanelUp());
    ASSERT_TRUE(ShowInputPanel());
    EXPECT_TRUE(IsInputPanelUp());
    // QRect::bottom() is one less than top plus height, hence the 1: the panel's lower edge must
    // touch the bar's top at 294.
    EXPECT_EQ(panel.geometry().bottom() + 1, screen.mapToGlobal(QPoint(0, 320 - 26)).y());
    const std::unique_ptr<TemplateDialog> dialog = TemplateDialog::Load(216, nullptr);
    ASSERT_NE(dialog, nullptr);
    dialog->open();
    // Nothing here hides the panel explicitly, so closing the dialog must do it, even on a reject.
    dialog->reject();
    EXPECT_FALSE(IsInputPanelUp());
    EXPECT_TRUE(HideInputPanel()) << "down already: nothing to do";
}

} // namespace
