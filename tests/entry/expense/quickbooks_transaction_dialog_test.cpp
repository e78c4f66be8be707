/*
 * Runs the real QuickBooks transaction dialog and drives its widgets as a user would. TakeApart
 * first spreads the four expense texts over the dialog's seven members; DoModal then shows them,
 * and PutTogether joins them again. Because DoModal blocks, each test passes an action that runs
 * while the dialog is open, copies what it needs into local variables and closes the dialog. The
 * checks on those copies and on the members follow afterwards. The lists of the combos come from
 * the application object's cache, apart from the fixed list of types.
 */
#include "entry/expense/quickbooks_transaction_dialog.h"
#include "platform/control_id.h"
#include "tests/entry/combo_entries.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_app_object.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace quickbooks_transaction_dialog_test {

QComboBox* Combo(QDialog* dialog, int id)
{
    return FindCtl<QComboBox>(dialog, id);
}

void Press(QDialog* dialog, int id)
{
    FindCtl<QPushButton>(dialog, id)->click();
}

/// The seven texts in member order, which is the order of controls 2059 to 2065.
QStringList Members(const QuickBooksTransactionTexts& texts)
{
    return {texts.TransactionType,  texts.TransactionAccount,  texts.TransactionName,
            texts.TransactionClass, texts.DistributionAccount, texts.DistributionName,
            texts.DistributionClass};
}

/// Accounts (expense descriptions), clients, projects and classes (subprojects) in the cache.
class QuickBooksDialog : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* account : {"Travel", "Office"}) {
            m_app.AddItem(68, account);
        }
        m_app.AddItem(16, "Acme");
        m_app.AddItem(17, "Acme:Web");
        m_app.AddItem(32, "Overhead");
    }

    /// A dialog filled as the expense dialog fills it for a check split between two accounts.
    static void FillCheck(QuickBooksTransactionDlg& dlg)
    {
        // The arguments are payment, description, client and project. The empty project leaves the
        // classes of both sides empty.
        dlg.TakeApart("(CHECK) Check", "(SPLIT) Travel ~ Office", "(SPLIT) Acme ~ Acme:Web", "");
    }

    int Run(QuickBooksTransactionDlg& dlg, const std::function<void(QDialog*)>& act)
    {
        // Has to exist before DoModal, which does not return while the dialog is open. The action
        // must therefore end by closing it, through a button or Reject.
        const testsupport::NextModalDialog next(act);
        return dlg.DoModal();
    }

    testsupport::TestAppObject m_app;
};

TEST_F(QuickBooksDialog, OpensWithTheSevenTextsAndTheListsOfEachSide)
{
    QuickBooksTransactionDlg dlg(nullptr);
    FillCheck(dlg);
    QStringList shown;
    QList<QStringList> lists;
    Run(dlg, [&](QDialog* dialog) {
        // Control 2059 is the type, 2060 to 2062 are account, name and class of the transaction,
        // and 2063 to 2065 the same three of the distribution.
        for (int id = 2059; id <= 2065; ++id) {
            shown << Combo(dialog, id)->currentText();
            lists << entrytest::ComboEntries(*Combo(dialog, id));
        }
        testsupport::Reject(dialog);
    });
    EXPECT_EQ(shown, Members(dlg));
    EXPECT_EQ(shown,
              QStringList({"(CHECK) Check", "Travel", "Acme", "", "Office", "Acme:Web", ""}));
    // Stops the test here if a list is missing, since the lines below index into it. Entry 0, the
    // type list, has a test of its own.
    ASSERT_EQ(lists.size(), 7);
    // In the order in which SetUp added them, not sorted: Travel stands before Office. The names
    // are the clients followed by the projects.
    const QStringList accounts = {"Travel", "Office"};
    const QStringList names = {"Acme", "Acme:Web"};
    const QStringList classes = {"Overhead"};
    EXPECT_EQ(lists[1], accounts);
    EXPECT_EQ(lists[2], names);
    EXPECT_EQ(lists[3], classes);
    EXPECT_EQ(lists[4], accounts);
    EXPECT_EQ(lists[5], names);
    EXPECT_EQ(lists[6], classes);
}

