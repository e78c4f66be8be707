/*
 * Builds keyboard contexts from hand-made menus and key tables and follows a key through its whole
 * life. AddContext turns a menu into categories and commands and takes the saved keys, or the
 * defaults when none are saved. TranslateAccelerator then maps a key press to a command of the
 * active context, or to 0. The current table can be edited freely, but key presses follow it only
 * after RebuildAcceleratorTables and the profile only after SaveAccelerators.
 */
#include "shell/frame/keyboard_manager.h"

#include "tests/shell/menu_items.h"
#include "tests/support/memory_profile.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>

// In the entries' own namespace, so that the test macros find them.
static bool operator==(const AcceleratorResource& a, const AcceleratorResource& b)
{
    // Every field counts, and lists of entries compare in order, so a table with the right keys in
    // another order is a mismatch.
    return a.flags == b.flags && a.key == b.key && a.commandId == b.commandId;
}

// GoogleTest calls this when a comparison fails. The flags are printed as one number, so
// Ctrl+Shift with a virtual key shows as 13.
static void PrintTo(const AcceleratorResource& a, std::ostream* os)
{
    *os << "{flags " << a.flags << ", key " << a.key << ", command " << a.commandId << "}";
}

namespace {

// These are bits to be joined with |. Without kVirt the key of an entry is a character, not a
// virtual-key code.
constexpr int kVirt = AcceleratorResource::VirtKey;
constexpr int kShift = AcceleratorResource::Shift;
constexpr int kCtrl = AcceleratorResource::Control;
constexpr int kAlt = AcceleratorResource::Alt;

/// A main menu with a nested pop-up, a separator, a top-level command and command 102 in two
/// categories.
MenuResource MainMenu()
{
    // Edit has 7 commands of its own and 3 in the nested Timer pop-up, which makes the 10 that a
    // test counts. About stands outside the pop-ups and adds no category.
    return {128,
            {Popup("&File", {Command(40003, "&New Record\tCtrl+N"),
                             Command(40021, "New Record from &Template..."), kSeparator,
                             Command(32859, "&Print...")}),
             Popup("&Edit",
                   {Command(114, "&Find..."), Command(101, "Du&plicate"), Command(102, "&Delete"),
                    Command(32847, "Check &All"), Command(32848, "Uncheck A&ll"),
                    Command(40025, "Check Selected"), Command(40026, "Uncheck Selected"),
                    Popup("&Timer", {Command(40111, "St&op Timer"), Command(40112, "&Start Timer"),
                                     Command(40113, "&Pause Timer")})}),
             Command(40002, "&About"),
             Popup("&View", {Command(40005, "&Refresh"), Command(32846, "Reset QuickNav (Filter)"),
                             Command(40067, "&Save"), Command(32880, "Subseq Record w/Time")}),
             Popup("&Records", {Command(102, "&Delete Checked")})}};
}

MenuResource ReportsMenu()
{
    return {134, {Popup("&Report", {Command(32868, "&Reload"), Command(32859, "&Print...")})}};
}

/// The main window's default keys in their stored form: characters with Ctrl, virtual keys.
QList<AcceleratorResource> MainDefaults()
{
    // The order matters, because tests read entries 0, 5 and 10 by index and expect 16 in all.
    // Codes are decimal here: 113 is 0x71, F2, and 116 is 0x74, F5.
    return {
        {kCtrl, 'n', 40003},
        {kCtrl, 't', 40021},
        {kCtrl, 'p', 32859},
        {kCtrl, 's', 40067},
        {kCtrl, 'f', 114},
        {kVirt, 113, 40111},
        {kVirt, 114, 40112},
        {kVirt, 115, 40113},
        {kCtrl, 'c', 101},
        {kVirt, 46, 102},
        {kCtrl | kShift, 'k', 32847},
        {kCtrl | kShift, 'u', 32848},
        {kCtrl, 'k', 40025},
        {kCtrl, 'u', 40026},
        {kVirt, 116, 40005},
        {kCtrl, 'r', 32846},
    };
}

// F5 and Ctrl+P are in both contexts, but F5 runs 32868 here and 40005 in the main one, which
// shows whose keys are in use.
QList<AcceleratorResource> ReportsDefaults()
{
    return {{kVirt, 116, 32868}, {kCtrl, 'p', 32859}};
}

// "Main" gives the section "AccelsMain".
QString Section(const char* context)
{
    return QStringLiteral("Accels") + QLatin1String(context);
}

// The index is padded to four digits: entry 4 with ".Keycode" gives "VirtualAccelObj0004.Keycode".
QString Entry(int index, const char* suffix)
{
    return QStringLiteral("VirtualAccelObj%1").arg(index, 4, 10, QLatin1Char('0')) +
           QLatin1String(suffix);
}

// Writes the form that the manager reads back. Call it before AddContext, which is when the saved
// keys are taken up. An empty list still writes a count of 0, which is not the same as having no
// count.
void WriteSaved(MemoryProfile& profile, const char* context,
                const QList<AcceleratorResource>& entries)
{
    profile.WriteProfileInt(Section(context), QStringLiteral("VirtualAccelCount"),
                            static_cast<int>(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        profile.WriteProfileInt(Section(context), Entry(i, ".Flags"), entries[i].flags);
        profile.WriteProfileInt(Section(context), Entry(i, ".Keycode"), entries[i].key);
        profile.WriteProfileInt(Section(context), Entry(i, ".Cmd"), entries[i].commandId);
    }
}

// Gives -1 when no count was written, which sets "never saved" apart from "saved with no keys".
int SavedCount(const MemoryProfile& profile, const char* context)
{
    return profile.GetProfileInt(Section(context), QStringLiteral("VirtualAccelCount"), -1);
}

// One key press and the command expected from it, 0 for none. The text is what the key types,
// which entries without the virtual-key flag are matched against.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int command;
};

class KeyboardMgrTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on without the context.
    void AddMain() { ASSERT_EQ(m_mgr->AddContext(&m_mainMenu, "Main", MainDefaults()), 1); }
    void AddReports()
    {
        ASSERT_EQ(m_mgr->AddContext(&m_reportsMenu, "Reports", ReportsDefaults()), 1);
    }

