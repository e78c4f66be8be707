/*
 * Tests the calendar pop-up in two ways: its placement as plain arithmetic, and the real dialog
 * opened over a shown owner window. DoModal blocks until the dialog closes, so run() first
 * installs a callback that acts on the dialog from inside that wait. The callback also notes the
 * ids and geometry it sees, and the test compares them after DoModal has returned. A fixed clock
 * makes the day selected at the start known.
 */
#include "core/widgets/date_popup.h"
#include "tests/core/test_locales.h"
#include "tests/support/modal_dialog.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QTableView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(DatePopupPlacement, StaysInsideTheOwnersRightEdge)
{
    struct Case {
        QPoint position;
        int ownerWidth;
        QRect expected;
    };
    const QSize calendar(200, 150);
    // The frame is one pixel larger than the calendar each way. At x = 250 the calendar would end
    // at 450, beyond 400, so x becomes 400 - 200 = 200; ending exactly at 400 is allowed. An owner
    // width of 0 switches the limit off, and an owner narrower than the calendar gives a negative
    // x: 120 - 200 = -80.
    const Case cases[] = {
        {{10, 20}, 400, QRect(10, 20, 201, 151)}, {{250, 20}, 400, QRect(200, 20, 201, 151)},
        {{200, 5}, 400, QRect(200, 5, 201, 151)}, {{500, 0}, 0, QRect(500, 0, 201, 151)},
        {{50, 0}, 120, QRect(-80, 0, 201, 151)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DatePopupDlg::PopupGeometry(c.position, calendar, c.ownerWidth), c.expected);
    }
}

class DatePopupTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_owner.resize(400, 300);
        m_owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
    }

    /// Runs the pop-up and acts on it once it is shown; the action must close it.
    int run(DatePopupDlg& popup, std::function<void(QDialog*, QCalendarWidget*)> act)
    {
        // Must exist before DoModal is called. The callback may capture locals by reference
        // because this function does not return until the dialog has closed.
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            m_seenDialog = dialog->property("ctlId").toInt();
            // Turned into the owner's coordinates, the same ones SetPosition takes, so the tests
            // can compare the two directly.
            m_dialogGeometry = QRect(m_owner.mapFromGlobal(dialog->pos()), dialog->size());
            auto* calendar = dialog->findChild<QCalendarWidget*>();
            ASSERT_NE(calendar, nullptr);
            m_seenCalendar = calendar->property("ctlId").toInt();
            m_calendarWidth = calendar->minimumSizeHint().width();
            act(dialog, calendar);
        });
        return popup.DoModal();
    }

    testlocale::ScopedClock m_clock{QDateTime(QDate(2004, 2, 10), QTime(9, 0))};
    QWidget m_owner;
    int m_seenDialog = 0;
    int m_seenCalendar = 0;
    int m_calendarWidth = 0;
    QRect m_dialogGeometry;
};

TEST_F(DatePopupTest, EscapeCancelsAndKeepsTheDefaultDate)
{
    DatePopupDlg popup(&m_owner);
    const int result = run(
        popup, [](QDialog* dialog, QCalendarWidget*) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(result, DatePopupDlg::Cancelled);
    EXPECT_EQ(m_seenDialog, 264);
    EXPECT_EQ(m_seenCalendar, 2076);
    // After a cancel the pop-up keeps the date it was built with, not the day that was selected in
    // the calendar.
    EXPECT_EQ(popup.Day(), 1);
    EXPECT_EQ(popup.Month(), 1);
    EXPECT_EQ(popup.Year(), 2001);
}

TEST_F(DatePopupTest, EnterPicksTheSelectedDay)
{
    DatePopupDlg popup(&m_owner);
    const int result = run(popup, [](QDialog*, QCalendarWidget* calendar) {
        QWidget* view = calendar->findChild<QTableView*>();
        view->setFocus();
        // The calendar opens on the clock's 10 February 2004, so one step to the right selects the
        // 11th.
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Return);
    });
    EXPECT_EQ(result, DatePopupDlg::Picked);
    EXPECT_EQ(popup.Day(), 11);
    EXPECT_EQ(popup.Month(), 2);
    EXPECT_EQ(popup.Year(), 2004);
}

TEST_F(DatePopupTest, ClickingADayPicksIt)
{
    DatePopupDlg popup(&m_owner);
    popup.SetPosition(10, 30);
    const int result = run(popup, [](QDialog*, QCalendarWidget* calendar) {
        auto* view = calendar->findChild<QTableView*>();
        // The calendar offers no direct way to click a date, so the cell is found by its shown
        // text in the table's model.
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (model->data(index).toString() == QStringLiteral("15")) {
                    // visualRect gives viewport coordinates, so the click goes to the viewport and
                    // not to the view itself.
                    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                      view->visualRect(index).center());
                    return;
                }
            }
        }
        ADD_FAILURE() << "day 15 not shown";
    });
    EXPECT_EQ(result, DatePopupDlg::Picked);
    EXPECT_EQ(popup.Day(), 15); // 15 never shows for a neighbouring month
    EXPECT_EQ(popup.Month(), 2);
    EXPECT_EQ(popup.Year(), 2004);
    EXPECT_EQ(m_dialogGeometry.topLeft(), QPoint(10, 30));
}

TEST_F(DatePopupTest, PopupNearTheRightEdgeMovesLeft)
{
    DatePopupDlg popup(&m_owner);
    popup.SetPosition(390, 40);
    run(popup, [](QDialog* dialog, QCalendarWidget*) { dialog->reject(); });
    // Makes sure the callback ran and measured the calendar; with a width of 0 the checks below
    // would mean nothing.
    ASSERT_GT(m_calendarWidth, 0);
    // Starting at 390 leaves 10 pixels of the 400 wide owner, so the pop-up moves left until the
    // calendar ends at the owner's right edge. Its top is not changed.
    EXPECT_EQ(m_dialogGeometry.left(), 400 - m_calendarWidth);
    EXPECT_EQ(m_dialogGeometry.top(), 40);
    EXPECT_EQ(m_dialogGeometry.width(), m_calendarWidth + 1);
}

} // namespace
