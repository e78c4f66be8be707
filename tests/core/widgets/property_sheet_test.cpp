/*
 * Drives a PropertySheet through page switches, buttons and key presses and checks in which order
 * its pages are told about them. The fixture's page factories hand out pages that write their
 * callbacks into one shared log, and the same log tells a page when to refuse. A test moves the
 * sheet, takes the logged events and compares the list, so it has to empty the log after its own
 * preparations. Other tests use pages with a fixed size hint and compare window sizes instead.
 * Modal runs need their handler in place before DoModal, which returns only once the dialog is
 * closed.
 */
#include "core/widgets/property_sheet.h"
#include "tests/support/modal_dialog.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace property_sheet_test {

/// What the pages of one sheet did, in order: "create 1", "active 1", "leave 1", "apply 1".
struct PageLog {
    QStringList events;
    // Indexes of the pages whose OnKillActive answers false. It is read at each call, so a test
    // can change it between two steps.
    QList<int> refuseLeave;
    // The same for OnApply: a page listed here logs its "apply" and then answers false.
    QList<int> refuseApply;
};

// Keeps only a reference to the log, which therefore has to outlive the page.
class LoggingPage : public PropertyPage {
public:
    LoggingPage(int index, PageLog& log, QWidget* parent)
        : PropertyPage(parent)
        , m_index(index)
        , m_log(log)
    {
        // Written by the constructor, so "create" marks the moment the sheet runs the factory, not
        // the moment AddPage received it.
        Note("create");
    }
    void OnSetActive() override { Note("active"); }
    bool OnKillActive() override
    {
        // Logged before the answer is worked out, so a refused attempt leaves an event too.
        Note("leave");
        return !m_log.refuseLeave.contains(m_index);
    }
    bool OnApply() override
    {
        Note("apply");
        return !m_log.refuseApply.contains(m_index);
    }

private:
    void Note(const char* what) { m_log.events << QStringLiteral("%1 %2").arg(what).arg(m_index); }

    int m_index;
    PageLog& m_log;
};

/// A page that would like a given size but makes do with less, as a form of lists does.
class SizedPage : public PropertyPage {
public:
    // The wanted size is only a hint: with a minimum of 20 x 20 a layout may squeeze the page, so
    // a sheet that reaches the wanted size has followed the hint.
    SizedPage(QSize wanted, QWidget* parent)
        : PropertyPage(parent)
        , m_wanted(wanted)
    {
    }
    QSize sizeHint() const override { return m_wanted; }
    QSize minimumSizeHint() const override { return {20, 20}; }

private:
    QSize m_wanted;
};

class PropertySheetTest : public ::testing::Test {
protected:
    // Can be called again within a test: the new sheet replaces and destroys the old one, while
    // the log keeps its events and refusals.
    void Build(PropertySheet::Style style, int pages = 3)
    {
        sheet = std::make_unique<PropertySheet>(nullptr, QStringLiteral("Sheet"), style);
        // The factory runs later, when the sheet wants the page, so it captures i by value; a
        // reference would no longer refer to a live loop variable by then.
        for (int i = 0; i < pages; ++i)
            sheet->AddPage(QStringLiteral("Page %1").arg(i),
                           [this, i](QWidget* parent) { return new LoggingPage(i, log, parent); });
    }
    /// The events since the last call.
    QStringList Take() { return std::exchange(log.events, {}); }

    // Declared ahead of the sheet because members are destroyed in reverse order: the log still
    // exists while the sheet goes.
    PageLog log;
    std::unique_ptr<PropertySheet> sheet;
};

TEST_F(PropertySheetTest, PagesAreCreatedOnlyWhenFirstShownAndActivatedEachTime)
{
    Build(PropertySheet::Style::Tabbed);
    ASSERT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(Take(), QStringList({"create 0", "active 0"}));
    // Page answers null for a page that has not been made, and asking does not make it: the next
    // list holds no "create 1".
    EXPECT_EQ(sheet->Page(1), nullptr);

    ASSERT_TRUE(sheet->SetActivePage(2));
    EXPECT_EQ(Take(), QStringList({"leave 0", "create 2", "active 2"}));
    EXPECT_EQ(sheet->Page(1), nullptr);

    ASSERT_TRUE(sheet->SetActivePage(0));
    // Page 0 is kept from its first showing, so it is activated again without a second "create 0".
    EXPECT_EQ(Take(), QStringList({"leave 2", "active 0"}));
    // Three pages have the indexes 0 to 2, so 3 and -1 lie just outside on either side; both are
    // refused and page 0 stays active.
    EXPECT_FALSE(sheet->SetActivePage(3));
    EXPECT_FALSE(sheet->SetActivePage(-1));
    EXPECT_EQ(sheet->ActiveIndex(), 0);
}

