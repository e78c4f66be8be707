/*
 * Tests the user accounts from the password hash up to the dialog that picks a user. The hash
 * tests need no database, while the others run against a started program database and are
 * parameterized by engine. Accounts get there either through AddUser, with its checks, or through
 * InsertRaw, which writes rows that AddUser would refuse or cannot express. The tests then read
 * the accounts back through the list of pickable names, the switch check and the picker, which
 * must agree on which users can be used.
 */
#include "shell/commands/user_accounts.h"

#include "core/records/table_names.h"
#include "core/records/user_record.h"
#include "entry/shared/user_picker_dialog.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/program_database.h"

#include <QDialog>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace user_accounts_test {

using namespace user_accounts;

/// A cheap hash for the tests that only need one stored.
QString QuickHash(const QString& password)
{
    // The low count of 1000 rounds keeps the tests quick, and the fixed salt makes the result the
    // same on each call.
    return MakePasswordHash(password, 1000, QByteArray("0123456789abcdef"));
}

TEST(PasswordHash, ChecksTheRightPasswordAndRefusesEveryOther)
{
    const QString hash = MakePasswordHash(QStringLiteral("s3cret päss"), 2000);
    const QStringList parts = hash.split(QLatin1Char('$'));
    // The stored form is four fields joined by "$". The first names the scheme and the second the
    // number of rounds, so a hash carries what is needed to check it even if the default count
    // changes.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1], QStringLiteral("2000"));
    EXPECT_TRUE(CheckPassword(hash, QStringLiteral("s3cret päss")));
    // Each wrong entry differs in its own way, such as a plain "a" for "ä", another case or a
    // trailing space. None of these may be normalized away before hashing.
    for (const char* wrong : {"", "s3cret pass", "S3CRET PÄSS", "s3cret päss "})
        EXPECT_FALSE(CheckPassword(hash, QString::fromUtf8(wrong))) << wrong;
    // Two hashes of one password differ by their random salts.
    EXPECT_NE(MakePasswordHash(QStringLiteral("x"), 1000),
              MakePasswordHash(QStringLiteral("x"), 1000));
}

TEST(PasswordHash, DamagedStoredHashesMatchNothing)
{
    const QStringList parts = QuickHash(QStringLiteral("pw")).split(QLatin1Char('$'));
    // Replaces one field in a copy and joins the four again, so each damaged hash differs from a
    // valid one in a single place.
    const auto with = [&parts](int index, const QString& value) {
        QStringList changed = parts;
        changed[index] = value;
        return changed.join(QLatin1Char('$'));
    };
    // The damage covers an unknown scheme, round counts that are no number, zero, negative or too
    // large, fields that do not decode or are empty, and three or five fields instead of four. The
    // count 99999999999 is above 2147483647, the largest 32-bit signed value. The password tried
    // is the right one, so the damage alone must cause the refusal.
    const QString damaged[] = {
        QString(),
        QStringLiteral("pw"),
        with(0, QStringLiteral("pbkdf2-sha1")),
        with(1, QStringLiteral("x")),
        with(1, QStringLiteral("0")),
        with(1, QStringLiteral("-5")),
        with(1, QStringLiteral("99999999999")),
        with(2, QStringLiteral("***")),
        with(2, QString()),
        with(3, QStringLiteral("not base64!")),
        with(3, QString()),
        parts.mid(0, 3).join(QLatin1Char('$')),
        parts.join(QLatin1Char('$')) + QStringLiteral("$extra"),
    };
    for (const QString& hash : damaged)
        EXPECT_FALSE(CheckPassword(hash, QStringLiteral("pw"))) << hash.toStdString();
}

class UserAccountsTest : public ProgramDatabaseTest {
protected:
    void SetUpEngine() override
    {
        // The base class prepares the engine first, and only then is the program database started.
        ProgramDatabaseTest::SetUpEngine();
        StartProgramDatabase({});
    }

    /// A row written as it is, past the checks of AddUser.
    void InsertRaw(const QString& name, const QString& hash, bool enabled)
    {
        CURecord user;
        // Several tests call this helper more than once, so preparing the table must also succeed
        // when it already exists.
        ASSERT_EQ(m_manager->InitDataSrcTable(UsersTable(), user), 1);
        user.SetUserName(name);
        user.SetPasswordHash(hash);
        user.SetEnabled(enabled);
        user.GenUnique();
        ASSERT_EQ(m_manager->OpenTable(UsersTable(), 1), 1);
        // Insert alone does not finish the row. Update follows it, and both must report 1.
        ASSERT_EQ(m_manager->Insert(user), 1);
        ASSERT_EQ(m_manager->Update(), 1);
    }

