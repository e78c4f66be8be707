/*
 * Runs the durable copy, write and append functions against real files in a scratch folder and
 * compares the bytes afterwards. Copies are tried for several sizes and for a bad path on either
 * side. For the write and the append, a fault is injected at one step after another, and a second
 * callback checks the file after each fault.
 */
#include "platform/activesync/durable_file.h"
#include "tests/platform/file_step_faults.h"
#include "tests/support/test_environment.h"

#include <QFile>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

// The ASSERT macros return only from this helper, so after a failure here the calling test still
// goes on. The QFile destructor flushes and closes, so the bytes are in the file by the time the
// caller reads it.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(CopyFileDurably, CopiesEveryByteOverWhateverWasThere)
{
    const QString folder = testenv::scratchDir(QStringLiteral("durable-copy"));
    // The pattern repeats every 251 bytes, which divides no power-of-two block size, so a block
    // that is lost, doubled or out of place changes the comparison.
    QByteArray large(200 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31 % 251);
    // Empty, smaller than one read, larger than several; the target longer than the copy.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("40 bytes of a program stub........."), large}) {
        const QString from = folder + QStringLiteral("/from");
        const QString to = folder + QStringLiteral("/to");
        Write(from, bytes);
        // At 307200 bytes the old target is longer than the largest copy of 204817, so a copy that
        // did not cut it would leave a tail of x.
        Write(to, QByteArray(300 * 1024, 'x'));
        QString error;
        ASSERT_TRUE(CopyFileDurably(from, to, error)) << error.toStdString();
        EXPECT_EQ(testenv::fileBytes(to), bytes);
    }
}

TEST(CopyFileDurably, SaysWhichFileFailedAndWhy)
{
    const QString folder = testenv::scratchDir(QStringLiteral("durable-copy-fails"));
    QString error;
    EXPECT_FALSE(CopyFileDurably(folder + QStringLiteral("/missing"),
                                 folder + QStringLiteral("/to"), error));
    EXPECT_TRUE(error.startsWith(folder + QStringLiteral("/missing: "))) << error.toStdString();
    // A source that cannot be opened must not leave an empty target behind.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/to")));
    Write(folder + QStringLiteral("/from"), "x");
    EXPECT_FALSE(CopyFileDurably(folder + QStringLiteral("/from"),
                                 folder + QStringLiteral("/no-folder/to"), error));
    EXPECT_TRUE(error.startsWith(folder + QStringLiteral("/no-folder/to: ")))
        << error.toStdString();
}

// The record of the last synchronisation and its log, each step of their writing failing in
// turn: until the rename, the old record stays and no draft is left; a failed append is cut off.
TEST(DurableFileFaults, ARecordOrLogThatFailsStaysAsItWasAndSaysWhy)
{
    const QString folder = testenv::scratchDir(QStringLiteral("durable-faults"));
    const QString record = folder + QStringLiteral("/device.lastsync");
    const QByteArray before = "record of the last run";
    const QByteArray after = QByteArray("record of this run\n").repeated(4000);
    Write(record, before);
    // Taken with the record already in place, so a leftover draft shows as an extra entry.
    const QStringList entries = filefaults::FolderEntries(folder);
    bool written = false;
    QString error;
    filefaults::ForEachFailingStep(
        [&] {
            error.clear();
            written = WriteFileDurably(record, after, error);
        },
        [&](const filefaults::InjectedFault& fault) {
            EXPECT_FALSE(written) << fault.at;
            EXPECT_TRUE(error.contains(qt_error_string(ENOSPC))) << error.toStdString();
            EXPECT_EQ(filefaults::FolderEntries(folder), entries) << fault.at;
            // Only a folder that cannot be forced to the disk comes after the rename.
            EXPECT_EQ(testenv::fileBytes(record),
                      fault.step == FileStep::SyncFolder ? after : before)
                << fault.at;
            // The folder step leaves the new bytes in place, and the next fault expects the old
            // ones again.
            Write(record, before);
        },
        ENOSPC);
    // Each faulted run has to leave this false, so it holds only through a last run without a
    // fault.
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(testenv::fileBytes(record), after);

    const QString log = folder + QStringLiteral("/device.lastsync.log");
    Write(log, "head|");
    // The 5 is the length of "head|", where the batch has to start. Nothing rewrites the log
    // between faults: each failed append must itself restore those five bytes, or the next run
    // starts from a wrong file.
    filefaults::ForEachFailingStep(
        [&] { written = AppendFileDurably(log, 5, QByteArrayView("batch one|"), error); },
        [&](const filefaults::InjectedFault& fault) {
            EXPECT_FALSE(written) << fault.at;
            EXPECT_TRUE(error.startsWith(log + QStringLiteral(": "))) << error.toStdString();
            EXPECT_EQ(testenv::fileBytes(log), "head|") << fault.at;
        },
        ENOSPC);
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(testenv::fileBytes(log), "head|batch one|");
}

} // namespace