    int Press(Qt::Key key, Qt::KeyboardModifiers modifiers, const char* text = "") const
    {
        // The event goes straight to the manager, so no window, focus or event loop takes part.
        const QKeyEvent event(QEvent::KeyPress, key, modifiers, QString::fromUtf8(text));
        return m_mgr->TranslateAccelerator(event);
    }

    void ExpectPresses(const QList<KeyPress>& presses) const
    {
        for (const KeyPress& p : presses) {
            // Names the key combination in a failure message, since every press of the list fails
            // on the same line.
            SCOPED_TRACE(
                QKeySequence(QKeyCombination(p.modifiers, p.key)).toString().toStdString());
            EXPECT_EQ(Press(p.key, p.modifiers, p.text), p.command);
        }
    }

    // Looked up at each call, so it stays right after the manager is rebuilt or the context
    // replaced. The context must have been added before, because the result is dereferenced
    // unchecked.
    CKeyboardContext& Main() const { return *m_mgr->FindContext("Main"); }

    // The profile and the menus are declared before the manager, so they are destroyed after it.
    MemoryProfile m_profile;
    MenuResource m_mainMenu = MainMenu();
    MenuResource m_reportsMenu = ReportsMenu();
    std::unique_ptr<CKeyboardMgr> m_mgr = std::make_unique<CKeyboardMgr>();
};

// A tab cuts off what follows it unless it comes first: "&New Record\tCtrl+N" becomes "NewRecord",
// while "\tA (b)\tc" keeps both tabs and loses only the blank and the brackets.
TEST(KeyboardMgrCommandName, KeepsTheTextBeforeTheTabWithoutBlanksAndPunctuation)
{
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"Raw Data (CSV) - version R7", "RawDataCSVversionR7"},
        {"Customize...", "Customize"},
        {"Subseq Record w/Time", "SubseqRecordwTime"},
        {"&New Record\tCtrl+N", "NewRecord"},
        {"Back\\Slash & More", "BackSlashMore"},
        {"\tCtrl+N", "\tCtrl+N"},
        {"\tA (b)\tc", "\tAb\tc"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CKeyboardMgr::CommandName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name))
            << c.text;
    }
}

