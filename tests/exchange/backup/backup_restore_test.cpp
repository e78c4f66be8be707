// Backup and Restore as the user runs them: the file asked for, the questions before a restore,
// the messages, and a restore killed half-way.

#include "tests/exchange/backup/backup_world.h"

namespace backup_test {

// Runs two backups in a row: the first succeeds and its folder is remembered, the second fails and
// is offered that folder.
TEST_P(BackupTest, BackupAsksForAFileRemembersItsFolderAndReports)
{
    MemoryProfile profile;
    // The offered name is built from this moment as year, month, day, hour and minute, padded with
    // zeros: 9:07 on 5 March 2024 gives 202403050907.
    const SettableClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    const Clock* previous = SetClock(&clock);
    ScriptedHost host = Host();
    host.saveAnswer = Scratch(QStringLiteral("chosen.hlm"));
    OnBackup(host);
    // The clock is a local object, so the previous one goes back at once, before an assertion can
    // leave the test with the global pointer still on it.
    SetClock(previous);

    EXPECT_EQ(host.offeredName, QStringLiteral("backup202403050907"));
    EXPECT_EQ(host.offeredFolder, QString());
    EXPECT_EQ(profile.GetProfileString("Backup", "LastBackupFolder", {}),
              QFileInfo(*host.saveAnswer).path());
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].caption, QStringLiteral("Backup Complete"));
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("Backup operation to the file you selected:\n\n") + *host.saveAnswer +
                  QStringLiteral("\n\nhas been completed successfully."));
    BackupReadResult read;
    // The success message alone proves little; reading the file back shows that it verifies and
    // holds all the rows.
    EXPECT_EQ(ReadBackup(*m_manager, *host.saveAnswer, true, read), 1);
    EXPECT_EQ(read.count, kPopulatedRows);

    // The next backup starts in that folder; a path it cannot write is reported.
    const QString firstFolder = QFileInfo(*host.saveAnswer).path();
    host.saveAnswer = firstFolder + QStringLiteral("/no-such-folder/x.hlm");
    OnBackup(host);
    EXPECT_EQ(host.offeredFolder, firstFolder);
    ASSERT_EQ(m_messages.Requests().size(), 2);
    EXPECT_EQ(m_messages.Requests()[1].caption, QStringLiteral("Backup Error"));
    // The mask takes the icon bits out of the type, so the buttons do not matter to the
    // comparison.
    EXPECT_EQ(m_messages.Requests()[1].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(m_messages.Requests()[1].text,
              QStringLiteral("Backup operation to the backup file you selected:\n\n") +
                  *host.saveAnswer +
                  QStringLiteral("\n\ncould not be performed. Please check that you have "
                                 "sufficient access rights to the file, and that there is "
                                 "enough free space available on the target device."));
}

TEST_P(BackupTest, CancelOrNoAtAnyStepLeavesEverythingAsItWas)
{
    const TableDump before = Dump(*m_manager);
    // No file is answered yet, so both commands end at the file choice without showing a box.
    ScriptedHost host = Host();
    OnBackup(host);
    OnRestore(host);
    EXPECT_TRUE(m_messages.Requests().isEmpty());

    host.openAnswer = m_backup;
    // The user refuses at the first question, or agrees there and refuses at the second. As many
    // boxes as answers must appear, so nothing follows a No.
    for (const QList<int>& answers : {QList<int>{IDNO}, QList<int>{IDYES, IDNO}}) {
        // The requests pile up over both rounds, so positions are taken relative to this count: 0
        // in the first round and 1 in the second.
        const qsizetype shownBefore = m_messages.Requests().size();
        for (const int answer : answers) {
            m_messages.Answer(answer);
        }
        OnRestore(host);
        ASSERT_EQ(m_messages.Requests().size(), shownBefore + answers.size());
        EXPECT_EQ(m_messages.Requests()[shownBefore].caption,
                  QStringLiteral("Verification Complete"));
        EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
    }
    EXPECT_EQ(host.refreshes, 0);
}

