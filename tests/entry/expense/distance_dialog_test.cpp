/*
 * Tests the distance entry at two levels: DistancePresenter's rules on plain strings, then
 * DistanceDlg run modally with real key and mouse input. The presenter tests are mostly tables of
 * inputs and expected results. A dialog test fills the member texts, lets Run act on the open
 * dialog, and afterwards checks the members and the last odometer reading in the configuration.
 * The fixture installs that configuration before a dialog is built, and the dialogs read and
 * update it.
 */
#include "core/config/app_config.h"
#include "core/values/resource_strings.h"
#include "entry/expense/distance_dialog.h"
#include "entry/expense/distance_presenter.h"
#include "platform/control_id.h"
#include "platform/registry_profile.h"
#include "tests/core/test_locales.h"
#include "tests/entry/combo_entries.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/test_app_object.h"
#include "tests/support/test_environment.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace distance_dialog_test {

// Recalculate returns whether it replaced the distance, and writes the new one with two decimals:
// 45262.5 - 45210 gives 52.50. A start that is empty or no number counts as 0, so "odometer" and
// 12.25 give 12.25. An end without a number changes nothing, while "25km" is read as 25. Equal
// readings give no distance either.
TEST(DistancePresenter, ReadingsGiveTheDistanceOnlyWhenTheEndIsBeyondTheStart)
{
    const struct {
        const char* start;
        const char* end;
        bool changes;
        const char* distance;
    } cases[] = {
        {"45210", "45262.5", true, "52.50"},    {"45262.5", "45210", false, "unchanged"},
        {"45210", "45210", false, "unchanged"}, {"", "12", true, "12.00"},
        {"odometer", "12.25", true, "12.25"},   {"10", "", false, "unchanged"},
        {"10", "twelve", false, "unchanged"},   {"10", "25km", true, "15.00"},
    };
    const testlocale::ScopedLocale locale(testlocale::UnitedStates());
    const DistancePresenter presenter{CLocaleFormat()};
    for (const auto& c : cases) {
        // The marker text shows that a refused calculation leaves the caller's string untouched,
        // not merely that it returns false.
        QString distance = "unchanged";
        EXPECT_EQ(presenter.Recalculate(c.start, c.end, distance), c.changes)
            << c.start << " " << c.end;
        EXPECT_EQ(distance, c.distance) << c.start << " " << c.end;
    }

    // A distance that already reads as the difference is kept as it was written.
    for (const char* written : {"52.5", "52.50", "52.504"}) {
        QString distance = QString::fromLatin1(written);
        EXPECT_FALSE(presenter.Recalculate("45210", "45262.5", distance)) << written;
        EXPECT_EQ(distance, written);
    }
    // 52.504 above was kept because it rounds to 52.50; 52.49 differs in the second decimal and is
    // replaced.
    QString other = "52.49";
    EXPECT_TRUE(presenter.Recalculate("45210", "45262.5", other));
    EXPECT_EQ(other, "52.50");

    // The German locale is set before the second presenter takes its format, so the comma is the
    // decimal sign both in the readings and in the result.
    const testlocale::ScopedLocale german(testlocale::Germany());
    const DistancePresenter comma{CLocaleFormat()};
    QString distance;
    EXPECT_TRUE(comma.Recalculate("100,5", "112,75", distance));
    EXPECT_EQ(distance, "12,25");
}

// A start already given wins over the last reading, with or without the prefill option. The last
// reading is used only when start, end and distance are all empty and prefill is on. A last
// reading of -1 means there is none, while 0 is a real reading and is shown.
TEST(DistancePresenter, ANewDistanceStartsFromTheLastEndReadingWhenAskedTo)
{
    const struct {
        const char* start;
        const char* end;
        const char* distance;
        bool prefill;
        int last;
        const char* shown;
    } cases[] = {
        {"", "", "", true, 45210, "45210"},
        {"", "", "", true, -1, ""},
        {"", "", "", false, 45210, ""},
        {"100", "", "", true, 45210, "100"},
        {"", "150", "", true, 45210, ""},
        {"100", "150", "", false, 45210, "100"},
        {"", "", "", true, 0, "0"},
        // A distance typed without readings is no new distance.
        {"", "", "142", true, 45210, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            DistancePresenter::InitialStartReading(c.start, c.end, c.distance, c.prefill, c.last),
            c.shown)
            << c.start << "|" << c.end << "|" << c.distance << "|" << c.prefill << "|" << c.last;
    }
}