TEST_F(QuickBooksDialog, TheTypeComboHoldsExactlyTheNineteenTypesEachTimeItOpens)
{
    QuickBooksTransactionDlg dlg(nullptr);
    // The same object is opened twice: if the types were added to those of the first run, the
    // second would show 38.
    for (int run = 0; run < 2; ++run) {
        QStringList types;
        Run(dlg, [&](QDialog* dialog) {
            types = entrytest::ComboEntries(*Combo(dialog, QuickBooksTransactionDlg::kTypeId));
            testsupport::Reject(dialog);
        });
        ASSERT_EQ(types.size(), 19) << run;
        EXPECT_EQ(types.first(), "(BEGINBALCHECK) Beginning balance - balance sheet");
        EXPECT_EQ(types[8], "(CHECK) Check");
        EXPECT_EQ(types.last(), "(TRANSFER) Transfer of funds - balance sheet");
    }
}

TEST_F(QuickBooksDialog, OkTakesAChosenTypeAndTypedSidesAsTheyStand)
{
    QuickBooksTransactionDlg dlg(nullptr);
    FillCheck(dlg);
    const int result = Run(dlg, [&](QDialog* dialog) {
        QComboBox* type = Combo(dialog, QuickBooksTransactionDlg::kTypeId);
        type->setCurrentIndex(type->findText("(DEPOSIT) Bank/money market deposit"));
        QLineEdit* account = Combo(dialog, 2060)->lineEdit();
        // Typed keys add to the text already there, so "Travel" has to go first. The class further
        // down starts empty and needs no clearing.
        account->clear();
        QTest::keyClicks(account, "Meals & Entertainment");
        QLineEdit* distributionClass = Combo(dialog, 2065)->lineEdit();
        QTest::keyClicks(distributionClass, QString(1100, 'c'));
        Press(dialog, QuickBooksTransactionDlg::Ok);
    });
    EXPECT_EQ(result, QuickBooksTransactionDlg::Ok);
    EXPECT_EQ(dlg.TransactionType, "(DEPOSIT) Bank/money market deposit");
    EXPECT_EQ(dlg.TransactionAccount, "Meals & Entertainment");
    EXPECT_EQ(dlg.DistributionAccount, "Office");
    // Of the 1100 characters typed, 1023 are kept.
    EXPECT_EQ(dlg.DistributionClass, QString(1023, 'c'));

    QString payment;
    QString description;
    QString client;
    QString project;
    // The four strings go in empty, so what comes back is built from what the dialog holds,
    // including the client, whose sides nobody touched.
    dlg.PutTogether(payment, description, client, project);
    EXPECT_EQ(payment, "(DEPOSIT) Bank/money market deposit");
    EXPECT_EQ(description, "(SPLIT) Meals & Entertainment ~ Office");
    EXPECT_EQ(client, "(SPLIT) Acme ~ Acme:Web");
}

TEST_F(QuickBooksDialog, CancelAfterTypingLeavesAllSevenTexts)
{
    QuickBooksTransactionDlg dlg(nullptr);
    FillCheck(dlg);
    const QStringList before = Members(dlg);
    const int result = Run(dlg, [&](QDialog* dialog) {
        for (int id = 2059; id <= 2065; ++id) {
            // Types into all seven, so a single text taken over despite Cancel would make the
            // lists differ.
            QTest::keyClicks(Combo(dialog, id)->lineEdit(), "x");
        }
        Press(dialog, QuickBooksTransactionDlg::Cancel);
    });
    EXPECT_EQ(result, QuickBooksTransactionDlg::Cancel);
    EXPECT_EQ(Members(dlg), before);
}

TEST(QuickBooksDialogWithoutCache, SidesStayEmptyAndTheTypesAreStillOffered)
{
    testsupport::TestAppObject app(testsupport::TestAppObject::WithoutCache);
    QuickBooksTransactionDlg dlg(nullptr);
    // Starts at -1 so that the expected 0 can only come from the action having run and counted.
    int sideEntries = -1;
    int types = 0;
    {
        const testsupport::NextModalDialog next([&](QDialog* dialog) {
            sideEntries = 0;
            // Starts at 2060 to leave out the type combo, whose entries do not depend on the cache
            // and are counted separately.
            for (int id = 2060; id <= 2065; ++id) {
                sideEntries += Combo(dialog, id)->count();
            }
            types = Combo(dialog, 2059)->count();
            testsupport::Reject(dialog);
        });
        EXPECT_EQ(dlg.DoModal(), QuickBooksTransactionDlg::Cancel);
    }
    EXPECT_EQ(sideEntries, 0);
    EXPECT_EQ(types, 19);
}

} // namespace quickbooks_transaction_dialog_test
