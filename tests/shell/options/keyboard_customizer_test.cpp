/*
 * Drives the logic behind the keyboard dialog without opening a window: choose a context, category
 * and command, press a key, then assign, remove or reset. The fixture builds a manager with two
 * contexts from menus and default accelerators, and a customizer that edits that manager's tables.
 * Key presses go to the customizer as capture input, while Translate asks the manager what the
 * running program would do with the same key. Translate is consulted after Close or after a fresh
 * start, and a restart keeps changes only if SaveAccelerators ran before it.
 */
#include "shell/options/keyboard_customizer.h"

#include "core/widgets/message_box_rules.h"
#include "shell/frame/keyboard_manager.h"
#include "tests/shell/menu_items.h"
#include "tests/support/memory_profile.h"
#include "tests/support/recording_message_service.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

namespace keyboard_customizer_test {

// Short names for the two flags in the tables below: with kCtrl the key is written as a letter,
// with kVirt as a virtual-key number.
constexpr int kCtrl = AcceleratorResource::Control;
constexpr int kVirt = AcceleratorResource::VirtKey;

/// Two categories; Find (114) has two keys by default, Bold (32865) has Ctrl+B.
MenuResource MainMenu()
{
    // Each top-level pop-up becomes a category. Command names lose the ampersand, spaces and dots,
    // and a nested pop-up is put in front: "&Start Timer" under "&Timer" is listed as
    // TimerStartTimer.
    return {128,
            {Popup("&File", {Command(40003, "&New Record"), Command(32859, "&Print...")}),
             Popup("&Edit", {Command(114, "&Find..."), Command(32865, "&Bold"),
                             Popup("&Timer", {Command(40112, "&Start Timer")})})}};
}

MenuResource ReportsMenu()
{
    // Print has the same command id as in the main menu, but only this context gives it a default
    // key, so the main one can start with Print unassigned.
    return {134, {Popup("&Report", {Command(32868, "&Reload"), Command(32859, "&Print...")})}};
}

QList<AcceleratorResource> MainDefaults()
{
    // Each entry is flags, key, command. In the last one the first 114 is the virtual key for F3
    // and the second is the Find command.
    return {{kCtrl, 'n', 40003}, {kCtrl, 'f', 114}, {kCtrl, 'b', 32865}, {kVirt, 114, 114}};
}

QList<AcceleratorResource> ReportsDefaults()
{
    return {{kCtrl, 'p', 32859}};
}

// The menus are members because the manager receives pointers to them. Members are destroyed in
// reverse order, so the customizer goes before the manager it refers to, and the manager before
// the menus.
class KeyboardCustomizerTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    /// A manager as the program starts it: the contexts built from the menus and the profile.
    void Start()
    {
        m_manager = std::make_unique<CKeyboardMgr>();
        // The contexts must be in place before the customizer opens, since Open selects the first
        // of them.
        ASSERT_EQ(m_manager->AddContext(&m_mainMenu, "Main", MainDefaults()), 1);
        ASSERT_EQ(m_manager->AddContext(&m_reportsMenu, "Reports", ReportsDefaults()), 1);
        m_manager->SetActiveContext("Main");
        m_customizer = std::make_unique<KeyboardCustomizer>(*m_manager, nullptr);
        m_customizer->Open();
    }

    void Select(const QString& category, const QString& command)
    {
        // The category has to come first, because choosing one clears the selected command.
        m_customizer->SelectCategory(category);
        m_customizer->SelectCommand(command);
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // Press and release together; a captured key outlives the release, so the tests can
        // inspect it afterwards.
        m_customizer->KeyDown(key, modifiers);
        m_customizer->KeyUp(key, modifiers);
    }

