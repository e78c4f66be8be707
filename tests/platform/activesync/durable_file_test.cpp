#include "platform/activesync/durable_file.h"
#include "tests/support/test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(CopyFileDurably, CopiesEveryByteOverWhateverWasThere)
{
    const QString folder = testenv::scratchDir(QStringLiteral("durable-copy"));
    QByteArray large(200 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31 % 251);
    // Empty, smaller than one read, larger than several; the target longer than the copy.
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("40 bytes of a program stub........."), large}) {
        const QString from = folder + QStringLiteral("/from");
        const QString to = folder + QStringLiteral("/to");
        Write(from, bytes);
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
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/to")));
    Write(folder + QStringLiteral("/from"), "x");
    EXPECT_FALSE(CopyFileDurably(folder + QStringLiteral("/from"),
                                 folder + QStringLiteral("/no-folder/to"), error));
    EXPECT_TRUE(error.startsWith(folder + QStringLiteral("/no-folder/to: ")))
        << error.toStdString();
}

} // namespace
