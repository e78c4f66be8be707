/*
 * Checks which folder a file dialog starts in and how a path is shown to the user. Each purpose
 * remembers the folder of its last file; without a usable one the caller's own folder is taken,
 * and then the documents folder. Saving follows the same path but turns away from the program's
 * folders. The documents folder is global state, so the test that changes it sets it back at the
 * end.
 */
#include "core/widgets/file_folders.h"

#include "platform/program_folder.h"
#include "tests/support/memory_profile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(FileFolders, EachPurposeStartsInTheDocumentsOrItsOwnPlaceAndKeepsItsLastFolder)
{
    // Comes before the first call: the first checks hold only while no folder has been remembered.
    MemoryProfile profile;
    QTemporaryDir chosen;
    QTemporaryDir shipped;
    ASSERT_TRUE(chosen.isValid() && shipped.isValid());

    EXPECT_EQ(OpenStartFolder(file_purpose::kCharts), DocumentsFolder());
    EXPECT_EQ(OpenStartFolder(file_purpose::kLayouts, shipped.path()), shipped.path());
    // A folder offered by the caller counts only if it exists.
    EXPECT_EQ(OpenStartFolder(file_purpose::kLayouts, shipped.filePath("gone")), DocumentsFolder());

    // Takes the path of a file but keeps its folder; the file itself need not exist.
    RememberFileFolder(file_purpose::kCharts, chosen.filePath("hours.png"));
    EXPECT_EQ(OpenStartFolder(file_purpose::kCharts), chosen.path());
    EXPECT_EQ(SaveStartFolder(file_purpose::kCharts), chosen.path());
    EXPECT_EQ(OpenStartFolder(file_purpose::kReports), DocumentsFolder())
        << "another purpose keeps its own folder";
    EXPECT_EQ(OpenStartFolder(file_purpose::kLayouts, shipped.path()), shipped.path());

    // A folder that is gone is not offered again.
    RememberFileFolder(file_purpose::kReports, shipped.filePath("sub/report.htm"));
    EXPECT_EQ(OpenStartFolder(file_purpose::kReports), DocumentsFolder());
}

TEST(FileFolders, NothingIsSavedIntoTheProgramsFolders)
{
    MemoryProfile profile;
    QString program;
    GetProgramFolder(program);
    ASSERT_TRUE(QDir(program).exists());
    EXPECT_TRUE(IsInProgramFolder(program));
    EXPECT_TRUE(IsInProgramFolder(ProgramLayoutsFolder()));
    // A name that merely begins like the program folder is outside it, so a comparison of leading
    // characters would not be enough.
    EXPECT_FALSE(IsInProgramFolder(program + QStringLiteral("-other")));
    EXPECT_FALSE(IsInProgramFolder(DocumentsFolder()));

    RememberFileFolder(file_purpose::kLayouts, QDir(program).filePath("timesheet.hlt"));
    EXPECT_EQ(OpenStartFolder(file_purpose::kLayouts), program) << "opening there is fine";
    // The remembered folder is still valid for opening, but saving there is refused, as is a
    // program folder passed in by the caller on the next line.
    EXPECT_EQ(SaveStartFolder(file_purpose::kLayouts), DocumentsFolder());
    EXPECT_EQ(SaveStartFolder(file_purpose::kCharts, ProgramLayoutsFolder()), DocumentsFolder());
}

TEST(FileFolders, AFileInADocumentsFolderWithANameOfItsOwnIsShownByThatName)
{
    const QString host = QStringLiteral("/tmp/device/fs/My Documents");
    const struct {
        QString shownAs;
        QString path;
        QString shown;
    } cases[] = {
        {u"\\My Documents"_s, host + u"/hours.csv"_s, u"\\My Documents\\hours.csv"_s},
        {u"\\My Documents"_s, host + u"/Work/backup.hlm"_s, u"\\My Documents\\Work\\backup.hlm"_s},
        {u"\\My Documents"_s, host, u"\\My Documents"_s},
        // A name that only begins like the folder lies outside it.
        {u"\\My Documents"_s, host + u" 2/hours.csv"_s, host + u" 2/hours.csv"_s},
        {u"\\My Documents"_s, u"/home/user/hours.csv"_s, u"/home/user/hours.csv"_s},
        // A folder shown by its own path leaves every path as it is.
        {QString(), host + u"/hours.csv"_s, host + u"/hours.csv"_s},
    };
    for (const auto& c : cases) {
        // While a shown name is set, the leading host folder is replaced by it and the slashes
        // after it become backslashes. Paths outside the folder keep their slashes too.
        SetDocumentsFolder(host, c.shownAs);
        EXPECT_EQ(ShownFilePath(c.path), c.shown) << c.path.toStdString();
    }
    // Clears the name and folder set by the loop, which would otherwise stay in force for later
    // tests.
    SetDocumentsFolder({});
    EXPECT_EQ(ShownFilePath(host + u"/hours.csv"_s), host + u"/hours.csv"_s)
        << "the user's own documents folder is shown by its path";
}
