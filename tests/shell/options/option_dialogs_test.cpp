/*
 * Opens the two option pages and the auto-save dialog over a scratch configuration, changes
 * controls by id and checks which settings are stored. Tables of control ids and configuration
 * members state the expected bindings, and one template walks each table. Pages are confirmed
 * through OnApply and the dialog through accept; the Opened struct hides that difference from the
 * shared checks. The rounding tests cover the exception to this flow, where a chosen mode reaches
 * the configuration before OK. Controls read the configuration when their window is built, so each
 * test sets its values first.
 */
#include "core/config/app_config.h"
#include "core/config/column_set.h"
#include "core/pulldowns/terminology_map.h"
#include "core/widgets/message_box_rules.h"
#include "platform/control_id.h"
#include "shell/options/option_dialogs.h"
#include "shell/options/option_rules.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace option_dialogs_test {

struct Binding {
    int control;
    // A pointer to member, so that one table can be applied to whichever configuration object a
    // test creates.
    bool CHLMAppCfg::*item;
    // Used only to say in a failure message which row went wrong.
    const char* name;
};

// The bindings as the dialogs must have them, written out here so that a swapped row in the
// program's tables shows.
const Binding kBasicChecks[] = {
    {1041, &CHLMAppCfg::m_bConfirmDuplicate, "confirm duplicate"},
    {1042, &CHLMAppCfg::m_bConfirmDelete, "confirm delete"},
    {1043, &CHLMAppCfg::m_bConfirmMark, "confirm mark"},
    {1045, &CHLMAppCfg::m_bConfirmAddPulldownItem, "confirm add item"},
    {1046, &CHLMAppCfg::m_bConfirmDeletePulldownItem, "confirm delete item"},
    {1047, &CHLMAppCfg::m_bMinimizeToTray, "minimise to tray"},
};
// Control ids are unique only within one window: 1041 is a confirmation on the basic page and the
// time client in the auto-save dialog, so each window needs its own table.
const Binding kAdvancedChecks[] = {
    {2028, &CHLMAppCfg::m_bPrefillStartOdometer, "prefill odometer"},
    {2039, &CHLMAppCfg::m_bDurationMovesEnd, "duration moves end"},
    {2040, &CHLMAppCfg::m_bStopPreviousTimer, "stop previous timer"},
    {2036, &CHLMAppCfg::m_bQBTwoDigitYear, "two-digit year"},
    {2037, &CHLMAppCfg::m_bQBDateMDY, "month/day/year"},
};
// The ids do not follow the order of the settings, for example 1042 is the amount and 1044 the
// task, so sorting one column alone would break the pairs.
const Binding kAutoSaveChecks[] = {
    {1041, &CHLMAppCfg::m_bAutoAddTimeClient, "time client"},
    {1043, &CHLMAppCfg::m_bAutoAddTimeProject, "time project"},
    {1045, &CHLMAppCfg::m_bAutoAddTimeSubproject, "time subproject"},
    {1044, &CHLMAppCfg::m_bAutoAddTimeTask, "time task"},
    {1042, &CHLMAppCfg::m_bAutoAddTimeAmount, "time amount"},
    {1046, &CHLMAppCfg::m_bAutoAddTimeRate, "time rate"},
    {1047, &CHLMAppCfg::m_bAutoAddTimeCurrency, "time currency"},
    {1048, &CHLMAppCfg::m_bAutoAddExpClient, "expense client"},
    {1050, &CHLMAppCfg::m_bAutoAddExpProject, "expense project"},
    {1052, &CHLMAppCfg::m_bAutoAddExpDescription, "expense description"},
    {1051, &CHLMAppCfg::m_bAutoAddExpPayment, "expense payment"},
    {1049, &CHLMAppCfg::m_bAutoAddExpAmount, "expense amount"},
    {1053, &CHLMAppCfg::m_bAutoAddExpCurrency, "expense currency"},
    {1054, &CHLMAppCfg::m_bAutoAddDistance, "distance"},
    {1055, &CHLMAppCfg::m_bAutoAddDistanceRate, "distance rate"},
};

/// A dialog or page over the configuration, and its OK.
struct Opened {
    // Sole owner of the window, which is created without a parent.
    std::unique_ptr<QWidget> window;
    // Holds a plain pointer to the window, so it may be called only while window is alive.
    std::function<void()> ok;
};

