// The backup file and its engine on both engines: a restore gives the tables back as they were,
// a damaged or swapped file is refused before anything changes, and old entries load as their
// version says.

#include "tests/exchange/backup/backup_world.h"

#include <sys/stat.h>

namespace backup_test {

TEST_P(BackupTest, ARestoreIntoAnEmptyDatabaseGivesIdenticalTables)
{
    const TableDump before = Dump(*m_manager);
    BackupReadResult verified;
    ASSERT_EQ(ReadBackup(*m_manager, m_backup, true, verified), 1) << verified.error.toStdString();
    EXPECT_EQ(verified.count, kPopulatedRows);
    // The verified count goes along because RestoreBackup refuses a file whose own count differs
    // from it.
    ExpectRestoredIntoEmptyDatabase(verified.count, before);
}

TEST_P(BackupTest, ARestoreReplacesWhatTheTablesHeld)
{
    const TableDump before = Dump(*m_manager);
    CTRecord added;
    added.GenUnique();
    added.m_strClient = QStringLiteral("made after the backup");
    InsertRows(*m_manager, table_names::kTime, {&added});
    // Shows that the dump notices the extra row; otherwise the equality at the end could hold
    // without the restore having done anything.
    ASSERT_NE(Differences(before, Dump(*m_manager)), "");

    QString error;
    ASSERT_EQ(RestoreBackup(*m_manager, m_backup, kPopulatedRows, error), 1) << error.toStdString();
    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
}

TEST_P(BackupTest, AnEmptyDatabaseGivesTheHeaderAndSixEndMarkersAndRestoresEmpty)
{
    m_installed.reset();
    StartDatabase();
    // A fatal assertion inside a called function only leaves that function, so the test has to ask
    // whether the setup failed before it goes on.
    ASSERT_FALSE(HasFatalFailure());
    const QString empty = Scratch(QStringLiteral("empty.hlm"));
    ASSERT_EQ(WriteBackup(*m_manager, empty), 1);
    const QByteArray bytes = ReadFile(empty);
    // 16 bytes of digest, 4 of text id, 4 of version and 16 of creation time make a header of 40;
    // six end markers of 4 bytes bring it to 64.
    ASSERT_EQ(bytes.size(), 64);
    // Both numbers are stored with the low byte first: text id 100, then version 2. The explicit
    // length is needed because a C string would end at the first zero byte.
    EXPECT_EQ(bytes.mid(16, 8), QByteArray("\x64\0\0\0\x02\0\0\0", 8));
    EXPECT_EQ(bytes.right(24), QByteArray(24, '\xff'));

    // Restoring the backup of an empty database empties the tables.
    BackupReadResult verified;
    ASSERT_EQ(ReadBackup(*m_manager, empty, true, verified), 1);
    EXPECT_EQ(verified.count, 0);
    // One row goes in first, so that there is something for the restore to remove.
    CPRecord item;
    item.GenUnique();
    item.SetListId(17);
    item.SetText(QStringLiteral("P"));
    InsertRows(*m_manager, table_names::kPulldownItems, {&item});
    QString error;
    ASSERT_EQ(RestoreBackup(*m_manager, empty, 0, error), 1) << error.toStdString();
    for (const auto& [table, rows] : Dump(*m_manager)) {
        EXPECT_TRUE(rows.isEmpty()) << table.toStdString();
    }
}

TEST_P(BackupTest, TheHeaderHoldsTheLocalTimeOfTheBackup)
{
    const SettableClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 41, 250)));
    const Clock* previous = SetClock(&clock);
    const QString path = Scratch(QStringLiteral("timed.hlm"));
    const int written = WriteBackup(*m_manager, path);
    // Put back before the first assertion, which would otherwise return with the global pointer on
    // a local clock.
    SetClock(previous);
    ASSERT_EQ(written, 1);
    BackupReadResult read;
    ASSERT_EQ(ReadBackup(*m_manager, path, true, read), 1);
    // 5 March 2024 was a Tuesday (day 2, counted from Sunday).
    EXPECT_EQ(read.created, (SystemTime{2024, 3, 2, 5, 9, 7, 41, 250}));
}