    static QString UsersTable()
    {
        // The table of users is named with an empty suffix, so it does not depend on which user is
        // active.
        return table_names::TableNameForKind(table_names::kUsers, QString());
    }
};

TEST_P(UserAccountsTest, AddedUsersAreListedWithTheirPasswordChecked)
{
    // A failed ASSERT returns only from the function it stands in, so the test asks whether the
    // preparation went wrong before it uses the manager.
    ASSERT_FALSE(HasFatalFailure());
    // No users table yet: nobody to pick, and no message.
    EXPECT_TRUE(ReadPickableUserNames(*m_manager).isEmpty());
    EXPECT_TRUE(m_sink.messages.isEmpty());

    EXPECT_EQ(AddUser(*m_manager, QStringLiteral("alice"), QStringLiteral("pw")), AddResult::Added);
    // A user may be added without a password, and is offered in the list like any other.
    EXPECT_EQ(AddUser(*m_manager, QStringLiteral("Bob_2"), QString()), AddResult::Added);
    EXPECT_EQ(ReadPickableUserNames(*m_manager),
              (QStringList{QStringLiteral("alice"), QStringLiteral("Bob_2")}));
    const std::optional<CURecord> alice = FindUser(*m_manager, QStringLiteral("alice"));
    ASSERT_TRUE(alice);
    EXPECT_TRUE(alice->IsEnabled());
    EXPECT_TRUE(CheckPassword(alice->GetPasswordHash(), QStringLiteral("pw")));
}

TEST_P(UserAccountsTest, AddRefusesNamesThatCannotNameTablesOrExistInOtherCase)
{
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(AddUser(*m_manager, QStringLiteral("alice"), QStringLiteral("pw")), AddResult::Added);
    // Names that differ only in case count as the same user, because the name goes into the table
    // names in upper case: alice and ALICE would share their tables.
    EXPECT_EQ(AddUser(*m_manager, QStringLiteral("ALICE"), QStringLiteral("pw")),
              AddResult::Exists);
    // Blanks, punctuation and letters outside ASCII are refused. One literal is split after \x9f
    // because the following "e" is also a hexadecimal digit and would be read as part of the
    // escape.
    for (const char* name : {"", "a b", "x;DROP",
                             "stra\xc3\x9f"
                             "e",
                             "caf\xc3\xa9", "a-b"}) {
        EXPECT_EQ(AddUser(*m_manager, QString::fromUtf8(name), QStringLiteral("pw")),
                  AddResult::BadName)
            << name;
    }
    // The letters are all valid, so this name of 65 characters is refused for its length.
    EXPECT_EQ(AddUser(*m_manager, QString(65, QLatin1Char('a')), QStringLiteral("pw")),
              AddResult::BadName);
    // None of the refused calls may leave a row behind, so alice is still the only user.
    EXPECT_EQ(ReadPickableUserNames(*m_manager), QStringList{QStringLiteral("alice")});
}

TEST_P(UserAccountsTest, DisabledUsersAndUnusableNamesAreNotOffered)
{
    ASSERT_FALSE(HasFatalFailure());
    // The rows go in through InsertRaw because AddUser would refuse the third name. Of the three
    // only carol is offered: dave is disabled, and the last name cannot be part of a table name.
    InsertRaw(QStringLiteral("carol"), QString(), true);
    InsertRaw(QStringLiteral("dave"), QString(), false);
    InsertRaw(QStringLiteral("eve; DROP TABLE x"), QString(), true);
    EXPECT_EQ(ReadPickableUserNames(*m_manager), QStringList{QStringLiteral("carol")});
}