TEST_F(PropertySheetTest, APageThatRefusesToBeLeftStaysActiveAgainstTabsAndOk)
{
    Build(PropertySheet::Style::Tabbed);
    sheet->SetActivePage(0);
    log.refuseLeave = {0};
    // Drops "create 0" and "active 0", so that the list checked at the end holds the refused
    // attempts alone.
    Take();

    EXPECT_FALSE(sheet->SetActivePage(1));
    auto* tabs = sheet->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1); // as a click on the tab does
    // The tab bar has already moved to 1 when it signals the change, so the sheet has to put it
    // back after the refusal.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(sheet->ActiveIndex(), 0);
    EXPECT_EQ(sheet->Page(1), nullptr);

    EXPECT_FALSE(sheet->PressOk());
    // One entry each for SetActivePage, the tab and PressOk. A fourth would mean that putting the
    // tab back had asked the page again.
    EXPECT_EQ(Take(), QStringList({"leave 0", "leave 0", "leave 0"}));
    EXPECT_EQ(sheet->result(), 0);
}

TEST_F(PropertySheetTest, OkAppliesTheCreatedPagesInOrderAndStopsOnARefusal)
{
    Build(PropertySheet::Style::Tabbed);
    // Creates page 2 before page 0 and page 1 not at all. The order "apply 0", "apply 2" can then
    // only come from the page index, not from the order of creation.
    sheet->SetActivePage(2);
    sheet->SetActivePage(0);
    sheet->SetActivePage(2);
    log.refuseApply = {2};
    Take();

    EXPECT_FALSE(sheet->PressOk());
    // The active page is asked to be left before anything is applied. As page 2 then refuses its
    // apply, the sheet stays open and the page is activated again.
    EXPECT_EQ(Take(), QStringList({"leave 2", "apply 0", "apply 2", "active 2"}));
    EXPECT_EQ(sheet->result(), 0);

    log.refuseApply.clear();
    sheet->SetActivePage(0);
    log.refuseApply = {0};
    Take();
    EXPECT_FALSE(sheet->PressOk());
    EXPECT_EQ(sheet->ActiveIndex(), 0);
    // Page 0 refuses first, so the applying stops there and page 2, though created, gets no
    // "apply".
    EXPECT_EQ(Take(), QStringList({"leave 0", "apply 0", "active 0"}));

    log.refuseApply.clear();
    EXPECT_TRUE(sheet->PressOk());
    // No "active" follows this time, because nothing refused and the sheet closes with Ok.
    EXPECT_EQ(Take(), QStringList({"leave 0", "apply 0", "apply 2"}));
    EXPECT_EQ(sheet->result(), PropertySheet::Ok);
}

TEST_F(PropertySheetTest, ModalRunStartsOnTheStartPageAndCancelAppliesNothing)
{
    Build(PropertySheet::Style::Tabbed);
    sheet->SetStartPage(1);
    const testsupport::NextModalDialog cancel([](QDialog* dialog) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text().contains("Cancel"))
                button->click();
    });
    EXPECT_EQ(sheet->DoModal(), PropertySheet::Cancel);
    // The start page is the only one made, and cancelling asks it neither to be left nor to apply.
    EXPECT_EQ(Take(), QStringList({"create 1", "active 1"}));
}

TEST_F(PropertySheetTest, ASheetWithoutPagesCannotBeShown)
{
    Build(PropertySheet::Style::Tabbed, 0);
    // Comes back at once with -1, so no handler is needed to close a dialog.
    EXPECT_EQ(sheet->DoModal(), -1);
}

