/*
 * Drives the report options through their real widgets. The fixture builds a PropertySheet over
 * its ReportDefinition, and the tests activate pages, find controls by page index and id, and
 * operate them. A page is created when it is first shown and writes to the definition when it is
 * left or on OK, so a test must activate a page before touching its controls and leave it before
 * checking what was stored. Modal runs need their callback in place before the sheet opens.
 */
#include "core/config/chart_style_table.h"
#include "core/document/report_definition.h"
#include "core/records/record_mode.h"
#include "core/values/resource_strings.h"
#include "core/widgets/wizard_end_pages.h"
#include "entry/search/saved_searches.h"
#include "platform/control_id.h"
#include "reporting/options/chart_style_page.h"
#include "reporting/options/report_options.h"
#include "reporting/options/report_options_sheet.h"
#include "reporting/options/report_save_rules.h"
#include "reporting/options/report_sort_page.h"
#include "reporting/options/report_sort_rules.h"
#include "reporting/options/report_text_page.h"
#include "reporting/options/summary_definition_rules.h"
#include "resources/string_ids.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scratch_config.h"
#include "tests/support/test_app_object.h"
#include "tests/support/wizard_walk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace report_options_test {

using Page = ReportOptionsPage;

TEST(ReportOptionsPageOrder, EachTypeGetsItsPagesTabbedAndAsAWizard)
{
    // Types 4 and -1 match none of the four known ones and get the pages of the record list. A
    // wizard has the same pages in the same order, with the intro before and the completion after
    // them.
    const struct {
        qint32 type;
        QList<Page> pages;
    } cases[] = {
        {ReportDefinition::kSummary,
         {Page::Data, Page::Sort, Page::Definition, Page::Text, Page::SaveRestore}},
        {ReportDefinition::kRecordList, {Page::Data, Page::Sort, Page::Text, Page::SaveRestore}},
        {ReportDefinition::kAdvanced, {Page::Data, Page::Sort, Page::Layout, Page::SaveRestore}},
        {ReportDefinition::kChart,
         {Page::Data, Page::Sort, Page::ChartStyle, Page::Definition, Page::SaveRestore}},
        {4, {Page::Data, Page::Sort, Page::Text, Page::SaveRestore}},
        {-1, {Page::Data, Page::Sort, Page::Text, Page::SaveRestore}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(ReportOptionsPageOrder(c.type, false), c.pages);
        QList<Page> wizard = c.pages;
        wizard.prepend(Page::Intro);
        wizard.append(Page::Completion);
        EXPECT_EQ(ReportOptionsPageOrder(c.type, true), wizard);
    }
}

/// A sheet over a definition, with the configuration, terms and message windows of a test.
class ReportOptionsSheet : public ::testing::Test {
protected:
    // The type goes into the definition first because it decides which pages the sheet gets; the
    // other fields keep what the test or an earlier sheet left there. The new sheet replaces the
    // one in m_sheet, so references and control pointers taken from the old one are no longer
    // valid.
    PropertySheet& Build(qint32 type, bool wizard, int startPage = 0)
    {
        m_definition.ReportType = type;
        m_sheet = BuildReportOptionsSheet(nullptr, m_definition, startPage, wizard);
        return *m_sheet;
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (int i = 0; i < m_sheet->PageCount(); ++i)
            titles << m_sheet->PageTitle(i);
        return titles;
    }
    // Page gives null until the page has been shown, so the page must be activated before its
    // controls are looked up.
    template <typename T = QWidget>
    T* Control(int page, int id) const
    {
        return FindCtl<T>(m_sheet->Page(page), id);
    }
    static QString Text(int id) { return GetResString(id); }

    ScratchConfig m_config;
    testsupport::TestAppObject m_app;
    RecordingMessageService m_messages;
    ReportDefinition m_definition;
    // Declared last so that it is destroyed first, while the definition, message recorder and
    // configuration its pages may use still exist.
    std::unique_ptr<PropertySheet> m_sheet;
};

TEST_F(ReportOptionsSheet, TabbedChartOpensOnItsSaveRestorePage)
{
    // Index 4 is the last of the five chart pages, Save/Restore.
    PropertySheet& sheet = Build(ReportDefinition::kChart, false, 4);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Report Options"));
    EXPECT_EQ(Titles(), QStringList({"Data", "Sort", "Chart Style", "Definition", "Save/Restore"}));
    // DoModal blocks until the dialog closes, so the checks are handed over beforehand and run
    // while it is open. The callback has to close the sheet itself, or DoModal would not return.
    const testsupport::NextModalDialog next([](QDialog* dialog) {
        auto* shown = static_cast<PropertySheet*>(dialog);
        EXPECT_EQ(shown->ActiveIndex(), 4);
        EXPECT_NE(FindCtl(shown->Page(4), SaveRestoreList::kListId), nullptr);
        // Only the page shown has been created.
        EXPECT_EQ(shown->Page(0), nullptr);
        shown->PressCancel();
    });
    EXPECT_EQ(sheet.DoModal(), PropertySheet::Cancel);
}

TEST_F(ReportOptionsSheet, TheWizardShowsItsWatermarkAndHeaderPictures)
{
    PropertySheet& wizard = Build(ReportDefinition::kSummary, true);
    ASSERT_NE(wizard.WatermarkArea(), nullptr);
    EXPECT_EQ(wizard.WatermarkArea()->pixmap().size(), QSize(164, 314));
    EXPECT_EQ(wizard.HeaderBitmapArea()->pixmap().size(), QSize(49, 49));
    // This call replaces the sheet that the wizard reference names, so the reference must not be
    // used after it. A tabbed sheet has no watermark area.
    EXPECT_EQ(Build(ReportDefinition::kSummary, false).WatermarkArea(), nullptr);
}

TEST_F(ReportOptionsSheet, EachWizardKeepsItsSizeAndItsNextButtonFromFirstPageToLast)
{
    // The watermark page opens the wizard; the headed pages after it must not make it grow,
    // which would move Next under the pointer and leave a strip below the watermark.
    for (const qint32 type : {ReportDefinition::kSummary, ReportDefinition::kRecordList,
                              ReportDefinition::kAdvanced, ReportDefinition::kChart}) {
        SCOPED_TRACE(type);
        // Starts each type from an empty definition, so that the columns checked for the summary
        // are not already there for the chart.
        m_definition = ReportDefinition();
        PropertySheet& sheet = Build(type, true);
        // The callback is called with a page index and acts only where it finds the controls it
        // looks for, so one callback serves the four page orders.
        const int pagesSeen = testsupport::WalkWizardKeepingItsSize(sheet, [&sheet](int page) {
            // What the Definition and Layout pages need before the wizard goes on.
            if (auto* keys = FindCtl<QListWidget>(sheet.Page(page), DefinitionPageLists::kKeysId)) {
                keys->item(1)->setCheckState(Qt::Checked);
                FindCtl<QListWidget>(sheet.Page(page), DefinitionPageLists::kSumsId)
                    ->item(0)
                    ->setCheckState(Qt::Checked);
            }
            // The chart style page has an edit with this id too, so in the chart wizard the path
            // lands there.
            if (auto* layout = FindCtl<QLineEdit>(sheet.Page(page), 1067))
                layout->setText(QStringLiteral("/home/u/list.lst"));
        });
        // A page that refused to let the wizard go on would leave this count short.
        EXPECT_EQ(pagesSeen, sheet.PageCount());
    }
}

TEST_F(ReportOptionsSheet, SummaryWizardRunsFromIntroToCompletion)
{
    PropertySheet& sheet = Build(ReportDefinition::kSummary, true);
    EXPECT_EQ(Titles(), QStringList({"Welcome", "Data", "Sort", "Definition", "Text",
                                     "Save/Restore", "Completion"}));
    // The intro page hides the header area, and the first Next brings it back.
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_NE(dynamic_cast<CIntroPage*>(sheet.Page(0)), nullptr);
    EXPECT_TRUE(sheet.HeaderArea()->isHidden());
    ASSERT_TRUE(sheet.PressNext());
    EXPECT_FALSE(sheet.HeaderArea()->isHidden());
    // Two more steps lead over Sort to the Definition page at index 3.
    ASSERT_TRUE(sheet.PressNext());
    ASSERT_TRUE(sheet.PressNext());
    ASSERT_EQ(sheet.ActiveIndex(), 3);

    // The summary needs a key and a sum before the wizard goes on.
    EXPECT_FALSE(sheet.PressNext());
    EXPECT_EQ(sheet.ActiveIndex(), 3);
    auto* keys = Control<QListWidget>(3, DefinitionPageLists::kKeysId);
    auto* sums = Control<QListWidget>(3, DefinitionPageLists::kSumsId);
    // The project is checked before the client, yet the client is stored first, since the keys
    // follow the order of the rows.
    keys->item(2)->setCheckState(Qt::Checked); // project
    keys->item(1)->setCheckState(Qt::Checked); // client
    sums->item(0)->setCheckState(Qt::Checked); // amount
    sums->item(2)->setCheckState(Qt::Checked); // duration
    // With a key and a sum checked, three steps lead over Text and Save/Restore to the completion
    // page at index 6, where Finish is visible.
    ASSERT_TRUE(sheet.PressNext());
    ASSERT_TRUE(sheet.PressNext());
    ASSERT_TRUE(sheet.PressNext());
    EXPECT_NE(dynamic_cast<CCompletion*>(sheet.Page(6)), nullptr);
    EXPECT_FALSE(sheet.FinishButton()->isHidden());
    EXPECT_TRUE(sheet.PressOk());
    EXPECT_EQ(m_definition.CmpIds, CReportIdCol({IdEnum::TimeClient, IdEnum::TimeProject}));
    EXPECT_EQ(m_definition.SumIds, CReportIdCol({IdEnum::TimeAmount, IdEnum::Duration}));
    // The one message comes from the Next refused on the Definition page; the later steps and OK
    // add none.
    EXPECT_EQ(m_messages.Requests().size(), 1);
}

TEST_F(ReportOptionsSheet, CancelKeepsWhatLeftPagesWroteAndNothingOfTheActivePage)
{
    Build(ReportDefinition::kRecordList, false);
    ASSERT_TRUE(m_sheet->SetActivePage(0));
    // Control 1026 is the radio for the checked records.
    QTest::mouseClick(Control<QRadioButton>(0, 1026), Qt::LeftButton);
    ASSERT_TRUE(Control<QRadioButton>(0, 1026)->isChecked());
    // Data is still the active page, so the click has not been written and the definition keeps
    // the view records.
    m_sheet->PressCancel();
    EXPECT_EQ(m_definition.RecordColType, ReportDefinition::kViewRecords);

    Build(ReportDefinition::kRecordList, false);
    ASSERT_TRUE(m_sheet->SetActivePage(0));
    QTest::mouseClick(Control<QRadioButton>(0, 1026), Qt::LeftButton);
    // Leaving the Data page writes its radio to the definition at once, and the later Cancel does
    // not take that back. The title is typed on the page that is active at Cancel, so it is
    // dropped.
    ASSERT_TRUE(m_sheet->SetActivePage(2));
    Control<QLineEdit>(2, CSumRptTextDlg::kTitleId)
        ->setText(QStringLiteral("typed, then cancelled"));
    m_sheet->PressCancel();
    EXPECT_EQ(m_definition.RecordColType, ReportDefinition::kCheckedRecords);
    EXPECT_TRUE(m_definition.Title.isEmpty());
}

TEST_F(ReportOptionsSheet, ShowReportOptionsGivesZeroOnlyForCancel)
{
    m_definition.ReportType = ReportDefinition::kRecordList;
    {
        // Each run has its own block, so that one callback object is gone before the next is set
        // up. Here the page is changed before Cancel, and the result is still 0.
        const testsupport::NextModalDialog next([](QDialog* dialog) {
            auto* sheet = static_cast<PropertySheet*>(dialog);
            ASSERT_TRUE(sheet->SetActivePage(1));
            sheet->PressCancel();
        });
        EXPECT_EQ(ShowReportOptions(nullptr, m_definition, 0, 0), 0);
    }
    {
        const testsupport::NextModalDialog next(testsupport::Reject);
        EXPECT_EQ(ShowReportOptions(nullptr, m_definition, 0, 1), 0);
    }
    {
        const testsupport::NextModalDialog next(
            [](QDialog* dialog) { static_cast<PropertySheet*>(dialog)->OkButton()->click(); });
        // OK is the case that gives 1.
        EXPECT_EQ(ShowReportOptions(nullptr, m_definition, 2, 0), 1);
    }
}

TEST_F(ReportOptionsSheet, OkIsRefusedOnlyByTheActivePagesRequirements)
{
    // Page 2 of a tabbed summary is the Definition page. No key or sum is checked on it, so OK is
    // refused with one message.
    Build(ReportDefinition::kSummary, false, 2);
    ASSERT_TRUE(m_sheet->SetActivePage(2));
    EXPECT_FALSE(m_sheet->PressOk());
    EXPECT_EQ(m_messages.Requests().size(), 1);

    // Left for another page through a refusal-free path, OK reads the lists without the test.
    Build(ReportDefinition::kSummary, false, 2);
    // Set before the page is activated, because that is when it fills its lists. With a key and a
    // sum checked, it can then be left for page 3.
    m_definition.CmpIds = {IdEnum::TimeClient};
    m_definition.SumIds = {IdEnum::TimeAmount};
    ASSERT_TRUE(m_sheet->SetActivePage(2));
    ASSERT_TRUE(m_sheet->SetActivePage(3));
    // Cleared behind the page's back, so that the key found after OK must have come from the
    // page's list. The message count stays at 1, so OK did not apply the requirement test to a
    // page that is not active.
    m_definition.CmpIds.clear();
    EXPECT_TRUE(m_sheet->PressOk());
    EXPECT_EQ(m_definition.CmpIds, CReportIdCol({IdEnum::TimeClient}));
    EXPECT_EQ(m_messages.Requests().size(), 1);
}

TEST_F(ReportOptionsSheet, LayoutPageKeepsTheUserUntilALayoutIsNamedButOkElsewhereDoesNot)
{
    Build(ReportDefinition::kAdvanced, false);
    EXPECT_EQ(Titles(), QStringList({"Data", "Sort", "Layout", "Save/Restore"}));
    ASSERT_TRUE(m_sheet->SetActivePage(2));
    // The refusal keeps the Layout page active and adds the message checked next. Once a path is
    // entered the same call succeeds, and leaving writes the path to the definition.
    EXPECT_FALSE(m_sheet->SetActivePage(3));
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text, Text(ids::IDS_RPTOPT_NEED_LAYOUT));
    Control<QLineEdit>(2, 1067)->setText(QStringLiteral("/home/u/list.lst"));
    EXPECT_TRUE(m_sheet->SetActivePage(3));
    EXPECT_EQ(m_definition.ReportLayout, QStringLiteral("/home/u/list.lst"));

    // OK on another page reads the Layout page without the test.
    Control<QLineEdit>(2, 1067)->clear();
    EXPECT_TRUE(m_sheet->PressOk());
    EXPECT_TRUE(m_definition.ReportLayout.isEmpty());
    EXPECT_EQ(m_messages.Requests().size(), 1);

    // OK on the Layout page itself first asks it to be left.
    Build(ReportDefinition::kAdvanced, false, 2);
    ASSERT_TRUE(m_sheet->SetActivePage(2));
    EXPECT_FALSE(m_sheet->PressOk());
    // The second message comes from the refused OK; the first is from the refused page change
    // above.
    EXPECT_EQ(m_messages.Requests().size(), 2);
}