TEST_P(UserAccountsTest, SwitchingChecksTheAccountAndItsPassword)
{
    ASSERT_FALSE(HasFatalFailure());
    InsertRaw(QStringLiteral("alice"), QuickHash(QStringLiteral("right")), true);
    InsertRaw(QStringLiteral("open"), QString(), true);
    InsertRaw(QStringLiteral("dave"), QuickHash(QStringLiteral("right")), false);
    InsertRaw(QStringLiteral("b c"), QString(), true);
    // The typed value is what the password prompt returns, with nullopt for a cancelled prompt,
    // and asked tells whether the prompt may appear at all. An account without a stored hash is
    // allowed without a prompt. A disabled, unusable or unknown account is refused before one. The
    // name must match exactly, so "ALICE" is refused even with the right password.
    const struct {
        const char* user;
        std::optional<QString> typed;
        SwitchCheck expected;
        bool asked;
    } cases[] = {
        {"alice", QStringLiteral("right"), SwitchCheck::Allowed, true},
        {"alice", QStringLiteral("wrong"), SwitchCheck::WrongPassword, true},
        {"alice", QStringLiteral("RIGHT"), SwitchCheck::WrongPassword, true},
        {"alice", std::nullopt, SwitchCheck::Cancelled, true},
        {"ALICE", QStringLiteral("right"), SwitchCheck::Refused, false},
        {"open", std::nullopt, SwitchCheck::Allowed, false},
        {"dave", QStringLiteral("right"), SwitchCheck::Refused, false},
        {"b c", std::nullopt, SwitchCheck::Refused, false},
        {"nobody", std::nullopt, SwitchCheck::Refused, false},
    };
    for (const auto& c : cases) {
        bool asked = false;
        // The password comes through a callback, so the check itself decides whether to ask. The
        // flag records that decision apart from the result.
        const SwitchCheck result = CheckUserSwitch(*m_manager, QString::fromLatin1(c.user), [&] {
            asked = true;
            return c.typed;
        });
        EXPECT_EQ(result, c.expected)
            << c.user << " " << c.typed.value_or("(cancel)").toStdString();
        EXPECT_EQ(asked, c.asked) << c.user;
    }
}

TEST_P(UserAccountsTest, PickerReturnsTheClickedNameAndCancelReturnsNothing)
{
    ASSERT_FALSE(HasFatalFailure());
    InsertRaw(QStringLiteral("alice"), QString(), true);
    InsertRaw(QStringLiteral("bob"), QString(), true);
    {
        // The block destroys the first picker and its callback before the second picker is opened.
        CUserPickerDlg picker(nullptr);
        // The picker reads its names through this manager, so it is set before DoModal.
        picker.m_pSrcMgr = m_manager.get();
        const testsupport::NextModalDialog click([](QDialog* dialog) {
            auto* list = dialog->findChild<QTreeWidget*>();
            ASSERT_EQ(list->topLevelItemCount(), 2);
            EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Username"));
            // Row 1 is the second row, which is bob. One click both selects the row and closes the
            // dialog with Ok.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->topLevelItem(1)).center());
        });
        EXPECT_EQ(picker.DoModal(), CUserPickerDlg::Ok);
        EXPECT_EQ(picker.m_strResult, QStringLiteral("bob"));
    }
    CUserPickerDlg picker(nullptr);
    picker.m_pSrcMgr = m_manager.get();
    const testsupport::NextModalDialog cancel(testsupport::Reject);
    EXPECT_EQ(picker.DoModal(), CUserPickerDlg::Cancel);
    // After a cancel the result stays empty, so a caller cannot mistake a highlighted row for a
    // choice.
    EXPECT_TRUE(picker.m_strResult.isEmpty());
}

TEST_P(UserAccountsTest, PickerActivatesNothingWhileSeveralRowsAreSelected)
{
    ASSERT_FALSE(HasFatalFailure());
    InsertRaw(QStringLiteral("alice"), QString(), true);
    InsertRaw(QStringLiteral("bob"), QString(), true);
    CUserPickerDlg picker(nullptr);
    picker.m_pSrcMgr = m_manager.get();
    const testsupport::NextModalDialog both([&picker](QDialog* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>();
        list->selectAll();
        // With both rows selected there is no single name to return, so activation does nothing
        // and the dialog stays open.
        picker.ActivateSelected();
        EXPECT_TRUE(dialog->isVisible());
        // The dialog has to be closed here, as DoModal would otherwise keep waiting. The Cancel
        // result also shows that the activation did not end it with Ok.
        testsupport::Reject(dialog);
    });
    EXPECT_EQ(picker.DoModal(), CUserPickerDlg::Cancel);
}

// Tests written with TEST_P run only for the parameters they are instantiated with, so the suite
// needs this line to run at all.
HOURLOOM_BOTH_ENGINES(UserAccountsTest);

} // namespace user_accounts_test