Opened OpenBasic(CHLMAppCfg& config)
{
    auto* page = new OptionsBasicPage(config, nullptr);
    // A page has no accept of its own here; OnApply does the storing that OK on the sheet would
    // trigger.
    return {std::unique_ptr<QWidget>(page), [page] { page->OnApply(); }};
}

Opened OpenAdvanced(CHLMAppCfg& config)
{
    auto* page = new OptionsAdvancedPage(config, nullptr);
    return {std::unique_ptr<QWidget>(page), [page] { page->OnApply(); }};
}

Opened OpenAutoSave(CHLMAppCfg& config)
{
    auto* dialog = new AutoSaveOptionsDlg(nullptr, config, nullptr);
    return {std::unique_ptr<QWidget>(dialog), [dialog] { dialog->accept(); }};
}

/// Each check box shows its own item and nothing else, and OK writes it back into that item.
template <std::size_t N>
void ExpectEachCheckBoxBoundToItsItem(const Binding (&bindings)[N],
                                      const std::function<Opened(CHLMAppCfg&)>& open)
{
    // Must stay a reference: the position of the row is worked out below from its address within
    // the array.
    for (const Binding& row : bindings) {
        SCOPED_TRACE(row.name);
        // A new configuration for each row, so nothing stored by the previous one can hide an
        // error.
        ScratchConfig config;
        for (const Binding& other : bindings)
            (*config).*other.item = false;
        (*config).*row.item = true;
        // Opened only after the items are set. With a single true item, two swapped bindings would
        // show the tick on the wrong box.
        Opened opened = open(*config);
        for (const Binding& other : bindings)
            EXPECT_EQ(FindCtl<QCheckBox>(opened.window.get(), other.control)->isChecked(),
                      other.control == row.control)
                << other.name;

        FindCtl<QCheckBox>(opened.window.get(), row.control)->setChecked(false);
        // Ticks the box of the next row, wrapping round at the end: with six rows, row 5 gives (5
        // + 1) % 6 = 0. Moving the tick makes sure OK writes both a cleared and a newly set value.
        FindCtl<QCheckBox>(opened.window.get(), bindings[(&row - bindings + 1) % N].control)
            ->setChecked(true);
        opened.ok();
        // Only the next row's item may be true now, which also catches a box that writes into a
        // neighbour's item.
        for (const Binding& other : bindings)
            EXPECT_EQ((*config).*other.item, &other == &bindings[(&row - bindings + 1) % N])
                << other.name;
    }
}

TEST(OptionDialogs, EachCheckBoxShowsAndStoresItsOwnItem)
{
    {
        SCOPED_TRACE("Basic page");
        ExpectEachCheckBoxBoundToItsItem(kBasicChecks, OpenBasic);
    }
    {
        SCOPED_TRACE("Advanced page");
        ExpectEachCheckBoxBoundToItsItem(kAdvancedChecks, OpenAdvanced);
    }
    {
        SCOPED_TRACE("auto-save dialog");
        ExpectEachCheckBoxBoundToItsItem(kAutoSaveChecks, OpenAutoSave);
    }
}

// The third check state is stored as false by the basic page but as true by the auto-save dialog.
// Both items start at the opposite value, so a window that stored nothing would fail as well.
TEST(OptionDialogs, APartlyCheckedBoxCountsAsSetOnlyInTheAutoSaveDialog)
{
    ScratchConfig config;
    config->m_bConfirmDuplicate = true;
    config->m_bAutoAddTimeClient = false;
    for (auto open : {OpenBasic, OpenAutoSave}) {
        Opened opened = open(*config);
        // The same id exists in both windows, but is bound to a different item in each.
        auto* box = FindCtl<QCheckBox>(opened.window.get(), 1041);
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        opened.ok();
    }
    EXPECT_FALSE(config->m_bConfirmDuplicate);
    EXPECT_TRUE(config->m_bAutoAddTimeClient);
}

