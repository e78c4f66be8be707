/*
 * Checks how the main menu gets its texts: shortcut keys are added when the menu is installed, and
 * names that depend on user terms or the current record set are written when a pop-up is about to
 * open. The fixture installs the menu on a bar without a main window and emits aboutToShow by hand
 * in place of a user opening it. Record kind and record set are globals, so they have to be set
 * before the signal.
 */
#include "shell/frame/frame_menus.h"

#include "core/document/record_comparators.h"
#include "core/pulldowns/command_info_map.h"
#include "core/pulldowns/terminology_map.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/base/command_actions.h"
#include "shell/frame/default_accelerators.h"
#include "shell/frame/keyboard_manager.h"
#include "tests/shell/menu_search.h"
#include "tests/support/memory_profile.h"
#include "tests/support/qt_print.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

TEST(MenuTexts, TermItemsTakeTheFieldOfTheCurrentKind)
{
    // An empty field marks a command whose text is no term. Subproject gives the time field for
    // both kinds and receipt the expense field for both, so the kind matters just where the two
    // differ.
    const struct {
        int command;
        std::optional<int> timeField;
        std::optional<int> expenseField;
    } cases[] = {
        {ids::ID_QUICKNAV_PICK_CLIENT, sortcol::kTimeClient, sortcol::kExpClient},
        {ids::ID_QUICKNAV_PICK_SUBPROJECT, sortcol::kTimeSubproject, sortcol::kTimeSubproject},
        {ids::ID_QUICKNAV_BILLABLE, sortcol::kTimeBillable, sortcol::kExpBillable},
        {ids::ID_MARK_RECEIPT, sortcol::kExpReceipt, sortcol::kExpReceipt},
        {ids::ID_NEW_RECORD, std::nullopt, std::nullopt},
        {ids::ID_MOVE_RECORDS, std::nullopt, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(menu_texts::TermField(test.command, true), test.timeField) << test.command;
        EXPECT_EQ(menu_texts::TermField(test.command, false), test.expenseField) << test.command;
    }
}

TEST(MenuTexts, KeysFollowATabOrASpaceAndAreKeptOnRenaming)
{
    EXPECT_EQ(menu_texts::WithKeyText("&New", "Ctrl+N"), QStringLiteral("&New\tCtrl+N"));
    EXPECT_EQ(menu_texts::WithKeyText("&New\tCtrl+N", "Ins"), QStringLiteral("&New\tCtrl+N Ins"));
    // The tab belongs to the key part, so it can be appended to a new name as it is; a text
    // without keys gives an empty part.
    EXPECT_EQ(menu_texts::KeyPart("&New\tCtrl+N Ins"), QStringLiteral("\tCtrl+N Ins"));
    EXPECT_EQ(menu_texts::KeyPart("&New"), QString());
    // The item names the destination: from the active set records move to the archive, and the
    // other way round.
    EXPECT_EQ(menu_texts::MoveRecordsTextId(kRecordSetActive), ids::IDS_MOVE_TO_ARCHIVE);
    EXPECT_EQ(menu_texts::MoveRecordsTextId(kRecordSetArchive), ids::IDS_MOVE_TO_ACTIVE);
}

/// The main menu installed on a bar of its own, with the default keys and no terms.
class FrameMenusTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The keys are registered under the same menu and context name that Install is given
        // later.
        m_keyboard.AddContext(GetResourceModule()->LoadMenu(ids::IDR_MAINFRAME),
                              QStringLiteral("Main"), DefaultMainAccelerators());
    }

    void TearDown() override { g_nRecordSet = kRecordSetActive; }

    /// The action of a command on the installed bar's pop-ups, and the pop-up holding it.
    std::pair<QAction*, QMenu*> Item(int commandId) { return FindCommandItem(m_bar, commandId); }

    MemoryProfile m_profile;
    QWidget m_owner;
    QMenuBar m_bar;
    CommandRoute m_route{[] { return QList<const CommandTable*>{}; }};
    CommandActions m_actions{m_route};
    CKeyboardMgr m_keyboard;
    CCommandInfoMap m_commandInfo;
    TerminologyMap m_terms;
    int m_refreshes = 0;
    // Takes references to the members above, so it is declared after them: they are built before
    // it and destroyed after it.
    FrameMenus m_menus{m_owner,
                       m_actions,
                       m_keyboard,
                       m_commandInfo,
                       [this] { return &m_terms; },
                       [this] { ++m_refreshes; }};
};