TEST_P(BackupTest, EnterAtTheEraseQuestionRestoresNothing)
{
    // The first question says that all current data will be erased: Enter there (the box's
    // default button, as no answer is scripted) is No. The second keeps Yes as its default.
    CTRecord added;
    // The extra row sets the database apart from the backup; without it an unwanted restore would
    // leave no trace in the comparison.
    added.GenUnique();
    InsertRows(*m_manager, table_names::kTime, {&added});
    const TableDump changed = Dump(*m_manager);
    ScriptedHost host = Host();
    host.openAnswer = m_backup;
    OnRestore(host);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.contains(QStringLiteral("ERASE ALL")));
    EXPECT_EQ(Differences(changed, Dump(*m_manager)), "");
    EXPECT_EQ(host.refreshes, 0);

    // Only the erase question gets this answer; the second falls to its default, Yes. The restore
    // then adds three boxes to the one already there: both questions and the completion, four in
    // all.
    m_messages.Answer(IDYES);
    OnRestore(host);
    ASSERT_EQ(m_messages.Requests().size(), 4);
    EXPECT_EQ(m_messages.Requests()[2].caption, QStringLiteral("Data Replacement"));
    EXPECT_EQ(m_messages.Requests()[3].caption, QStringLiteral("Restore Complete"));
    EXPECT_NE(Differences(changed, Dump(*m_manager)), "");
}

TEST_P(BackupTest, RestoreAsksTwiceThenReplacesTheDataAndRefreshes)
{
    const TableDump before = Dump(*m_manager);
    CTRecord added;
    added.GenUnique();
    InsertRows(*m_manager, table_names::kTime, {&added});

    ScriptedHost host = Host();
    host.openAnswer = m_backup;
    // Answers are used up in the order the boxes appear: the two questions, then the completion
    // message.
    m_messages.Answer(IDYES);
    m_messages.Answer(IDYES);
    m_messages.Answer(IDOK);
    OnRestore(host);

    ASSERT_EQ(m_messages.Requests().size(), 3);
    const MessageRequest& question = m_messages.Requests()[0];
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("Backup file: ") + m_backup +
                                         QStringLiteral("\nCreated: ")));
    // Six time and expense records; the pulldown items and dependency trees are no records.
    EXPECT_TRUE(question.text.contains(QStringLiteral("\nContains: 6 record(s)\n\n")));
    // The mask keeps the button set and leaves out the icon and the default-button flag.
    EXPECT_EQ(question.type & MB_TYPEMASK, MB_YESNO);
    EXPECT_EQ(m_messages.Requests()[1].caption, QStringLiteral("Data Replacement"));
    EXPECT_EQ(m_messages.Requests()[1].type & MB_ICONMASK, MB_ICONQUESTION);
    EXPECT_EQ(m_messages.Requests()[2].caption, QStringLiteral("Restore Complete"));
    // The dump was taken before the extra row went in, so equality means the restore removed that
    // row as well as bringing back the others.
    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
    EXPECT_EQ(host.refreshes, 1);
}

TEST_P(BackupTest, ARestoreKilledHalfWayLeavesTheDatabaseAsItWas)
{
    // A child process restores the backup of the populated tables over a changed database,
    // and is killed once it has emptied the tables and loaded three blocks.
    CTRecord added;
    added.GenUnique();
    added.m_strClient = QStringLiteral("made after the backup");
    InsertRows(*m_manager, table_names::kTime, {&added});
    const TableDump before = Dump(*m_manager);

    QProcess child;
    child.setProgram(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/backup_restore_child"));
    // The order is the one the child reads: registry file, backup, record count, blocks. A count
    // that differs from the verified one would make it exit with 5 before it loads anything.
    child.setArguments(
        {ProfilePath(), m_backup, QString::number(kPopulatedRows), QStringLiteral("3")});
    // The child's output goes straight to that of the test, which helps when it ends early.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start();
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(60000));
    // Death by a signal counts as a crash exit. Each way the child can return from main, including
    // 6 for a restore that ran to its end, is a normal exit and fails here.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // This process reads through its own manager after the child is gone, so it sees what the
    // database itself kept.
    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
}

TEST(BackupFolder, TheFolderBeforeTheLastSeparatorIsKeptUnlessItIsTheFirstCharacter)
{
    // Slash and backslash both count as separators, and the last of either kind decides, so mixed
    // paths work. A separator at position 0 gives no folder, just as having none does.
    const struct {
        const char* path;
        std::optional<QString> folder;
    } cases[] = {
        {"/home/ann/backups/x.hlm", QStringLiteral("/home/ann/backups")},
        {"C:\\x.hlm", QStringLiteral("C:")},
        {"C:\\data/sub\\x.hlm", QStringLiteral("C:\\data/sub")},
        {"/x.hlm", std::nullopt},
        {"x.hlm", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupFolderOf(QString::fromUtf8(c.path)), c.folder) << c.path;
    }
}

} // namespace backup_test