TEST_F(ReportOptionsSheet, TextPageReadsEmptyEditsAsEmptyTexts)
{
    m_definition.Title = QStringLiteral("Old title");
    m_definition.Header = QStringLiteral("Old header");
    m_definition.Footer = QStringLiteral("Old footer");
    Build(ReportDefinition::kRecordList, false, 2);
    ASSERT_TRUE(m_sheet->SetActivePage(2));
    EXPECT_EQ(Control<QLineEdit>(2, CSumRptTextDlg::kHeaderId)->text(),
              QStringLiteral("Old header"));
    // A QLineEdit holds 32767 characters unless told otherwise, so 40000 shows that the page
    // neither cuts the title at that limit nor sets a lower one.
    const QString longTitle(40000, QLatin1Char('t'));
    Control<QLineEdit>(2, CSumRptTextDlg::kTitleId)->setText(longTitle);
    Control<QLineEdit>(2, CSumRptTextDlg::kHeaderId)->clear();
    Control<QLineEdit>(2, CSumRptTextDlg::kFooterId)->clear();
    // Leaving the page is what writes the three texts. The cleared edits must replace the old
    // header and footer, not be taken as unchanged.
    ASSERT_TRUE(m_sheet->SetActivePage(0));
    EXPECT_EQ(m_definition.Title, longTitle);
    EXPECT_TRUE(m_definition.Header.isEmpty());
    EXPECT_TRUE(m_definition.Footer.isEmpty());
}