// The order of the names is fixed, whatever the order of the flags. A key without a name, such as
// 0 or 0x07, leaves the modifiers with their plus sign, as in "Ctrl+". A character is shown in
// upper case, so 'n' with Ctrl reads "Ctrl+N".
TEST(KeyboardMgrKeyText, NamesCtrlAltShiftThenTheKey)
{
    const struct {
        AcceleratorResource entry;
        const char* text;
    } cases[] = {
        {{kVirt | kCtrl, 'N', 0}, "Ctrl+N"},
        {{kVirt | kShift | kAlt | kCtrl, 'N', 0}, "Ctrl+Alt+Shift+N"},
        {{kVirt | kShift | kAlt, 0x71, 0}, "Alt+Shift+F2"},
        {{kVirt, 0x74, 0}, "F5"},
        {{kVirt, 0x2E, 0}, "Del"},
        {{kVirt, 0x67, 0}, "Num+7"},
        {{kVirt | kShift, 0xBA, 0}, "Shift+;"},
        {{kVirt | kCtrl | kShift, 0, 0}, "Ctrl+Shift+"},
        {{kVirt, 0, 0}, ""},
        {{kCtrl, 'n', 0}, "Ctrl+N"},
        {{kVirt | kCtrl, 0x07, 0}, "Ctrl+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CKeyboardMgr::KeyText(c.entry), QString::fromUtf8(c.text));
    }
}

TEST_F(KeyboardMgrTest, BuildsACategoryPerTopLevelPopupWithCommandsNamedByTheirPath)
{
    AddMain();
    ASSERT_EQ(m_mgr->GetRoot().GetSize(), 1);
    const CKeyboardContext& main = Main();
    ASSERT_EQ(main.GetSize(), 4);
    const char* categories[] = {"File", "Edit", "View", "Records"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(main.GetAt(i)->GetName(), QLatin1String(categories[i]));
    }

    const CKeyboardCategory* file = m_mgr->FindCategory("Main", "File");
    ASSERT_NE(file, nullptr);
    // The pop-up has four items, but the separator is not a command.
    EXPECT_EQ(file->GetSize(), 3);
    EXPECT_EQ(m_mgr->FindCategory("Main", "Edit")->GetSize(), 10);

    // The nested pop-up's name goes in front: "Timer" and "StopTimer" make "TimerStopTimer". The
    // category itself is not part of the name.
    const CKeyboardCmd* stop = m_mgr->FindCommandByName("Main", "Edit", "TimerStopTimer");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->GetCommandId(), 40111);
    const CKeyboardCmd* newRecord = m_mgr->FindCommandById("Main", "File", 40003);
    ASSERT_NE(newRecord, nullptr);
    EXPECT_EQ(newRecord->GetName(), "NewRecord");
    EXPECT_EQ(m_mgr->FindCommandById("Main", "View", 32880)->GetName(), "SubseqRecordwTime");
}

TEST_F(KeyboardMgrTest, FindingComparesNamesExactly)
{
    AddMain();
    EXPECT_EQ(m_mgr->FindContext("main"), nullptr);
    EXPECT_EQ(m_mgr->FindCategory("Main", "edit"), nullptr);
    // Reports has not been added in this test, so the search ends at the context.
    EXPECT_EQ(m_mgr->FindCategory("Reports", "Edit"), nullptr);
    // The command exists as "TimerStopTimer"; the last part of its path is not enough.
    EXPECT_EQ(m_mgr->FindCommandByName("Main", "Edit", "StopTimer"), nullptr);
    // The id exists, but under Edit, and the search keeps to the category it is given.
    EXPECT_EQ(m_mgr->FindCommandById("Main", "File", 40111), nullptr);
    EXPECT_EQ(m_mgr->FindCommandById("Main", "Nowhere", 40003), nullptr);
}

TEST_F(KeyboardMgrTest, WithoutSavedKeysTheContextTakesItsDefaultsAsVirtualKeys)
{
    AddMain();
    const QList<AcceleratorResource>& current = Main().GetCurrentTable();
    ASSERT_EQ(current.size(), 16);
    // The stored {kCtrl, 'n'} gains the virtual-key flag and its letter goes to upper case, while
    // an entry that was a virtual key already, like number 5, stays as it was.
    EXPECT_EQ(current[0], (AcceleratorResource{kVirt | kCtrl, 'N', 40003}));
    EXPECT_EQ(current[5], (AcceleratorResource{kVirt, 113, 40111}));
    EXPECT_EQ(current[10], (AcceleratorResource{kVirt | kCtrl | kShift, 'K', 32847}));
    // The default table is converted in the same way; if it were not, the two would differ at the
    // first entry.
    EXPECT_EQ(current, Main().GetDefaultTable());
}

