#include "core/widgets/file_folders.h"

#include "platform/program_folder.h"
#include "tests/support/memory_profile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileFolders, EachPurposeStartsInTheDocumentsOrItsOwnPlaceAndKeepsItsLastFolder)
{
    MemoryProfile profile;
    QTemporaryDir chosen;
    QTemporaryDir shipped;
    ASSERT_TRUE(chosen.isValid() && shipped.isValid());

    EXPECT_EQ(OpenStartFolder(file_purpose::kCharts), DocumentsFolder());
    EXPECT_EQ(OpenStartFolder(file_purpose::kLayouts, shipped.path()), shipped.path());
    EXPECT_EQ(OpenStartFolder(file_purpose::kLayouts, shipped.filePath("gone")), DocumentsFolder());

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
    EXPECT_FALSE(IsInProgramFolder(program + QStringLiteral("-other")));
    EXPECT_FALSE(IsInProgramFolder(DocumentsFolder()));

    RememberFileFolder(file_purpose::kLayouts, QDir(program).filePath("timesheet.hlt"));
    EXPECT_EQ(OpenStartFolder(file_purpose::kLayouts), program) << "opening there is fine";
    EXPECT_EQ(SaveStartFolder(file_purpose::kLayouts), DocumentsFolder());
    EXPECT_EQ(SaveStartFolder(file_purpose::kCharts, ProgramLayoutsFolder()), DocumentsFolder());
}