TEST(OptionDialogs, CombosShowTheirItemAndStoreZeroForNoSelection)
{
    const struct {
        const char* what;
        int control;
        int CHLMAppCfg::*item;
        // The number of entries, so valid stored values run from 0 to count - 1.
        int count;
        bool advanced;
    } combos[] = {{"week start", 1038, &CHLMAppCfg::m_nFirstDayOfWeek, 7, false},
                  {"time display", 1012, &CHLMAppCfg::m_nTimeDisplayFormat, 2, true}};
    for (const auto& combo : combos) {
        SCOPED_TRACE(combo.what);
        ScratchConfig config;
        // First entry, last entry, one past the end and below zero. For the week start these are
        // 0, 6, 7 and -1; the last two select nothing.
        for (const int stored : {0, combo.count - 1, combo.count, -1}) {
            (*config).*combo.item = stored;
            Opened opened = combo.advanced ? OpenAdvanced(*config) : OpenBasic(*config);
            auto* box = FindCtl<QComboBox>(opened.window.get(), combo.control);
            const bool inRange = stored >= 0 && stored < combo.count;
            EXPECT_EQ(box->currentIndex(), inRange ? stored : -1) << stored;
            opened.ok();
            // A value out of range is not kept: the combo shows no selection, and OK then replaces
            // it with 0.
            EXPECT_EQ((*config).*combo.item, inRange ? stored : 0) << stored;
        }
    }
    ScratchConfig config;
    Opened basic = OpenBasic(*config);
    auto* week = FindCtl<QComboBox>(basic.window.get(), 1038);
    EXPECT_EQ(week->itemText(0), "Sun");
    EXPECT_EQ(week->itemText(6), "Sat");
}

// Leading blanks and a sign are accepted, reading stops at the first character that is not a
// digit, and the result is limited to 0 to 30. So "12ab" gives 12, "45" gives 30 and "-5" gives 0;
// text without a leading number also gives 0, and numbers too long for an int end at the nearer
// limit.
TEST(OptionDialogs, RoundingMinutesParseLikeAScannedIntegerClampedToThirty)
{
    const struct {
        const char* typed;
        int stored;
    } cases[] = {{"15", 15},
                 {"1", 1},
                 {"30", 30},
                 {"31", 30},
                 {"45", 30},
                 {"0", 0},
                 {"-5", 0},
                 {"abc", 0},
                 {"", 0},
                 {"  7", 7},
                 {"+3", 3},
                 {"12ab", 12},
                 {"99999999999999999999", 30},
                 {"-99999999999", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseRoundMinutes(c.typed), c.stored) << c.typed;
    // Only the first 128 characters are read.
    EXPECT_EQ(ParseRoundMinutes(QString(128, ' ') + "5"), 0);
    // With 127 blanks the digit is character 128 and is still read; one more blank, as above,
    // pushes it out of reach and leaves nothing to parse.
    EXPECT_EQ(ParseRoundMinutes(QString(127, ' ') + "5"), 5);
}

// Leaves page empty on purpose: each test fills in the configuration and then creates the page,
// and Combo and Edit may be used only after that.
class RoundingTest : public ::testing::Test {
protected:
    QComboBox* Combo(int id) { return FindCtl<QComboBox>(page.get(), id); }
    QLineEdit* Edit(int id) { return FindCtl<QLineEdit>(page.get(), id); }
    /// Chooses `text` in the combo as the user does, with the keyboard.
    void Choose(int comboId, const QString& text)
    {
        QComboBox* combo = Combo(comboId);
        const int target = combo->findText(text);
        // findText gives -1 for an unknown text, and without this stop the loop going up would
        // never reach it.
        ASSERT_GE(target, 0) << text.toStdString();
        // Real key presses, because Qt's activated signal comes from a user's choice and not from
        // setCurrentIndex. Each press moves one entry, so modes lying between are chosen on the
        // way.
        while (combo->currentIndex() < target)
            QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > target)
            QTest::keyClick(combo, Qt::Key_Up);
    }

    // Declared before page so that it is destroyed after it; the page works on this configuration.
    ScratchConfig config;
    std::unique_ptr<OptionsBasicPage> page;
};