TEST_F(ReportOptionsSheet, PagesShowADefinitionLoadedOnTheSaveRestorePage)
{
    ReportDefinition stored;
    stored.ReportType = ReportDefinition::kRecordList;
    stored.RecordColType = ReportDefinition::kCheckedRecords;
    stored.Title = QStringLiteral("Stored title");
    // Stored before the sheet is built, so that the name is in the list when the Save/Restore page
    // fills it.
    ASSERT_TRUE(stored.Store(QStringLiteral("Kept")));

    Build(ReportDefinition::kRecordList, false, 3);
    // Visits the Data page first so that it exists with the earlier values. The check further down
    // then shows that a page is filled again each time it is activated, and not just when it is
    // created.
    ASSERT_TRUE(m_sheet->SetActivePage(0));
    ASSERT_TRUE(m_sheet->SetActivePage(3));
    auto* names = Control<QComboBox>(3, SaveRestoreList::kListId);
    ASSERT_EQ(names->findText(QStringLiteral("Kept")), 0);
    EXPECT_FALSE(Control(3, SaveRestoreList::kUpdateId)->isEnabled());
    // Selecting a name loads that definition at once into the one the sheet works on, and enables
    // the Update button.
    names->setCurrentIndex(0);
    EXPECT_TRUE(Control(3, SaveRestoreList::kUpdateId)->isEnabled());
    EXPECT_EQ(m_definition.Name, QStringLiteral("Kept"));
    // The Data page now shows the loaded choice. Had it kept its old radio, leaving it would have
    // written the old choice over the loaded one.
    ASSERT_TRUE(m_sheet->SetActivePage(0));
    EXPECT_TRUE(Control<QRadioButton>(0, 1026)->isChecked());
    ASSERT_TRUE(m_sheet->SetActivePage(2));
    EXPECT_EQ(Control<QLineEdit>(2, CSumRptTextDlg::kTitleId)->text(),
              QStringLiteral("Stored title"));
}