TEST_F(PropertySheetTest, WizardStepsWithBackNextAndFinishOnTheLastPage)
{
    Build(PropertySheet::Style::Wizard, 2);
    sheet->SetActivePage(0);
    EXPECT_FALSE(sheet->BackButton()->isEnabled());
    // Asks isHidden rather than isVisible: this sheet is not shown, and a child of a window that
    // is not shown never counts as visible.
    EXPECT_FALSE(sheet->NextButton()->isHidden());
    EXPECT_TRUE(sheet->FinishButton()->isHidden());

    log.refuseLeave = {0};
    sheet->NextButton()->click();
    EXPECT_EQ(sheet->ActiveIndex(), 0);
    log.refuseLeave.clear();
    sheet->NextButton()->click();
    EXPECT_EQ(sheet->ActiveIndex(), 1);
    EXPECT_TRUE(sheet->BackButton()->isEnabled());
    EXPECT_TRUE(sheet->NextButton()->isHidden());
    EXPECT_FALSE(sheet->FinishButton()->isHidden());
    // The last page has no next one, so PressNext answers false and does not finish the wizard in
    // its place.
    EXPECT_FALSE(sheet->PressNext());

    sheet->BackButton()->click();
    EXPECT_EQ(sheet->ActiveIndex(), 0);
    sheet->PressNext();
    Take();
    sheet->FinishButton()->click();
    // Finish takes the same way as OK: the active page is left first, then the created pages are
    // applied by index.
    EXPECT_EQ(Take(), QStringList({"leave 1", "apply 0", "apply 1"}));
    EXPECT_EQ(sheet->result(), PropertySheet::Ok);
}

TEST_F(PropertySheetTest, EnterWalksAWizardToItsEndAndFinishesIt)
{
    Build(PropertySheet::Style::Wizard, 3);
    sheet->SetActivePage(0);
    // The key presses below go to the sheet's focus widget, so the sheet is shown before the focus
    // is set.
    sheet->show();
    QPushButton* next = nullptr;
    QPushButton* finish = nullptr;
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("&Next >"))
            next = button;
        if (button->text() == QStringLiteral("Finish"))
            finish = button;
    }
    ASSERT_TRUE(next && finish);
    next->setFocus();
    // Enter goes to the button that has the focus, as a key press in the dialog does.
    for (int page = 1; page <= 2; ++page) {
        QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
        EXPECT_EQ(sheet->ActiveIndex(), page);
    }
    // Two presses lead from page 0 to page 2, where Next is hidden. The focus must have passed to
    // Finish by then, or the third Enter would not reach it.
    EXPECT_EQ(sheet->focusWidget(), finish);
    QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

TEST_F(PropertySheetTest, AShownSheetGrowsToALargerPageMadeLaterAndNeverShrinks)
{
    sheet = std::make_unique<PropertySheet>(nullptr, QStringLiteral("Sheet"),
                                            PropertySheet::Style::Wizard);
    const QSize large(640, 480);
    // Three pages that want 40 x 30, 640 x 480 and 40 x 30, so one step has to enlarge the sheet
    // and the next must not reduce it.
    for (const bool big : {false, true, false})
        sheet->AddPage(QStringLiteral("Page"), [big, large](QWidget* parent) {
            return new SizedPage(big ? large : QSize(40, 30), parent);
        });
    sheet->SetActivePage(0);
    sheet->show();
    // Centred on the screen first, to leave room for growth on all sides.
    sheet->move(sheet->screen()->availableGeometry().center() - sheet->rect().center());
    const QSize first = sheet->size();
    // QRect::center rounds to whole pixels, which is why the later comparison allows a distance of
    // 2.
    const QPoint centre = sheet->geometry().center();
    // The growth can only be seen if the sheet starts out narrower than the large page.
    ASSERT_LT(first.width(), large.width());

    sheet->PressNext();
    const QSize grown = sheet->size();
    EXPECT_GE(grown.width(), large.width());
    EXPECT_GE(grown.height(), large.height());
    // It grows about its centre, not from its top-left corner.
    EXPECT_LE((sheet->geometry().center() - centre).manhattanLength(), 2);
    sheet->PressNext();
    // The third page wants only 40 x 30 again, yet the size of the second is kept.
    EXPECT_EQ(sheet->size(), grown);
}