// Mode 16 is shown as expansion, 32 as nearest and 0 as none. With none the edit is blank and
// disabled, even though 10 minutes are stored.
TEST_F(RoundingTest, EachSettingShowsItsModeAndMinutes)
{
    config->m_nStartRoundMode = 16;
    config->m_nStartRoundMinutes = 15;
    config->m_nEndRoundMode = 32;
    config->m_nEndRoundMinutes = 6;
    config->m_nDurationRoundMode = 0;
    config->m_nDurationRoundMinutes = 10;
    page = std::make_unique<OptionsBasicPage>(*config, nullptr);
    const struct {
        int combo, edit;
        const char* mode;
        const char* minutes;
        bool enabled;
    } shown[] = {{1048, 1009, "expansion", "15", true},
                 {1049, 2016, "nearest", "6", true},
                 {1050, 2017, "none", "", false}};
    for (const auto& s : shown) {
        EXPECT_EQ(Combo(s.combo)->currentText(), s.mode);
        EXPECT_EQ(Edit(s.edit)->text(), s.minutes);
        EXPECT_EQ(Edit(s.edit)->isEnabled(), s.enabled);
    }
    // The three modes are the only entries.
    EXPECT_EQ(Combo(1048)->count(), 3);
}

TEST_F(RoundingTest, TypedMinutesAreClampedOnOkAndShownClamped)
{
    config->m_nEndRoundMode = 16;
    config->m_nEndRoundMinutes = 5;
    page = std::make_unique<OptionsBasicPage>(*config, nullptr);
    // The edit accepts 45 as typed; the limit is applied on OK, which stores 30 and writes 30 back
    // into the edit.
    Edit(2016)->setText("45");
    page->OnApply();
    EXPECT_EQ(config->m_nEndRoundMode, 16);
    EXPECT_EQ(config->m_nEndRoundMinutes, 30);
    EXPECT_EQ(Edit(2016)->text(), "30");

    // Text without a number becomes 0 minutes, and that too is written back.
    Edit(2016)->setText("ten");
    page->OnApply();
    EXPECT_EQ(config->m_nEndRoundMinutes, 0);
    EXPECT_EQ(Edit(2016)->text(), "0");
}

// The list runs none, expansion, nearest, so getting from mode 32 to none takes two steps up.
TEST_F(RoundingTest, ChoosingNoneClearsTheEditAndOkStoresZeroMinutes)
{
    config->m_nDurationRoundMode = 32;
    config->m_nDurationRoundMinutes = 12;
    page = std::make_unique<OptionsBasicPage>(*config, nullptr);
    Choose(1050, "none");
    // Already 0 before OK, since choosing a mode stores it at once.
    EXPECT_EQ(config->m_nDurationRoundMode, 0);
    EXPECT_TRUE(Edit(2017)->text().isEmpty());
    EXPECT_FALSE(Edit(2017)->isEnabled());
    page->OnApply();
    EXPECT_EQ(config->m_nDurationRoundMode, 0);
    // The blank edit parses as 0, which replaces the 12 minutes stored before.
    EXPECT_EQ(config->m_nDurationRoundMinutes, 0);
}

// Cancel drops the check box but not the rounding: mode and minutes have reached the configuration
// by then.
TEST_F(RoundingTest, AChosenModeIsStoredAtOnceAndSurvivesCancellingTheSheet)
{
    config->m_nStartRoundMode = 0;
    config->m_nStartRoundMinutes = 0;
    config->m_bConfirmDelete = true;
    std::unique_ptr<PropertySheet> sheet = CreateOptionsSheet(nullptr, *config);
    ASSERT_TRUE(sheet->SetActivePage(0));
    QWidget* basic = sheet->Page(0);
    auto* combo = FindCtl<QComboBox>(basic, 1048);
    // The first step down leads from none to expansion, and the second one below leads on to
    // nearest, mode 32. The minutes are typed between the two.
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), "expansion");
    FindCtl<QLineEdit>(basic, 1009)->setText("20");
    QTest::keyClick(combo, Qt::Key_Down);
    FindCtl<QCheckBox>(basic, 1042)->setChecked(false);
    sheet->PressCancel();
    EXPECT_EQ(config->m_nStartRoundMode, 32);
    EXPECT_EQ(config->m_nStartRoundMinutes, 20);
    // The box was cleared on the same page, but check boxes are stored only by applying it, so the
    // item stays true.
    EXPECT_TRUE(config->m_bConfirmDelete);
}