TEST_F(ReportOptionsSheet, SortPageShowsTheDirectionPictureAsSoonAsAKeyIsChecked)
{
    // A direction of 1 is ascending, so the key starts out unchecked.
    m_definition.SortIds = {ReportSortKey(IdEnum::TimeAmount, 1)};
    Build(ReportDefinition::kSummary, false, 1);
    ASSERT_TRUE(m_sheet->SetActivePage(1));
    auto* keys = Control<QListWidget>(1, SortPageLists::kKeysId);
    ASSERT_EQ(keys->count(), 1);
    // QIcon has no comparison by content, so both sides are drawn at 16 pixels and compared as
    // images.
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
    const QImage ascending = picture(CSumRptSortDlg::DirectionIcon(false));
    const QImage descending = picture(CSumRptSortDlg::DirectionIcon(true));
    // If the two pictures were equal, the checks below would pass even when the icon did not
    // change.
    ASSERT_NE(ascending, descending);
    EXPECT_EQ(picture(keys->item(0)->icon()), ascending);
    // The picture has to change on the check itself, while the page stays open.
    keys->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(picture(keys->item(0)->icon()), descending);

    auto* available = Control<QListWidget>(1, SortPageLists::kAvailableId);
    // Row 0 is the date because the amount is already a key. The new key goes after it and is
    // ascending.
    available->setCurrentRow(0); // date
    Control<QPushButton>(1, SortPageLists::kAddId)->click();
    ASSERT_TRUE(m_sheet->SetActivePage(0));
    EXPECT_EQ(m_definition.SortIds, CReportSortIdCol({ReportSortKey(IdEnum::TimeAmount, -1),
                                                      ReportSortKey(IdEnum::Date, 1)}));
}