TEST_F(PropertySheetTest, WizardHeadersFollowTheActivePageAndTabbedSheetsHaveNone)
{
    Build(PropertySheet::Style::Wizard, 3);
    sheet->SetPageHeader(1, QStringLiteral("Records"), QStringLiteral("Which records"));
    sheet->SetActivePage(0);
    EXPECT_TRUE(sheet->HeaderArea()->isHidden());
    sheet->PressNext();
    EXPECT_FALSE(sheet->HeaderArea()->isHidden());
    const QList<QLabel*> labels = sheet->HeaderArea()->findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* label : labels) {
        // The header's picture area is a label as well, so it is left out to keep just the title
        // and the line below it.
        if (label != sheet->HeaderBitmapArea())
            texts << label->text();
    }
    EXPECT_EQ(texts, QStringList({"Records", "Which records"}));
    sheet->PressNext();
    EXPECT_TRUE(sheet->HeaderArea()->isHidden());

    Build(PropertySheet::Style::Tabbed, 2);
    sheet->SetPageHeader(0, QStringLiteral("Records"), QString());
    // SetPageHeader may be called on a tabbed sheet, but no header area comes of it.
    EXPECT_EQ(sheet->HeaderArea(), nullptr);
}

TEST_F(PropertySheetTest, AWizardKeepsOneSizeWithItsWatermarkOrHeaderPicture)
{
    sheet = std::make_unique<PropertySheet>(nullptr, QStringLiteral("Sheet"),
                                            PropertySheet::Style::Wizard);
    // The widest page is the second (420) and the tallest the third (330), so a sheet measured by
    // its first page alone would come out too small.
    const QList<QSize> wanted = {QSize(60, 40), QSize(420, 260), QSize(200, 330), QSize(60, 40)};
    for (const QSize& size : wanted)
        sheet->AddPage(QStringLiteral("Page"),
                       [size](QWidget* parent) { return new SizedPage(size, parent); });
    sheet->SetPageHeader(1, QStringLiteral("Records"), QStringLiteral("Which records"));
    sheet->SetPageHeader(2, QStringLiteral("Sort"), QStringLiteral("In which order"));
    QPixmap watermark(164, 314);
    watermark.fill(Qt::blue);
    QPixmap header(49, 49);
    header.fill(Qt::red);
    sheet->SetWizardBitmaps(watermark, header);

    QList<QSize> sizes;
    QList<bool> watermarkShown;
    QList<bool> headerShown;
    const testsupport::NextModalDialog walk([&](QDialog*) {
        for (int page = 0; page < 4; ++page) {
            sizes << sheet->size();
            watermarkShown << sheet->WatermarkArea()->isVisible();
            headerShown << sheet->HeaderBitmapArea()->isVisible();
            // On the fourth page this has nowhere to go and the loop ends; PressCancel then closes
            // the dialog.
            sheet->PressNext();
        }
        sheet->PressCancel();
    });
    EXPECT_EQ(sheet->DoModal(), PropertySheet::Cancel);
    ASSERT_EQ(sizes.size(), 4);
    for (const QSize& size : sizes)
        EXPECT_EQ(size, sizes.first()) << "one size from the first page to the last";
    // The watermark's 164 and the widest page's 420 make 584, although that page shows a header
    // and no watermark: the room is kept on every page.
    EXPECT_GE(sizes.first().width(), 164 + 420);
    EXPECT_GE(sizes.first().height(), 330);
    // Pages 0 and 3 have no header and show the watermark; pages 1 and 2 show the header picture
    // instead.
    EXPECT_EQ(watermarkShown, (QList<bool>{true, false, false, true}));
    EXPECT_EQ(headerShown, (QList<bool>{false, true, true, false}));
}

TEST_F(PropertySheetTest, AWizardReadsBackOnlyThePagesItShowed)
{
    Build(PropertySheet::Style::Wizard, 3);
    const testsupport::NextModalDialog finish([this](QDialog*) {
        sheet->PressNext();
        // Drops the events of the start and of the first step, leaving only what PressOk causes on
        // the second page.
        Take();
        sheet->PressOk();
    });
    sheet->SetStartPage(0);
    EXPECT_EQ(sheet->DoModal(), PropertySheet::Ok);
    EXPECT_EQ(Take(), QStringList({"leave 1", "apply 0", "apply 1"}))
        << "the third page was made but never shown";
}

} // namespace property_sheet_test
