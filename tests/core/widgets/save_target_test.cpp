/*
 * Checks how a typed file name becomes the path to save to: when an extension is added, and which
 * folder a relative name is taken in.
 */
#include "core/widgets/file_folders.h"
#include "core/widgets/save_target.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace save_target_test {

TEST(SaveTarget, TheExtensionIsAddedOnlyToANameWhoseLastPartHasNoPoint)
{
    // Only the part after the last slash counts: "/home/u.v/report" gets its ".hlm" despite the
    // point in the folder, while ".hidden" already has one. A different extension such as ".txt"
    // is kept, and an empty name stays empty instead of becoming ".csv".
    const struct {
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"report", "csv", "report.csv"},
        {"/home/u/report", "csv", "/home/u/report.csv"},
        {"hourloom.time.export", "csv", "hourloom.time.export"},
        {"/home/u/out.txt", "iif", "/home/u/out.txt"},
        {"/home/u.v/report", "hlm", "/home/u.v/report.hlm"},
        {"/home/u/.hidden", "csv", "/home/u/.hidden"},
        {"report", "", "report"},
        {"", "csv", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveNameWithExtension(QString::fromUtf8(c.name), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

/// The documents folder set for one test, and the user's again after it.
class ScopedDocumentsFolder {
public:
    explicit ScopedDocumentsFolder(const QString& folder) { SetDocumentsFolder(folder); }
    ~ScopedDocumentsFolder() { SetDocumentsFolder({}); }
    // A copy would reset the folder at its own end, while the first object still relies on it.
    ScopedDocumentsFolder(const ScopedDocumentsFolder&) = delete;
    ScopedDocumentsFolder& operator=(const ScopedDocumentsFolder&) = delete;
};

TEST(SaveTarget, ARelativeTypedNameIsTakenInTheDocumentsFolder)
{
    QTemporaryDir dir;
    const ScopedDocumentsFolder documents(dir.path());
    EXPECT_EQ(InDocumentsFolder(QStringLiteral("timer.iif")), dir.filePath("timer.iif"));
    // "Work/.." cancels out in the text of the path; no folder of that name exists here.
    EXPECT_EQ(InDocumentsFolder(QStringLiteral("Work/../timer.iif")), dir.filePath("timer.iif"));
    EXPECT_EQ(InDocumentsFolder(QStringLiteral("/tmp/timer.iif")), "/tmp/timer.iif");
    // An empty name stays empty and does not turn into the folder itself.
    EXPECT_EQ(InDocumentsFolder(QString()), QString());
}

} // namespace save_target_test
