/*
 * Checks the program folder lookup against the path Qt reports for the running executable.
 */
#include "platform/program_folder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(GetProgramFolder, IsTheRunningProgramsFolderWithoutATrailingSeparator)
{
    // Filled beforehand to show that old text is replaced.
    QString folder = QStringLiteral("stale");
    GetProgramFolder(folder);
    EXPECT_EQ(folder, QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    EXPECT_FALSE(folder.endsWith(QLatin1Char('/')));
}

} // namespace