TEST_F(ReportOptionsSheet, ChartStyleBrowseTakesTheChosenFileOverTheStyle)
{
    Build(ReportDefinition::kChart, false, 2);
    ASSERT_TRUE(m_sheet->SetActivePage(2));
    auto* styles = Control<QComboBox>(2, 1043);
    EXPECT_EQ(styles->currentText(), ChartStyleTable::GetDefaultName());
    auto* page = dynamic_cast<CSumRptChartStyleDlg*>(m_sheet->Page(2));
    ASSERT_NE(page, nullptr);
    QString filter;
    // Takes the place of the file dialog and records the filter it was offered. It writes to a
    // local variable, so Browse may be clicked only while this test body runs.
    page->SetFilePrompt([&filter](QWidget*, const QString& offered) {
        filter = offered;
        return QStringLiteral("/home/u/bars.chd");
    });
    Control<QPushButton>(2, 1071)->click();
    EXPECT_EQ(filter, QStringLiteral("Chart templates (*.hct);;Chart FX templates (*.chd)"));
    // A chosen file clears the style. A style left selected would win when the page is read, and
    // the file would be lost.
    EXPECT_EQ(styles->currentIndex(), -1);
    ASSERT_TRUE(m_sheet->SetActivePage(0));
    EXPECT_EQ(m_definition.ChartStyle, QStringLiteral("CST:/home/u/bars.chd"));

    // Back on the page the file is shown; picking a style empties it.
    ASSERT_TRUE(m_sheet->SetActivePage(2));
    auto* path = Control<QLineEdit>(2, 1067);
    EXPECT_EQ(path->text(), QStringLiteral("/home/u/bars.chd"));
    // Changing the index from code sets off the same handling as a user's choice, so the path is
    // emptied at once and the style is stored when the page is left.
    styles->setCurrentIndex(1);
    EXPECT_TRUE(path->text().isEmpty());
    ASSERT_TRUE(m_sheet->SetActivePage(0));
    EXPECT_EQ(m_definition.ChartStyle, QStringLiteral("DEF:") + styles->itemText(1));
}

} // namespace report_options_test