TEST_F(FrameMenusTest, InstallingAgainWritesEachKeyOnce)
{
    // The second round installs onto a bar that is already filled. The resource text must stay
    // free of a tab, or keys would be added to a text that has them.
    for (int round = 0; round < 2; ++round) {
        m_menus.Install(m_bar, ids::IDR_MAINFRAME, QStringLiteral("Main"));
        QAction* item = Item(ids::ID_REFRESH).first;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text().count(QStringLiteral("F5")), 1) << item->text().toStdString();
        EXPECT_FALSE(m_menus.ResourceText(ids::ID_REFRESH).contains(u'\t'));
    }
    EXPECT_GE(m_refreshes, 2);
}

TEST_F(FrameMenusTest, OpeningAPopUpRenamesTermItemsAndTheArchiveItemKeepingKeys)
{
    m_menus.Install(m_bar, ids::IDR_MAINFRAME, QStringLiteral("Main"));
    // Assigned after Install, so the new name can reach the item only through the pop-up's signal.
    m_terms.SetAssigned(sortcol::kTimeClient, QStringLiteral("Customer"));
    g_nRecordKind = kRecordKindTime;
    const auto [client, clientPopup] = Item(ids::ID_QUICKNAV_PICK_CLIENT);
    ASSERT_NE(client, nullptr);
    // Read before the renaming, to prove that the same keys follow the new name.
    const QString clientKeys = menu_texts::KeyPart(client->text());
    emit clientPopup->aboutToShow();
    EXPECT_EQ(client->text(), QStringLiteral("Customer") + clientKeys);

    const auto [move, movePopup] = Item(ids::ID_MOVE_RECORDS);
    ASSERT_NE(move, nullptr);
    const QString keys = menu_texts::KeyPart(move->text());
    g_nRecordSet = kRecordSetArchive;
    emit movePopup->aboutToShow();
    EXPECT_EQ(move->text(), GetResString(ids::IDS_MOVE_TO_ACTIVE) + keys);
    g_nRecordSet = kRecordSetActive;
    emit movePopup->aboutToShow();
    EXPECT_EQ(move->text(), GetResString(ids::IDS_MOVE_TO_ARCHIVE) + keys);
}

TEST_F(FrameMenusTest, RenamedMarkItemsKeepAnAccessKey)
{
    m_menus.Install(m_bar, ids::IDR_MAINFRAME, QStringLiteral("Main"));
    m_terms.SetAssigned(sortcol::kTimeBillable, QStringLiteral("Chargeable"));
    m_terms.SetAssigned(sortcol::kTimeBilled, QStringLiteral("Invoiced"));
    g_nRecordKind = kRecordKindTime;
    const auto [billable, popup] = Item(ids::ID_MARK_BILLABLE);
    ASSERT_NE(billable, nullptr);
    QAction* billed = Item(ids::ID_MARK_BILLED).first;
    emit popup->aboutToShow();
    // The access key need not be the first letter: it lies within "Chargeable" but starts
    // "Invoiced". "Not Exported" has no term assigned and keeps its own text.
    EXPECT_EQ(billable->text(), QStringLiteral("Chargea&ble"));
    EXPECT_EQ(billed->text(), QStringLiteral("&Invoiced"));
    EXPECT_EQ(Item(ids::ID_MARK_NOT_EXPORTED).first->text(), QStringLiteral("&Not Exported"));

    // Opened again after the terms changed, the items start from their own texts.
    m_terms.SetAssigned(sortcol::kTimeBilled, QStringLiteral("Sent"));
    emit popup->aboutToShow();
    EXPECT_EQ(billed->text(), QStringLiteral("&Sent"));
    EXPECT_EQ(billable->text(), QStringLiteral("Chargea&ble"));
}

} // namespace