TEST_F(KeyboardMgrTest, TranslatesKeyPressesWithTheActiveContextOnly)
{
    AddMain();
    AddReports();
    m_mgr->SetActiveContext("Main");
    // Modifiers must match exactly: Ctrl+Alt+N is not Ctrl+N, and Shift+F5 is not F5. Ctrl+K and
    // Ctrl+Shift+K type the same control character, so only the modifiers tell them apart.
    ExpectPresses({
        {Qt::Key_N, Qt::ControlModifier, "\x0e", 40003},
        {Qt::Key_F5, Qt::NoModifier, "", 40005},
        {Qt::Key_Delete, Qt::NoModifier, "", 102},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "\x0b", 32847},
        {Qt::Key_K, Qt::ControlModifier, "\x0b", 40025},
        {Qt::Key_N, Qt::NoModifier, "n", 0},
        {Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, "", 0},
        {Qt::Key_F5, Qt::ShiftModifier, "", 0},
    });

    // Only the press counts, or one stroke would run its command twice.
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(m_mgr->TranslateAccelerator(release), 0);

    m_mgr->SetActiveContext("Reports");
    EXPECT_EQ(Press(Qt::Key_F5, Qt::NoModifier), 32868);
    EXPECT_EQ(Press(Qt::Key_N, Qt::ControlModifier), 0);

    // An unknown name is accepted and kept, and from then on no key is translated.
    m_mgr->SetActiveContext("Nowhere");
    EXPECT_EQ(m_mgr->GetActiveContext(), "Nowhere");
    EXPECT_EQ(Press(Qt::Key_F5, Qt::NoModifier), 0);
}

// Adding a context does not make it the active one; SetActiveContext has to follow.
TEST_F(KeyboardMgrTest, NoKeyIsTranslatedBeforeAContextIsActive)
{
    AddMain();
    EXPECT_EQ(Press(Qt::Key_N, Qt::ControlModifier), 0);
}

TEST_F(KeyboardMgrTest, SavedKeysReplaceTheDefaultsOnceEachAndLoseCommandsNoLongerInTheMenu)
{
    // Seven entries go in and six come out: 9999 is not in the menu and is dropped. The others
    // keep their order, two entries may share Ctrl+Q, and command 40003 may have two keys.
    WriteSaved(m_profile, "Main",
               {{kVirt | kCtrl, 'Q', 40005},
                {kVirt, 0x71, 9999},
                {kVirt | kCtrl, 'D', 102},
                {kVirt | kCtrl, 'Q', 40003},
                {kVirt | kShift, '1', 40003},
                {kVirt, 0x67, 40111},
                {0, 'q', 40112}});
    AddMain();
    EXPECT_EQ(Main().GetCurrentTable(), (QList<AcceleratorResource>{{kVirt | kCtrl, 'Q', 40005},
                                                                    {kVirt | kCtrl, 'D', 102},
                                                                    {kVirt | kCtrl, 'Q', 40003},
                                                                    {kVirt | kShift, '1', 40003},
                                                                    {kVirt, 0x67, 40111},
                                                                    {0, 'q', 40112}}));

    m_mgr->SetActiveContext("Main");
    ExpectPresses({
        // The first of two entries with one key counts.
        {Qt::Key_Q, Qt::ControlModifier, "\x11", 40005},
        {Qt::Key_D, Qt::ControlModifier, "\x04", 102},
        {Qt::Key_N, Qt::ControlModifier, "\x0e", 0},
        // Shift+1 arrives as "!"; the keypad's 7 is not the top row's.
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", 40003},
        {Qt::Key_7, Qt::KeypadModifier, "7", 40111},
        {Qt::Key_7, Qt::NoModifier, "7", 0},
        // An entry without the virtual-key flag matches the typed character.
        {Qt::Key_Q, Qt::NoModifier, "q", 40112},
        {Qt::Key_Q, Qt::ShiftModifier, "Q", 0},
    });
}