// The user name belongs to the second page, which is not shown here, so OK must leave it alone
// while the first page is stored.
TEST(OptionsSheet, OkAppliesOnlyThePagesThatWereShown)
{
    ScratchConfig config;
    config->m_bConfirmDelete = true;
    config->m_strUserName = "kept";
    std::unique_ptr<PropertySheet> sheet = CreateOptionsSheet(nullptr, *config);
    EXPECT_EQ(sheet->windowTitle(), "Options");
    ASSERT_EQ(sheet->PageCount(), 2);
    sheet->SetActivePage(0);
    FindCtl<QCheckBox>(sheet->Page(0), 1042)->setChecked(false);
    EXPECT_TRUE(sheet->PressOk());
    EXPECT_FALSE(config->m_bConfirmDelete);
    EXPECT_EQ(config->m_strUserName, "kept");
}

// An empty name is stored as a fixed placeholder, and that placeholder is shown as an empty edit
// when the page opens again. Typing the placeholder itself therefore also comes back empty.
TEST(OptionDialogs, AnEmptyUserNameStoresThePlaceholderAndReopensEmpty)
{
    ScratchConfig config;
    const struct {
        const char* typed;
        QString stored;
    } cases[] = {{"", "quillbrook.username.unset"},
                 {"Ann Lee", "Ann Lee"},
                 {"quillbrook.username.unset", "quillbrook.username.unset"}};
    for (const auto& c : cases) {
        // The configuration is shared by the cases, so each page opens on the name stored by the
        // previous one.
        Opened opened = OpenAdvanced(*config);
        FindCtl<QLineEdit>(opened.window.get(), 2042)->setText(c.typed);
        opened.ok();
        EXPECT_EQ(config->m_strUserName, c.stored) << c.typed;
        Opened again = OpenAdvanced(*config);
        EXPECT_EQ(FindCtl<QLineEdit>(again.window.get(), 2042)->text(),
                  c.stored == "Ann Lee" ? "Ann Lee" : "")
            << c.typed;
    }
    config->m_strUserName = QString(300, 'n');
    Opened opened = OpenAdvanced(*config);
    // Lifts the edit's own limit so that all 300 characters reach the storing code; the cut to 255
    // must then happen there. The item also starts with 300 characters, so an OK that stored
    // nothing would fail.
    FindCtl<QLineEdit>(opened.window.get(), 2042)->setMaxLength(1000);
    FindCtl<QLineEdit>(opened.window.get(), 2042)->setText(QString(300, 'n'));
    opened.ok();
    EXPECT_EQ(config->m_strUserName.size(), 255);
}

// The assigned term changes only the time client's label; the expense client keeps its default, so
// the two take their terms separately.
TEST(AutoSaveOptions, LabelsFollowTheTermsAndTheUnitsOfDistance)
{
    ScratchConfig config;
    TerminologyMap terms;
    terms.SetAssigned(99, "Customer");
    for (const bool metric : {true, false}) {
        config->m_bMetric = metric;
        AutoSaveOptionsDlg withTerms(nullptr, *config, &terms);
        EXPECT_EQ(FindCtl<QCheckBox>(&withTerms, 1041)->text(), "Customer");
        EXPECT_EQ(FindCtl<QCheckBox>(&withTerms, 1048)->text(), "Client");
        // Only the distance label follows the metric setting; the label of the rate stays the
        // same.
        EXPECT_EQ(FindCtl<QCheckBox>(&withTerms, 1054)->text(), metric ? "Km" : "Miles");
        EXPECT_EQ(FindCtl<QCheckBox>(&withTerms, 1055)->text(), "Distance Rate");
        // A null terminology map is allowed and gives the default labels.
        AutoSaveOptionsDlg withoutCache(nullptr, *config, nullptr);
        EXPECT_EQ(FindCtl<QCheckBox>(&withoutCache, 1041)->text(), "Client");
    }
}

// The counterpart to accept: the box is cleared and Cancel pressed, so the item must keep its
// earlier value.
TEST(AutoSaveOptions, CancelStoresNothing)
{
    ScratchConfig config;
    config->m_bAutoAddDistance = true;
    AutoSaveOptionsDlg dialog(nullptr, *config, nullptr);
    FindCtl<QCheckBox>(&dialog, 1054)->setChecked(false);
    // Pressed through the dialog's own button box, so the button's connection to reject is tested
    // too.
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(config->m_bAutoAddDistance);
}

} // namespace option_dialogs_test