    /// The command the running program gives a key press.
    int Translate(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {}) const
    {
        // Gives the command id, or 0 when the key has no command.
        return m_manager->TranslateAccelerator(QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    }

    // Kept across calls of Start, which replaces only the manager and the customizer; this is how
    // a test imitates a restart with the saved keys still there.
    MemoryProfile m_profile;
    MenuResource m_mainMenu = MainMenu();
    MenuResource m_reportsMenu = ReportsMenu();
    std::unique_ptr<CKeyboardMgr> m_manager;
    std::unique_ptr<KeyboardCustomizer> m_customizer;
};

TEST_F(KeyboardCustomizerTest, OpensOnTheFirstContextCategoryAndCommandWithItsKeys)
{
    EXPECT_EQ(m_customizer->Contexts(), QStringList({"Main", "Reports"}));
    EXPECT_EQ(m_customizer->Categories(), QStringList({"File", "Edit"}));
    EXPECT_EQ(m_customizer->SelectedCommand(), "NewRecord");
    EXPECT_EQ(m_customizer->CommandKeys(), QStringList({"Ctrl+N"}));
    EXPECT_FALSE(m_customizer->IsAssignmentShown());

    // Another category lists its commands, nested pop-ups by their path, none selected.
    m_customizer->SelectCategory("Edit");
    EXPECT_EQ(m_customizer->Commands(), QStringList({"Find", "Bold", "TimerStartTimer"}));
    EXPECT_TRUE(m_customizer->SelectedCommand().isEmpty());
    EXPECT_TRUE(m_customizer->CommandKeys().isEmpty());

    // Unlike a change of category, a change of context also selects the first command.
    m_customizer->SelectContext("Reports");
    EXPECT_EQ(m_customizer->Categories(), QStringList({"Report"}));
    EXPECT_EQ(m_customizer->SelectedCommand(), "Reload");
}

// Ctrl+B belongs to Bold by default, so Print cannot have it.
TEST_F(KeyboardCustomizerTest, AKeyTakenElsewhereNamesItsCommandAndCannotBeAssigned)
{
    Select("File", "Print");
    Press(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(m_customizer->NewKeyText(), "Ctrl+B");
    ASSERT_TRUE(m_customizer->IsAssignmentShown());
    EXPECT_EQ(m_customizer->AssignmentText(), "[Edit] Bold");
    EXPECT_FALSE(m_customizer->CanAssign());
    // Called although CanAssign is false: Assign must refuse by itself and leave Print without
    // keys.
    m_customizer->Assign();
    EXPECT_TRUE(m_customizer->CommandKeys().isEmpty());
}

// Ctrl+Shift+B is free although Ctrl+B is taken, so the modifiers count as part of the key.
TEST_F(KeyboardCustomizerTest, AFreeKeyIsAssignedAndWorksOnceTheDialogCloses)
{
    Select("File", "Print");
    Press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_customizer->AssignmentText(), "[unassigned]");
    ASSERT_TRUE(m_customizer->CanAssign());
    m_customizer->Assign();
    EXPECT_EQ(m_customizer->CommandKeys(), QStringList({"Ctrl+Shift+B"}));
    // Assigning shows the command's keys afresh: the capture is gone.
    EXPECT_FALSE(m_customizer->IsAssignmentShown());
    EXPECT_FALSE(m_customizer->CanAssign());

    m_customizer->Close();
    EXPECT_EQ(Translate(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier), 32859);
    // Other contexts are untouched.
    EXPECT_EQ(m_manager->FindContext("Reports")->GetCurrentTable().size(), 1);
}

TEST_F(KeyboardCustomizerTest, AnAssignedKeyIsBackAfterARestart)
{
    Select("File", "Print");
    Press(Qt::Key_F7, Qt::NoModifier);
    m_customizer->Assign();
    // Close comes before saving, so that the edited keys are in force when the manager writes them
    // out.
    m_customizer->Close();
    ASSERT_EQ(m_manager->SaveAccelerators(), 1);

    // The same defaults are passed in again, and F7 is not among them; it can only come from the
    // profile.
    Start();
    EXPECT_EQ(Translate(Qt::Key_F7, Qt::NoModifier), 32859);
    Select("File", "Print");
    EXPECT_EQ(m_customizer->CommandKeys(), QStringList({"F7"}));
}

TEST_F(KeyboardCustomizerTest, ModifiersAloneShowTheirTextAndCaptureNothing)
{
    Select("File", "Print");
    // The modifiers passed are those held before the event, so the customizer has to add the key
    // going down: nothing held plus Control shows as "Ctrl+".
    m_customizer->KeyDown(Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(m_customizer->NewKeyText(), "Ctrl+");
    m_customizer->KeyDown(Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_EQ(m_customizer->NewKeyText(), "Ctrl+Shift+");
    // Key 0 means that nothing has been captured.
    EXPECT_EQ(m_customizer->Captured().key, 0);
    EXPECT_FALSE(m_customizer->IsAssignmentShown());
    EXPECT_FALSE(m_customizer->CanAssign());
    // Letting go of Shift leaves the Ctrl still held.
    m_customizer->KeyUp(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_customizer->NewKeyText(), "Ctrl+");
}

TEST_F(KeyboardCustomizerTest, ACapturedKeyStaysShownWhenItsKeysComeUp)
{
    Select("File", "Print");
    m_customizer->KeyDown(Qt::Key_K, Qt::AltModifier);
    m_customizer->KeyUp(Qt::Key_K, Qt::AltModifier);
    // Releasing the modifier after a full key must not wipe the text, whereas with modifiers alone
    // the text follows what is still held.
    m_customizer->KeyUp(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(m_customizer->NewKeyText(), "Alt+K");
    EXPECT_TRUE(m_customizer->CanAssign());
    // The next key replaces it.
    m_customizer->KeyDown(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(m_customizer->NewKeyText(), "Ctrl+N");
    EXPECT_EQ(m_customizer->AssignmentText(), "[File] NewRecord");
}

TEST_F(KeyboardCustomizerTest, RemoveTakesTheSelectedKeyOfTheCommand)
{
    Select("Edit", "Find");
    ASSERT_EQ(m_customizer->CommandKeys(), QStringList({"Ctrl+F", "F3"}));
    EXPECT_FALSE(m_customizer->CanRemove(-1));
    // The argument is a row of CommandKeys: row 1 is F3, and -1 stands for no selection.
    ASSERT_TRUE(m_customizer->CanRemove(1));
    m_customizer->Remove(1);
    EXPECT_EQ(m_customizer->CommandKeys(), QStringList({"Ctrl+F"}));
    m_customizer->Close();
    // The removed key must stop working while the command's other key keeps its effect.
    EXPECT_EQ(Translate(Qt::Key_F3, Qt::NoModifier), 0);
    EXPECT_EQ(Translate(Qt::Key_F, Qt::ControlModifier), 114);
}

TEST_F(KeyboardCustomizerTest, ResetRestoresTheDefaultsOfTheSelectedContextOnly)
{
    Select("Edit", "Find");
    m_customizer->Remove(0);
    // Row 0 again, because F3 moved up when Ctrl+F was removed; Find now has no keys.
    m_customizer->Remove(0);
    m_customizer->SelectContext("Reports");
    // Selecting the context has already selected Reload, so F9 goes to that command.
    Press(Qt::Key_F9, Qt::NoModifier);
    m_customizer->Assign();
    // The default Ctrl+P plus F9. The context's table holds the new key right after Assign, before
    // any Close.
    ASSERT_EQ(m_manager->FindContext("Reports")->GetCurrentTable().size(), 2);

    m_customizer->SelectContext("Main");
    m_customizer->ResetContext();
    Select("Edit", "Find");
    EXPECT_EQ(m_customizer->CommandKeys(), QStringList({"Ctrl+F", "F3"}));
    // Still two entries: the reset of Main must not take F9 away from the other context.
    EXPECT_EQ(m_manager->FindContext("Reports")->GetCurrentTable().size(), 2);
}

TEST_F(KeyboardCustomizerTest, ResetAsksFirstWithTheProductNameAsCaption)
{
    RecordingMessageService messages;
    // The answer is set before the question is asked; No must give false and Yes true, and each
    // call asks once.
    messages.Answer(IDNO);
    EXPECT_FALSE(KeyboardCustomizer::ConfirmReset(nullptr));
    messages.Answer(IDYES);
    EXPECT_TRUE(KeyboardCustomizer::ConfirmReset(nullptr));
    ASSERT_EQ(messages.Requests().size(), 2);
    const MessageRequest& asked = messages.Requests().first();
    EXPECT_TRUE(asked.text.startsWith("Are you sure you want to reset key assignments?"));
    EXPECT_EQ(asked.caption, "Hourloom");
    EXPECT_EQ(asked.type, MB_YESNO | MB_ICONQUESTION);
}

} // namespace keyboard_customizer_test