TEST_F(KeyboardMgrTest, AnEmptySavedTableLeavesTheContextWithoutKeys)
{
    // A saved count of 0 is a choice of the user, so the defaults do not come back.
    WriteSaved(m_profile, "Main", {});
    AddMain();
    m_mgr->SetActiveContext("Main");
    EXPECT_TRUE(Main().GetCurrentTable().isEmpty());
    // With no entries there is no key table at all, so callers must expect null here.
    EXPECT_EQ(Main().GetSystemTable(), nullptr);
    EXPECT_EQ(Press(Qt::Key_N, Qt::ControlModifier), 0);
}

TEST_F(KeyboardMgrTest, LoadingReadsTheFlagsByteAnd16BitKeysAndCommands)
{
    // Filled beforehand, so that the failed load is seen to empty the list.
    QList<AcceleratorResource> entries{{kVirt, 1, 1}};
    EXPECT_FALSE(m_mgr->LoadAccelerators(entries, "Main"));
    EXPECT_TRUE(entries.isEmpty());

    // Higher bits are cut off: 0x109 becomes 0x09, 0x1004E becomes 0x4E, and 40003 + 0x10000
    // becomes 40003. The count promises a second entry that was not written, and its fields come
    // back with all their bits set.
    m_profile.WriteProfileInt(Section("Main"), "VirtualAccelCount", 2);
    m_profile.WriteProfileInt(Section("Main"), Entry(0, ".Flags"), 0x109);
    m_profile.WriteProfileInt(Section("Main"), Entry(0, ".Keycode"), 0x1004E);
    m_profile.WriteProfileInt(Section("Main"), Entry(0, ".Cmd"), 40003 + 0x10000);
    ASSERT_TRUE(m_mgr->LoadAccelerators(entries, "Main"));
    EXPECT_EQ(entries, (QList<AcceleratorResource>{{0x09, 0x4E, 40003}, {0xFF, 0xFFFF, 0xFFFF}}));
}

TEST_F(KeyboardMgrTest, SavingStoresEveryNamedContextForTheNextStartAndDestroyingNothing)
{
    AddMain();
    AddReports();
    // This edit is lost with the manager, which is why it is made again below.
    Main().GetCurrentTable().append({kVirt | kCtrl | kShift, 'B', 32880});
    m_mgr.reset();
    EXPECT_EQ(SavedCount(m_profile, "Main"), -1); // only the window's closing saves

    m_mgr = std::make_unique<CKeyboardMgr>();
    AddMain();
    AddReports();
    Main().GetCurrentTable().append({kVirt | kCtrl | kShift, 'B', 32880});
    // The same edit again, this time saved before the manager goes.
    EXPECT_EQ(m_mgr->SaveAccelerators(), 1);
    m_mgr.reset();

    // The 16 defaults and the appended key. Reports is stored too, although nothing in it was
    // changed.
    EXPECT_EQ(SavedCount(m_profile, "Main"), 17);
    EXPECT_EQ(SavedCount(m_profile, "Reports"), 2);
    // The appended entry has index 16. Its flags are virtual key, Ctrl and Shift joined: 0x0D.
    EXPECT_EQ(m_profile.GetProfileInt(Section("Main"), Entry(16, ".Flags"), -1), 0x0D);
    EXPECT_EQ(m_profile.GetProfileInt(Section("Main"), Entry(16, ".Keycode"), -1), 'B');
    EXPECT_EQ(m_profile.GetProfileInt(Section("Main"), Entry(16, ".Cmd"), -1), 32880);

    m_mgr = std::make_unique<CKeyboardMgr>();
    AddMain();
    m_mgr->SetActiveContext("Main");
    EXPECT_EQ(Main().GetCurrentTable().size(), 17);
    EXPECT_EQ(Press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier), 32880);
}

TEST_F(KeyboardMgrTest, ASmallerTableLeavesTheEntriesBeyondItsCountUnread)
{
    WriteSaved(m_profile, "Main",
               {{kVirt, 0x70, 40003},
                {kVirt, 0x71, 40003},
                {kVirt, 0x72, 40003},
                {kVirt, 0x73, 40003},
                {kVirt, 0x74, 40003}});
    AddMain();
    // Five saved keys are cut to three. Saving rewrites the count and leaves entries 3 and 4 in
    // the profile, where only the count keeps them from being read.
    Main().GetCurrentTable().resize(3);
    EXPECT_EQ(m_mgr->SaveAccelerators(), 1);

    EXPECT_EQ(SavedCount(m_profile, "Main"), 3);
    EXPECT_EQ(m_profile.GetProfileInt(Section("Main"), Entry(4, ".Keycode"), -1), 0x74);
    QList<AcceleratorResource> entries;
    ASSERT_TRUE(m_mgr->LoadAccelerators(entries, "Main"));
    EXPECT_EQ(entries.size(), 3);
}