// The second argument, 77, is the reading kept so far, and only an empty end passes it through.
// Otherwise the leading whole number is taken, with blanks and a sign allowed before it: "45262.5"
// keeps 45262. Text that begins with no number gives -1, the value that offers no start next time.
// So does a number beyond the int range, whose largest value, 2147483647, is still kept.
TEST(DistancePresenter, TheEndReadingKeptForNextTimeIsTheWholeNumberItBeginsWith)
{
    const struct {
        const char* end;
        int kept;
    } cases[] = {
        {"", 77},
        {"45262", 45262},
        {"45262.5", 45262},
        {" 12 km", 12},
        {"+7", 7},
        {"-5", -5},
        {"abc", -1},
        {"km 12", -1},
        {"-", -1},
        {"2147483647", 2147483647},
        {"99999999999", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DistancePresenter::LastEndReadingAfterOk(c.end, 77), c.kept) << c.end;
    }
}

// The distance path is the rate path with the rate added, so distances are looked up one level
// below the rates.
TEST(DistancePresenter, TheUnitAndTheDependencyPaths)
{
    EXPECT_EQ(GetResString(DistancePresenter::UnitLabelId(true)), "Km");
    EXPECT_EQ(GetResString(DistancePresenter::UnitLabelId(false)), "Miles");
    EXPECT_EQ(DistancePresenter::RatePath("Acme", "Web", "Mileage"),
              QStringList({"Acme", "Web", "Mileage"}));
    EXPECT_EQ(DistancePresenter::DistancePath("Acme", "Web", "Mileage", "0.40"),
              QStringList({"Acme", "Web", "Mileage", "0.40"}));
}

// The dialog, run modally as the expense record dialog runs it.

QLineEdit* Edit(QDialog* dialog, int id)
{
    return FindCtl<QLineEdit>(dialog, id);
}

QComboBox* Combo(QDialog* dialog, int id)
{
    return FindCtl<QComboBox>(dialog, id);
}

// click() runs the button's handlers before it returns, but does nothing on a disabled button.
void Press(QDialog* dialog, int id)
{
    FindCtl<QPushButton>(dialog, id)->click();
}

/// A configuration made in a U.S. or a metric locale, installed with a pulldown cache.
class DistanceDialog : public testing::Test {
protected:
    // Makes a fresh configuration and installs it in place of the previous one. The chosen locale
    // holds only inside this function, so the test body that follows runs in the fixture's U.S.
    // locale even after a metric configuration was made.
    void MakeConfig(bool metric)
    {
        // The slot is released first because the assignment to m_config below destroys the
        // configuration it was given.
        m_installed.reset();
        const testlocale::ScopedLocale locale(metric ? testlocale::Germany()
                                                     : testlocale::UnitedStates());
        const QString file = QDir(testenv::scratchDir("distance")).filePath("user.ini");
        m_config = std::make_unique<CHLMAppCfg>(
            RegistryProfile(RegistryStore(file), QStringLiteral("Quillbrook\\HourloomKQ")),
            QStringLiteral("Software\\Quillbrook\\HourloomKQ\\RuntimeCfg821"));
        m_installed.emplace(m_config.get());
    }

    void SetUp() override { MakeConfig(false); }

    /// Runs the dialog with `act` on it; its result.
    int Run(DistanceDlg& dlg, const std::function<void(QDialog*)>& act)
    {
        // Set up before DoModal, which does not return until the dialog closes. For the same
        // reason `act` has to end the dialog itself, with a button or Reject.
        const testsupport::NextModalDialog next(act);
        return dlg.DoModal();
    }