/// A damaged file and the reason its verification gives.
struct DamagedFile {
    const char* what;
    // Makes the damaged bytes from a good file. The layout supplies the offsets, so the cases do
    // not depend on the size of the records.
    std::function<QByteArray(const QByteArray& good, const Layout& layout)> damage;
    // The resource id of the expected text; a negative value stands for the deserialisation
    // message, which has no resource id here.
    int reasonId;
};

/// The damaged forms of a good file of `blocks` blocks.
std::vector<DamagedFile> DamagedFiles(int blocks)
{
    using L = const Layout&;
    using B = const QByteArray&;
    // Signed gives the bytes a digest that matches them, so the reader gets past that check and
    // meets the damage itself; cases without it are to fail at the digest. The fixed cuts follow
    // the header: 15 is one byte short of the digest, 20 ends after the text id, 30 is 6 bytes
    // into the creation time and 40 ends the header.
    std::vector<DamagedFile> files = {
        {"empty file", [](B, L) { return QByteArray(); }, ids::IDS_BACKUP_NO_MD5_SIGNATURE},
        {"cut inside the digest", [](B g, L) { return g.left(15); },
         ids::IDS_BACKUP_NO_MD5_SIGNATURE},
        {"digest alone", [](B, L) { return Signed(QByteArray(16, '\0')); },
         ids::IDS_BACKUP_DATA_CORRUPTED},
        {"cut after the text id", [](B g, L) { return Signed(g.left(20)); },
         ids::IDS_BACKUP_DATA_CORRUPTED},
        {"cut inside the creation time", [](B g, L) { return Signed(g.left(30)); },
         ids::IDS_BACKUP_DATA_CORRUPTED},
        {"cut after the header", [](B g, L) { return Signed(g.left(40)); },
         ids::IDS_BACKUP_INCORRECT_ID_LENGTH},
        {"cut after the id length", [](B g, L l) { return Signed(g.left(l.firstEntry + 4)); },
         ids::IDS_BACKUP_SHORT_ID},
        {"cut after the id",
         [](B g, L l) { return Signed(g.left(l.firstEntry + 4 + l.firstIdBytes)); },
         ids::IDS_BACKUP_INCORRECT_RECORD_LENGTH},
        {"cut inside the record",
         [](B g, L l) { return Signed(g.left(l.firstEntry + 8 + l.firstIdBytes + 5)); },
         ids::IDS_BACKUP_SHORT_RECORD},
        {"cut unsigned at the first block end", [](B g, L l) { return g.left(l.blockEnds[0]); },
         ids::IDS_BACKUP_INVALID_MD5_SIGNATURE},
        {"one byte flipped in a record",
         [](B g, L l) {
             QByteArray bad = g;
             // The file is not signed again, so its contents no longer match the stored digest.
             bad[l.firstEntry + 20] = static_cast<char>(bad[l.firstEntry + 20] ^ 0x01);
             return bad;
         },
         ids::IDS_BACKUP_INVALID_MD5_SIGNATURE},
        {"one byte flipped in the stored digest",
         [](B g, L) {
             QByteArray bad = g;
             // The opposite case: the contents are good, and byte 3 lies within the 16 bytes of
             // the digest.
             bad[3] = static_cast<char>(bad[3] ^ 0x80);
             return bad;
         },
         ids::IDS_BACKUP_INVALID_MD5_SIGNATURE},
        {"huge id length",
         [](B g, L l) { return Signed(WithInt32At(g, l.firstEntry, 0x7fffffff)); },
         ids::IDS_BACKUP_SHORT_ID},
        {"huge record length",
         [](B g, L l) {
             // The record length follows the 4 bytes of the id length and the id itself. This
             // value is 255 below the largest 32-bit integer, so adding it to a file position in
             // 32 bits can overflow; it still has to end as a short record.
             return Signed(WithInt32At(g, l.firstEntry + 4 + l.firstIdBytes, 0x7fffff00));
         },
         ids::IDS_BACKUP_SHORT_RECORD},
        {"negative record length",
         [](B g, L l) { return Signed(WithInt32At(g, l.firstEntry + 4 + l.firstIdBytes, -7)); },
         ids::IDS_BACKUP_SHORT_RECORD},
        {"a byte behind the last block", [](B g, L) { return Signed(g + QByteArray(1, '\0')); },
         ids::IDS_BACKUP_DATA_CORRUPTED},
        {"another text id", [](B g, L) { return Signed(WithInt32At(g, 16, 101)); },
         ids::IDS_BACKUP_UNSUPPORTED_TEXTID},
        {"version 3", [](B g, L) { return Signed(WithInt32At(g, 20, 3)); },
         ids::IDS_BACKUP_UNSUPPORTED_VERSIONID},
        {"a file of another program",
         [](B, L) { return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10", 24); },
         ids::IDS_BACKUP_INVALID_MD5_SIGNATURE},
        {"record bytes that are no record",
         [](B g, L l) {
             QByteArray bad = g;
             // The 8 skips both length fields. The lengths stay true and the file is signed, so
             // only turning the bytes into a record can fail.
             bad.replace(l.firstEntry + 8 + l.firstIdBytes, 8, QByteArray(8, '\x7f'));
             return Signed(bad);
         },
         -1},
    };
    // Every block end, signed again: the file then ends where the next block should start.
    for (int block = 0; block + 1 < blocks; ++block) {
        // The block number is captured by value, as the function runs after the loop has ended.
        files.push_back({"cut signed at a block end",
                         [block](B g, L l) { return Signed(g.left(l.blockEnds[block])); },
                         ids::IDS_BACKUP_INCORRECT_ID_LENGTH});
    }
    return files;
}

/// Each damaged form of the good file `good` of `blocks` blocks is refused by the verifying read
/// with its reason, and by Restore with the reason in its box, the database untouched.
void BackupTest::ExpectDamagedFilesRefused(const QByteArray& good, int blocks, int idUnit)
{
    const Layout layout = LayoutOf(good, blocks, idUnit);
    // The damage functions index the block ends and count from the first entry, so a layout that
    // was not worked out has to stop the test here.
    ASSERT_EQ(layout.blockEnds.size(), blocks);
    ASSERT_GT(layout.firstEntry, 0);
    const TableDump before = Dump(*m_manager);
    const QString damaged = Scratch(QStringLiteral("damaged.hlm"));
    int index = 0;
    for (const DamagedFile& file : DamagedFiles(blocks)) {
        // The cuts at block ends share one text; the number tells them apart in a failure message.
        const std::string what = std::string(file.what) + " #" + std::to_string(index++);
        WriteFile(damaged, file.damage(good, layout));
        const QString reason = file.reasonId < 0
                                   ? QStringLiteral("could not deserialize <<CTRecord>> object")
                                   : GetResString(file.reasonId);

        BackupReadResult verified;
        EXPECT_EQ(ReadBackup(*m_manager, damaged, true, verified), 0) << what;
        EXPECT_EQ(verified.error, reason) << what;

        ScriptedHost host = Host();
        host.openAnswer = damaged;
        const qsizetype shownBefore = m_messages.Requests().size();
        OnRestore(host);
        // Just one more box: the error comes in place of the questions, so the user is never asked
        // to erase anything for a bad file.
        ASSERT_EQ(m_messages.Requests().size(), shownBefore + 1) << what;
        const MessageRequest& shown = m_messages.Requests().back();
        EXPECT_EQ(shown.caption, QStringLiteral("Restore Error")) << what;
        EXPECT_EQ(shown.type & MB_ICONMASK, MB_ICONEXCLAMATION) << what;
        EXPECT_EQ(shown.text, QStringLiteral("The backup file you have selected:\n") + damaged +
                                  QStringLiteral("\nappears to be invalid (") + reason +
                                  QStringLiteral(") or cannot be properly opened. Aborting "
                                                 "restore operation."))
            << what;
        // Compared after each file, so that a change is reported with the damage that caused it.
        EXPECT_EQ(Differences(before, Dump(*m_manager)), "") << what;
    }
}

TEST_P(BackupTest, ADamagedFileIsRefusedWithItsReasonBeforeTheDatabaseIsTouched)
{
    ExpectDamagedFilesRefused(ReadFile(m_backup), 6, 1);
}

TEST_P(BackupTest, AHeaderOfAnotherKindIsRefusedInTheReadersOwnWords)
{
    const QByteArray good = ReadFile(m_backup);
    // Offsets 16 and 20 are the text id and the version. The reasons are spelled out instead of
    // taken from the resources, so a change of the resource texts shows up here.
    const struct {
        int offset;
        int value;
        const char* reason;
    } headers[] = {
        {16, 101, "unsupported TEXTID specification"},
        {20, 3, "unsupported VERSIONID specification"},
    };
    const QString path = Scratch(QStringLiteral("other-header.hlm"));
    for (const auto& header : headers) {
        WriteFile(path, Signed(WithInt32At(good, header.offset, header.value)));
        BackupReadResult verified;
        EXPECT_EQ(ReadBackup(*m_manager, path, true, verified), 0);
        EXPECT_EQ(verified.error, QString::fromLatin1(header.reason));
    }
}

TEST_P(BackupTest, ALoadThatFailsInTheLastBlockLeavesTheDatabaseAsItWas)
{
    // Good records in the first five blocks, then a dependency entry that does not
    // deserialise: only the load, past the deletions and five blocks of inserts, meets it.
    const QByteArray good = ReadFile(m_backup);
    const Layout layout = LayoutOf(good);
    const QByteArray id("0123456789ABCDEF0123456789ABCDEF");
    const QByteArray data("not a record");
    // The cut keeps five blocks with their end markers. The sixth is built by hand: an id of 32
    // bytes and data of 12, each behind its length, then an end marker. The lengths have to be
    // right, or the reader would report a short id or record and never try to deserialise.
    const QByteArray bad = Signed(good.left(layout.blockEnds[4]) + Int32Bytes(32) + id +
                                  Int32Bytes(12) + data + Int32Bytes(backup_file::kBlockEnd));
    const QString path = Scratch(QStringLiteral("bad-tail.hlm"));
    WriteFile(path, bad);
    const TableDump before = Dump(*m_manager);

    QString error;
    // RestoreBackup is called without a ReadBackup before it, so the bad entry is met while the
    // load is changing the tables, and those changes have to be undone.
    EXPECT_EQ(RestoreBackup(*m_manager, path, kPopulatedRows, error), 0);
    EXPECT_EQ(error, QStringLiteral("could not deserialize <<CDRecord>> object"));
    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
}

TEST_P(BackupTest, AFileSwappedAfterVerificationIsNotLoaded)
{
    const TableDump before = Dump(*m_manager);
    QString error;
    // The file is good and unchanged; asking for one record more than it holds stands in for a
    // file exchanged since its verification. The count is thus the only thing that can be refused.
    EXPECT_EQ(RestoreBackup(*m_manager, m_backup, kPopulatedRows + 1, error), 0);
    EXPECT_EQ(error, GetResString(ids::IDS_BACKUP_COUNT_CHANGED));
    EXPECT_EQ(Differences(before, Dump(*m_manager)), "");
}

TEST_P(BackupTest, OldEntriesAreRestoredAsTheirVersionAndIdentifierRulesSay)
{
    // A version 1 file: its dependency payload run-length coded; one entry with the misspelt
    // expense tree id, one without identifier.
    CDRecord coded;
    coded.SetCompression(1);
    coded.SetSeriesType(2);
    // A run of 200 equal bytes followed by four others gives the coding both a repeat and plain
    // text to carry.
    coded.SetData(QByteArray(200, 'a') + QByteArray("tail"));
    unsigned char* data = nullptr;
    int size = 0;
    ASSERT_TRUE(coded.Serialize(&data, &size));
    // Serialize hands over an array that the caller must release with delete[]. The bytes are
    // copied first, and the same pointer then serves the second record.
    const QByteArray blob(reinterpret_cast<const char*>(data), size);
    delete[] data;
    CPRecord item;
    item.SetListId(16);
    item.SetText(QStringLiteral("no id"));
    ASSERT_TRUE(item.Serialize(&data, &size));
    const QByteArray itemBlob(reinterpret_cast<const char*>(data), size);
    delete[] data;

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    backup_file::BackupFileWriter writer(out);
    ASSERT_TRUE(writer.WriteHeader(SystemTime{2003, 7, 1, 1, 12, 0, 0, 0}, 1));
    // Blocks are told apart by position alone, so four end markers stand for four empty tables.
    // The item entry then falls in the fifth block and the dependency entry in the sixth.
    for (int block = 0; block < 4; ++block) {
        ASSERT_TRUE(writer.WriteBlockEnd());
    }
    // An empty identifier: the restore has to make one up.
    ASSERT_TRUE(writer.WriteEntry({}, itemBlob));
    ASSERT_TRUE(writer.WriteBlockEnd());
    // This id has 33 characters where an identifier has 32; the restored record must carry
    // kExpenseTreeId instead.
    ASSERT_TRUE(writer.WriteEntry("FFFF26110BDC7162F073A5BC94A400011", blob));
    ASSERT_TRUE(writer.WriteBlockEnd());
    // The digest at the front depends on everything behind it, so the file has to be finished
    // before its bytes are taken.
    ASSERT_TRUE(writer.Finish());
    const QString path = Scratch(QStringLiteral("version1.hlm"));
    WriteFile(path, out.data());

    QString error;
    // The count covers both entries; end markers are not counted.
    ASSERT_EQ(RestoreBackup(*m_manager, path, 2, error), 1) << error.toStdString();
    const TableDump after = Dump(*m_manager);
    const QList<QVariantList>& items = after.at(table_names::MakeTableName(4));
    ASSERT_EQ(items.size(), 1);
    // The identifier is the last column of a dumped row. Its 32 characters show that the entry
    // without one was given a full id.
    const QString newId = items[0].last().toString();
    EXPECT_EQ(newId.size(), 32);

    CDRecord restored;
    restored.SetCompression(1);
    ASSERT_EQ(m_manager->Query(
                  GetResString(ids::IDS_SELECT_FROM_23099) + table_names::MakeTableName(6), 0),
              1);
    int got = 0;
    ASSERT_EQ(m_manager->GetQueryRecord(restored, got, 1), 1);
    ASSERT_EQ(got, 1);
    EXPECT_EQ(restored.GetId(), kExpenseTreeId);
    // Compares the payload as the records give it out, after it has passed through the file and
    // the database.
    EXPECT_EQ(restored.GetData(), coded.GetData());
}

TEST_P(BackupTest, ARowThatCannotBeReadFailsTheBackupAndKeepsTheOldFile)
{
    const QByteArray old = ReadFile(m_backup);
    // With no WHERE clause, the update spoils the data of each row in the dependency table, so
    // reading that table for the backup must fail.
    ASSERT_EQ(m_manager->Query(QStringLiteral("UPDATE ") + table_names::MakeTableName(6) +
                                   QStringLiteral(" SET FLD_DATA='not hexadecimal'"),
                               1),
              1);
    EXPECT_EQ(WriteBackup(*m_manager, m_backup), 0);
    // The backup aims at the existing file, so a write straight into it would have destroyed the
    // last good copy.
    EXPECT_EQ(ReadFile(m_backup), old);
    // The listing also shows that the failed attempt leaves no partial file beside the old one.
    EXPECT_EQ(QDir(QFileInfo(m_backup).path()).entryList(QDir::Files),
              QStringList{QStringLiteral("good.hlm")});
}

TEST_P(BackupTest, ABackupIsForTheUserAloneWhateverTheUmaskOrTheFileItReplaces)
{
    // With this mask a file created in the usual way would get mode 0644, readable by everyone.
    // The mask belongs to the whole process, so it is put back before the first assertion can
    // return.
    const mode_t previous = umask(022);
    const QString fresh = Scratch(QStringLiteral("fresh.hlm"));
    const int written = WriteBackup(*m_manager, fresh);
    // The old backup is opened to group and others first, so a replacement that took over its
    // permissions would be caught.
    ASSERT_TRUE(QFile::setPermissions(m_backup, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
    const int replaced = WriteBackup(*m_manager, m_backup);
    umask(previous);
    ASSERT_EQ(written, 1);
    ASSERT_EQ(replaced, 1);
    for (const QString& path : {fresh, m_backup}) {
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits; what is left must be read and write for the owner and
        // nothing else.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path.toStdString();
    }
}

// Parameterised tests run only once their fixture is instantiated. Those in
// backup_restore_test.cpp use the same fixture without a line of their own, so this one serves
// them too when both are linked into one program.
HOURLOOM_BOTH_ENGINES(BackupTest);

} // namespace backup_test