TEST_F(KeyboardMgrTest, AContextWithoutANameIsNotSaved)
{
    ASSERT_EQ(m_mgr->AddContext(&m_mainMenu, "", MainDefaults()), 1);
    m_mgr.reset();
    EXPECT_FALSE(m_profile.Contains("Accels", "VirtualAccelCount"));
}

TEST_F(KeyboardMgrTest, ResetRestoresTheDefaultsOfThatContextOnly)
{
    AddMain();
    AddReports();
    Main().GetCurrentTable().clear();
    // Reports goes from two keys to one and must stay there when Main is reset.
    m_mgr->FindContext("Reports")->GetCurrentTable().removeFirst();

    m_mgr->ResetContext("Main");
    // An unknown name is passed over.
    m_mgr->ResetContext("Nowhere");
    EXPECT_EQ(Main().GetCurrentTable().size(), 16);
    EXPECT_EQ(m_mgr->FindContext("Reports")->GetCurrentTable().size(), 1);
}

TEST_F(KeyboardMgrTest, KeyTablesFollowTheCurrentTablesOnlyWhenRebuilt)
{
    AddMain();
    m_mgr->SetActiveContext("Main");
    // The edit alone changes nothing for key presses, which still go by the table built when the
    // context was added.
    Main().GetCurrentTable().append({kVirt | kAlt, 'X', 32846});
    EXPECT_EQ(Press(Qt::Key_X, Qt::AltModifier), 0);

    m_mgr->RebuildAcceleratorTables();
    EXPECT_EQ(Press(Qt::Key_X, Qt::AltModifier), 32846);

    Main().GetCurrentTable().clear();
    m_mgr->RebuildAcceleratorTables();
    EXPECT_EQ(Main().GetSystemTable(), nullptr);
    EXPECT_EQ(Press(Qt::Key_X, Qt::AltModifier), 0);
}

TEST_F(KeyboardMgrTest, AddingAContextAgainReplacesTheOneOfThatName)
{
    AddMain();
    AddReports();
    // The old context is taken out and the new one put at the end, so Reports moves up to index 0.
    // Categories and keys come from the new menu alone.
    ASSERT_EQ(m_mgr->AddContext(&m_reportsMenu, "Main", ReportsDefaults()), 1);

    ASSERT_EQ(m_mgr->GetRoot().GetSize(), 2);
    EXPECT_EQ(m_mgr->GetRoot().GetAt(0)->GetName(), "Reports");
    EXPECT_EQ(m_mgr->GetRoot().GetAt(1)->GetName(), "Main");
    EXPECT_EQ(m_mgr->FindCategory("Main", "File"), nullptr);
    EXPECT_NE(m_mgr->FindCommandById("Main", "Report", 32868), nullptr);
    EXPECT_EQ(Main().GetCurrentTable().size(), 2);
}

TEST_F(KeyboardMgrTest, WithoutAMenuNothingChangesAndTheSavedKeysStay)
{
    WriteSaved(m_profile, "Main", {{kVirt | kCtrl, 'Q', 40005}});
    // The return value 0 reports the failure, and it comes before any context is made.
    EXPECT_EQ(m_mgr->AddContext(nullptr, "Main", MainDefaults()), 0);
    EXPECT_EQ(m_mgr->GetRoot().GetSize(), 0);
    m_mgr.reset();
    EXPECT_EQ(SavedCount(m_profile, "Main"), 1);
}

// Uses no fixture and so no MemoryProfile. The defaults still load, but saving gives 0.
TEST(KeyboardMgrProfile, WithoutAProfileNothingIsSavedAndTheDefaultsApply)
{
    CKeyboardMgr mgr;
    const MenuResource menu = MainMenu();
    ASSERT_EQ(mgr.AddContext(&menu, "Main", MainDefaults()), 1);
    EXPECT_EQ(mgr.FindContext("Main")->GetCurrentTable().size(), 16);
    EXPECT_EQ(mgr.SaveAccelerators(), 0);
}

} // namespace