    testlocale::ScopedLocale m_locale{testlocale::UnitedStates()};
    std::unique_ptr<CHLMAppCfg> m_config;
    // Declared after m_config so that it is destroyed first, while the configuration still exists.
    // It is optional so that MakeConfig can empty it and fill it again.
    std::optional<testsupport::ScopedSlot<&SetAppCfg>> m_installed;
    testsupport::TestAppObject m_app;
};

TEST_F(DistanceDialog, ANewDistanceStartsAtTheLastEndAndTheReadingsGiveTheDistance)
{
    m_config->m_nLastOdometer = 45210;
    DistanceDlg dlg(nullptr);
    dlg.m_strDescription = "Mileage";
    QString start;
    QString description;
    QString unit;
    const int result = Run(dlg, [&](QDialog* dialog) {
        // The widgets' texts are copied out while the dialog is open and compared after it has
        // closed.
        start = Edit(dialog, DistanceDlg::kStartReadingId)->text();
        description = Edit(dialog, DistanceDlg::kDescriptionId)->text();
        unit = FindCtl<QLabel>(dialog, DistanceDlg::kUnitLabelId)->text();
        QTest::keyClicks(Edit(dialog, DistanceDlg::kEndReadingId), "45262.5");
        Press(dialog, DistanceDlg::Ok);
    });
    EXPECT_EQ(result, DistanceDlg::Ok);
    EXPECT_EQ(start, "45210");
    EXPECT_EQ(description, "Mileage");
    EXPECT_EQ(unit, "Miles");
    EXPECT_EQ(dlg.m_strStartReading, "45210");
    EXPECT_EQ(dlg.m_strEndReading, "45262.5");
    EXPECT_EQ(dlg.m_strDistance, "52.50");
    EXPECT_EQ(m_config->m_nLastOdometer, 45262);
}

// With a start of 100, an end of 90 leaves the distance at 7.00 but is still kept as the last
// reading. "end?" leaves the distance too and sets the last reading to -1. Only 130 gives a new
// distance, 30.00.
TEST_F(DistanceDialog, AnEndBelowTheStartLeavesTheDistanceAndABadEndForgetsTheLastReading)
{
    const struct {
        const char* end;
        const char* distance;
        int last;
    } cases[] = {
        {"90", "7.00", 90},
        {"end?", "7.00", -1},
        {"130", "30.00", 130},
    };
    for (const auto& c : cases) {
        // Set again in each round because OK overwrites it. No case expects 5, so a reading that
        // was not stored would show.
        m_config->m_nLastOdometer = 5;
        DistanceDlg dlg(nullptr);
        dlg.m_strStartReading = "100";
        dlg.m_strDistance = "7.00";
        Run(dlg, [&](QDialog* dialog) {
            QTest::keyClicks(Edit(dialog, DistanceDlg::kEndReadingId), c.end);
            Press(dialog, DistanceDlg::Ok);
        });
        EXPECT_EQ(dlg.m_strDistance, c.distance) << c.end;
        EXPECT_EQ(m_config->m_nLastOdometer, c.last) << c.end;
    }
}

TEST_F(DistanceDialog, ATypedOrPickedDistanceReplacesTheReadings)
{
    m_app.AddItem(69, "12.5");
    for (const bool pick : {false, true}) {
        m_config->m_nLastOdometer = 45210;
        DistanceDlg dlg(nullptr);
        // Both pairs agree with their distance, so opening the dialog changes nothing: 130 - 100
        // is 30.00 and 130 - (-50) is 180.00. The second also covers a negative start.
        dlg.m_strStartReading = pick ? "100" : "-50";
        dlg.m_strEndReading = "130";
        dlg.m_strDistance = pick ? "30.00" : "180.00";
        QString shownAtStart;
        Run(dlg, [&](QDialog* dialog) {
            QComboBox* distance = Combo(dialog, DistanceDlg::kDistanceId);
            shownAtStart = distance->currentText();
            if (pick) {
                // The popup has to be open before the entry's rectangle is asked for, as the click
                // needs the entry's place in the list that is shown. The mouse click takes the
                // path of a user's choice, which setting the index in code would bypass.
                distance->showPopup();
                QAbstractItemView* list = distance->view();
                const QPoint entry = list->visualRect(list->model()->index(0, 0)).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
            } else {
                // Selecting everything makes the typed text replace the old distance instead of
                // being added to it.
                distance->lineEdit()->selectAll();
                QTest::keyClicks(distance->lineEdit(), "42");
            }
            Press(dialog, DistanceDlg::Ok);
        });
        EXPECT_EQ(shownAtStart, pick ? "30.00" : "180.00") << pick;
        EXPECT_EQ(dlg.m_strStartReading, "") << pick;
        EXPECT_EQ(dlg.m_strEndReading, "") << pick;
        EXPECT_EQ(dlg.m_strDistance, pick ? "12.50" : "42") << pick;
        EXPECT_EQ(m_config->m_nLastOdometer, 45210) << pick << ": the end reading is empty";
    }
}

