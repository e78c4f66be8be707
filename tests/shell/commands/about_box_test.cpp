/*
 * Checks the texts of the about box: the version, and the memory lines made from a MemoryStatus.
 * Most tests fill in a status by hand, so the figures are known; the last opens the real box and
 * reads its labels.
 */
#include "shell/commands/about_box.h"

#include "platform/control_id.h"
#include "platform/memory_status.h"
#include "tests/support/modal_dialog.h"

#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

namespace about_box_test {

constexpr quint64 kMiB = 1024 * 1024;

QString Line(const MemoryStatus& status, int control)
{
    for (const auto& [id, text] : AboutMemoryLines(status)) {
        if (id == control)
            return text;
    }
    // The missing number goes into the text, so a failed comparison says which line was not there.
    return QStringLiteral("<no line %1>").arg(control);
}

TEST(AboutBox, VersionIsMajorMinorAndBuildWithTheirZeroes)
{
    EXPECT_EQ(GetVersionText(), "8.00.0412");
}

TEST(AboutBox, MemoryLinesInKilobytesWithTheFreeShare)
{
    MemoryStatus status;
    status.memoryLoad = 50;
    status.totalPhys = 512 * kMiB;
    status.availPhys = 256 * kMiB;
    status.totalPageFile = 1024 * kMiB;
    status.availPageFile = 1000 * kMiB;
    status.totalVirtual = 2048 * kMiB;
    // 2047.5 MiB are 2096640 KB, and 99.97 per cent of the total is shown as 99.
    status.availVirtual = 2047 * kMiB + kMiB / 2;
    const QList<std::pair<int, QString>> expected = {
        {1000, "Memory Load: 50%"},
        {1001, "Physical Memory: 524288KB"},
        {1002, "Free Physical Memory: 262144KB (50%)"},
        {1004, "Paging File: 1048576KB"},
        // 97.6 per cent: the share is rounded down.
        {1005, "Free Paging File: 1024000KB (97%)"},
        {1006, "Virtual Memory: 2097152KB"},
        {1003, "Free Virtual Memory: 2096640KB (99%)"},
    };
    // Lists compare in order too, so 1003 has to come last, after 1006.
    EXPECT_EQ(AboutMemoryLines(status), expected);
}

TEST(AboutBox, AZeroTotalDropsTheShare)
{
    // The totals left unset are zero, and a share of zero would be a division by zero; those lines
    // end after the amount.
    MemoryStatus status;
    status.totalPhys = 512 * kMiB;
    status.availPhys = 256 * kMiB;
    EXPECT_EQ(Line(status, 1005), "Free Paging File: 0KB");
    EXPECT_EQ(Line(status, 1003), "Free Virtual Memory: 0KB");
    EXPECT_EQ(Line(status, 1002), "Free Physical Memory: 262144KB (50%)");
}

TEST(AboutBox, LinuxSizedFiguresAreNeitherCutNorOverflowed)
{
    // The whole 128 TiB user address space and 3 TiB of memory: more kilobytes than 32 bits
    // hold, and free x 100 beyond 32 bits.
    MemoryStatus status;
    status.totalPhys = quint64(3) << 40;
    status.availPhys = quint64(3) << 39;
    // Widened before the shift, as an int cannot be shifted by 47. In kilobytes this is 2 to the
    // power of 37, or 137438953472.
    status.totalVirtual = quint64(1) << 47;
    status.availVirtual = quint64(1) << 46;
    EXPECT_EQ(Line(status, 1001), "Physical Memory: 3221225472KB");
    EXPECT_EQ(Line(status, 1002), "Free Physical Memory: 1610612736KB (50%)");
    EXPECT_EQ(Line(status, 1006), "Virtual Memory: 137438953472KB");
    EXPECT_EQ(Line(status, 1003), "Free Virtual Memory: 68719476736KB (50%)");
}

TEST(AboutBox, TheBoxShowsTheVersionAndThisMachinesMemory)
{
    QStringList shown;
    // Set up before the box is opened, because the call below returns only when the box is closed,
    // which the accept here does.
    const testsupport::NextModalDialog about([&shown](QDialog* dialog) {
        for (const int control : {1010, 1000, 1001, 1002, 1004, 1005, 1006, 1003})
            shown << FindCtl<QLabel>(dialog, control)->text();
        dialog->accept();
    });
    EXPECT_EQ(DoMainWndAbout(nullptr), 0);
    ASSERT_TRUE(about.Acted());
    // Fatal, since the list is indexed below in the order the controls were read: the version at
    // 0, 1003 at 7.
    ASSERT_EQ(shown.size(), 8);
    EXPECT_EQ(shown[0], "8.00.0412");
    // Only the beginnings are compared, as the figures depend on the machine.
    EXPECT_TRUE(shown[1].startsWith("Memory Load: ")) << shown[1].toStdString();
    EXPECT_TRUE(shown[2].startsWith("Physical Memory: ")) << shown[2].toStdString();
    EXPECT_TRUE(shown[7].startsWith("Free Virtual Memory: ")) << shown[7].toStdString();
}

} // namespace about_box_test
