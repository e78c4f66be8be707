/*
 * Checks on real scratch folders how the path of the HTML view file is chosen, how its folder is
 * prepared, and how the file is written and removed. A test points TEMP or TMPDIR at a folder of
 * its own, or hands that folder to PrepareReportViewFolder directly. Where a test creates the view
 * file itself it first calls GetReportViewFilePath, which also makes the folder the file goes
 * into. Modes are read back with ModeOf, so the checks rest on what is on disk.
 */
#include "core/document/html_report_buffer.h"
#include "reporting/html/report_view_file.h"
#include "tests/support/qt_print.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a symbolic link is reported as itself and not as its target. The mask drops the
// file type bits and leaves values such as 0700; a path that cannot be read gives 0, which no test
// here expects.
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

using testsupport::ScopedEnv;

// Built from the effective user id, so user 1000 gets "hourloom-1000". It has to match the name
// the tested code builds, or the tests that plant a folder or link in that place would plant it
// beside the real one.
QString PrivateFolderName()
{
    return QStringLiteral("hourloom-") + QString::number(::geteuid());
}

TEST(ReportViewFile, LivesInAPrivateFolderBelowTemp)
{
    const QString temp = testenv::scratchDir("temp");
    const ScopedEnv env("TEMP", temp);
    QString path;
    ASSERT_TRUE(GetReportViewFilePath(path));
    const QString folder = QDir(temp).filePath(PrivateFolderName());
    EXPECT_EQ(path, folder + QStringLiteral("/hourloom.tmp.html.rpt.view.htm"));
    EXPECT_EQ(ModeOf(folder), 0700u);

    CHTMLReportBuffer buffer;
    buffer.SetHtml(QStringLiteral("<html></html>"));
    QString error;
    ASSERT_TRUE(buffer.SaveToFile(path, error)) << error.toStdString();
    ASSERT_TRUE(buffer.SaveToFile(path, error)) << error.toStdString(); // replaced without asking
    EXPECT_TRUE(QFileInfo(path).isFile());
}

TEST(ReportViewFile, WithoutTempUsesTheSystemTemporaryFolder)
{
    const QString tmp = testenv::scratchDir("tmpdir");
    const ScopedEnv noTemp("TEMP", std::nullopt);
    const ScopedEnv tmpdir("TMPDIR", tmp);
    QString path;
    ASSERT_TRUE(GetReportViewFilePath(path));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(QDir::tempPath()).filePath(PrivateFolderName()));
    // Confirms that QDir::tempPath() took the scratch folder from TMPDIR, with links resolved;
    // otherwise the check above could pass against the machine's own temporary folder.
    EXPECT_EQ(QDir::tempPath(), QDir(tmp).canonicalPath());
}

TEST(ReportViewFile, AnExistingFolderIsMadePrivate)
{
    const QString temp = testenv::scratchDir("lax");
    const QString folder = QDir(temp).filePath(PrivateFolderName());
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
    // The mode given to mkdir is narrowed by the umask, that given to chmod is not, so this makes
    // sure the folder really starts at 0777.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    EXPECT_EQ(PrepareReportViewFolder(temp), folder);
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(ReportViewFile, AFolderThatIsALinkOrMissingItsParentIsRefused)
{
    const QString temp = testenv::scratchDir("linked");
    const QString elsewhere = testenv::scratchDir("elsewhere");
    // A known mode other than 0700, so that tightening the link's target by mistake would show
    // below.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(elsewhere, QDir(temp).filePath(PrivateFolderName())));
    EXPECT_TRUE(PrepareReportViewFolder(temp).isEmpty());
    EXPECT_EQ(ModeOf(elsewhere), 0755u); // the link's target is left alone
    EXPECT_TRUE(PrepareReportViewFolder(QDir(temp).filePath("missing")).isEmpty());
    EXPECT_TRUE(PrepareReportViewFolder(QString()).isEmpty());

    const ScopedEnv env("TEMP", temp);
    // Starts non-empty to prove that a failed call clears the path.
    QString path = QStringLiteral("stale");
    EXPECT_FALSE(GetReportViewFilePath(path));
    EXPECT_TRUE(path.isEmpty());
}

TEST(ReportViewFile, AFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    const QString temp = testenv::scratchDir("foreign");
    const QString folder = QDir(temp).filePath(PrivateFolderName());
    // The mode is already 0700, which leaves the foreign owner as the only ground for refusing the
    // folder.
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    EXPECT_TRUE(PrepareReportViewFolder(temp).isEmpty());
}

TEST(ReportViewFile, IsWrittenForTheUserAloneWhateverTheUmaskAndAnEarlierFile)
{
    const QString temp = testenv::scratchDir("private-file");
    const ScopedEnv env("TEMP", temp);
    QString path;
    ASSERT_TRUE(GetReportViewFilePath(path));
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("<html>earlier</html>");
    }
    // With the old file at 0644 and the umask at 0, neither can account for the 0600 expected
    // below; the writing itself has to set it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    // The local variable hides the function of the same name, hence the leading colons when it is
    // restored. That happens before the first assertion that could leave the test, so later tests
    // don't run with a umask of 0.
    const mode_t umask = ::umask(0);
    CHTMLReportBuffer buffer;
    buffer.SetHtml(QStringLiteral("<html>report</html>"));
    QString written;
    QString error;
    const bool ok = WriteReportViewFile(buffer, written, error);
    ::umask(umask);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(written, path);
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(testenv::fileBytes(path), QByteArray("<html>report</html>"));

    // A link in the file's place is refused, and its target left alone.
    const QString target = QDir(temp).filePath("target.htm");
    // The target is never created, so the link dangles. A write that followed it would bring the
    // target into being, which the last check would catch.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_FALSE(WriteReportViewFile(buffer, written, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(ReportViewFile, RemovingTakesTheFileItsLeftoversAndAnEmptyFolder)
{
    const QString temp = testenv::scratchDir("removal");
    const ScopedEnv env("TEMP", temp);
    EXPECT_TRUE(RemoveReportViewFile()) << "nothing to remove";
    QString path;
    ASSERT_TRUE(GetReportViewFilePath(path));
    const QString folder = QFileInfo(path).absolutePath();
    const auto make = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    ASSERT_TRUE(make(path));
    // A leftover is recognised by the view file's name followed by a dot and a suffix.
    ASSERT_TRUE(make(path + ".Xy12Zw"));
    EXPECT_TRUE(RemoveReportViewFile());
    EXPECT_FALSE(QFileInfo::exists(folder));

    // Something else in the folder keeps it; a link named like the file is not followed.
    const QString other = QDir(temp).filePath("other.htm");
    ASSERT_TRUE(make(other));
    // The removal above took the folder too, so the path is asked for again to have it recreated
    // before a file is made in it.
    ASSERT_TRUE(GetReportViewFilePath(path));
    ASSERT_TRUE(make(path));
    ASSERT_TRUE(QFile::link(other, path + ".link"));
    // Still succeeds although the link stays behind and keeps the folder from being removed.
    EXPECT_TRUE(RemoveReportViewFile());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(path + ".link").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(other));
}

} // namespace