// The readings are applied as soon as the dialog opens: 100 and 130 replace a stored 12.00 with
// 30.00. Where they give no distance, because the end is below the start or both are empty, the
// stored text is shown as it is.
TEST_F(DistanceDialog, ReadingsGivenAtTheOpeningShowTheDistanceTheyGive)
{
    const struct {
        const char* start;
        const char* end;
        const char* distance;
        const char* shown;
    } cases[] = {
        {"100", "130", "", "30.00"},
        {"100", "130", "12.00", "30.00"},
        {"130", "100", "12.00", "12.00"},
        {"", "", "12.00", "12.00"},
        // The distance they give, written without decimals, stays as it was written.
        {"12500", "12642", "142", "142"},
    };
    for (const auto& c : cases) {
        DistanceDlg dlg(nullptr);
        dlg.m_strStartReading = c.start;
        dlg.m_strEndReading = c.end;
        dlg.m_strDistance = c.distance;
        QString shown;
        Run(dlg, [&](QDialog* dialog) {
            shown = Combo(dialog, DistanceDlg::kDistanceId)->currentText();
            testsupport::Reject(dialog);
        });
        EXPECT_EQ(shown, c.shown) << c.start << "|" << c.end << "|" << c.distance;
    }
}

// Typing 42 empties the readings, so the 100 and 130 typed next go into blank fields and not
// behind the old texts. The result shows that the distance was worked out anew: "30.00" is neither
// the typed 42 nor the "30" the dialog opened with, which would have been kept had it still stood
// there.
TEST_F(DistanceDialog, ReadingsTypedAfterATypedDistanceGiveTheirOwn)
{
    DistanceDlg dlg(nullptr);
    dlg.m_strStartReading = "100";
    dlg.m_strEndReading = "130";
    dlg.m_strDistance = "30";
    Run(dlg, [&](QDialog* dialog) {
        QLineEdit* distance = Combo(dialog, DistanceDlg::kDistanceId)->lineEdit();
        distance->selectAll();
        QTest::keyClicks(distance, "42");
        QTest::keyClicks(Edit(dialog, DistanceDlg::kStartReadingId), "100");
        QTest::keyClicks(Edit(dialog, DistanceDlg::kEndReadingId), "130");
        Press(dialog, DistanceDlg::Ok);
    });
    EXPECT_EQ(dlg.m_strDistance, "30.00");
    EXPECT_EQ(dlg.m_strEndReading, "130");
}

// Edits to a reading and to the rate stay in the widgets: Cancel copies nothing back to the
// members. The last reading stays at 45210 as well, although the end field holds a number that OK
// would have stored.
TEST_F(DistanceDialog, CancelLeavesTheTextsAndTheLastReading)
{
    m_config->m_nLastOdometer = 45210;
    DistanceDlg dlg(nullptr);
    dlg.m_strStartReading = "100";
    dlg.m_strEndReading = "130";
    dlg.m_strRate = "0.40";
    dlg.m_strDistance = "30.00";
    const int result = Run(dlg, [&](QDialog* dialog) {
        QTest::keyClicks(Edit(dialog, DistanceDlg::kEndReadingId), "5");
        Combo(dialog, DistanceDlg::kRateId)->setEditText("0.55");
        Press(dialog, DistanceDlg::Cancel);
    });
    EXPECT_EQ(result, DistanceDlg::Cancel);
    EXPECT_EQ(dlg.m_strStartReading, "100");
    EXPECT_EQ(dlg.m_strEndReading, "130");
    EXPECT_EQ(dlg.m_strRate, "0.40");
    EXPECT_EQ(dlg.m_strDistance, "30.00");
    EXPECT_EQ(m_config->m_nLastOdometer, 45210);
}

TEST_F(DistanceDialog, TheUnitFollowsTheConfigurationsMeasure)
{
    // Replaces the U.S. configuration from SetUp before the dialog is built. The current locale is
    // U.S. again by then, so "Km" can only come from the configuration.
    MakeConfig(true);
    DistanceDlg dlg(nullptr);
    QString unit;
    Run(dlg, [&](QDialog* dialog) {
        unit = FindCtl<QLabel>(dialog, DistanceDlg::kUnitLabelId)->text();
        testsupport::Reject(dialog);
    });
    EXPECT_EQ(unit, "Km");
}

// Both lists hold two values, but the tree has a single branch: Acme, Web, Mileage, 0.3, 8.
// Without dependencies the combos offer whole lists. With them, the rates are those below client,
// project and description, and the distances those below the rate as well. A rate of 0.5 is in the
// list but not on the branch, so it leaves the rates at 0.30 and gives no distances.
TEST_F(DistanceDialog, DroppingDownOffersTheWholeListOrTheValuesBelowThePath)
{
    auto* acme = m_app.AddItem(16, "Acme");
    auto* web = m_app.AddItem(17, "Web");
    auto* mileage = m_app.AddItem(68, "Mileage");
    auto* low = m_app.AddItem(70, "0.3");
    m_app.AddItem(70, "0.5");
    auto* short_ = m_app.AddItem(69, "8");
    m_app.AddItem(69, "20");
    // Each call returns the node that becomes the parent of the next, which builds the branch from
    // the top down.
    CCTreeNode* node = m_app.AddNode(66, nullptr, acme);
    node = m_app.AddNode(66, node, web);
    node = m_app.AddNode(66, node, mileage);
    node = m_app.AddNode(66, node, low);
    m_app.AddNode(66, node, short_);

    const struct {
        bool dependent;
        const char* rate; // typed into the rate combo before the drop-downs
        QStringList rates;
        QStringList distances;
    } cases[] = {
        {false, "0.3", {"0.30", "0.50"}, {"8.00", "20.00"}},
        {true, "0.30", {"0.30"}, {"8.00"}},
        {true, "0.5", {"0.30"}, {}},
    };
    for (const auto& c : cases) {
        m_config->m_bUseDependencies = c.dependent;
        DistanceDlg dlg(nullptr);
        dlg.m_strClient = "Acme";
        dlg.m_strProject = "Web";
        dlg.m_strDescription = "Mileage";
        dlg.m_strRate = c.rate;
        QStringList rates;
        QStringList distances;
        QString rateShown;
        Run(dlg, [&](QDialog* dialog) {
            // Both combos are dropped down in the same dialog, the rate first. Filling its list
            // must not alter its text, because the distance list depends on the rate standing
            // there.
            for (const int id : {DistanceDlg::kRateId, DistanceDlg::kDistanceId}) {
                QComboBox* combo = Combo(dialog, id);
                combo->showPopup();
                combo->hidePopup();
                (id == DistanceDlg::kRateId ? rates : distances) = entrytest::ComboEntries(*combo);
            }
            // Read after both drop-downs: "0.3" must not have turned into the list's "0.30", nor
            // 0.5 have been lost for not being offered.
            rateShown = Combo(dialog, DistanceDlg::kRateId)->currentText();
            testsupport::Reject(dialog);
        });
        EXPECT_EQ(rates, c.rates) << c.dependent << c.rate;
        EXPECT_EQ(distances, c.distances) << c.dependent << c.rate;
        EXPECT_EQ(rateShown, c.rate) << "the typed rate stays";
    }
}

} // namespace distance_dialog_test
