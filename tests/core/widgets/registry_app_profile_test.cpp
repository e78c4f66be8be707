#include "core/widgets/app_window.h"
#include "core/widgets/progress_window.h"
#include "core/widgets/registry_app_profile.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(RegistryAppProfile, ProgressWindowPositionLandsInTheRegistryFile)
{
    const QString file = QDir(testenv::scratchDir("profile")).filePath("user.ini");
    const QString key = QStringLiteral("Quillbrook\\HourloomKQ");
    RegistryAppProfile profile(RegistryProfile(RegistryStore(file), key));
    {
        const testsupport::ScopedSlot<&SetAppProfile> installed(&profile);
        QWidget main;
        main.setGeometry(100, 100, 600, 400);
        main.show();
        const testsupport::ScopedSlot<&SetMainWnd, &GetMainWnd> mainWindow(&main);
        CProgressWnd progress(nullptr, QStringLiteral("Saving"));
        progress.Window()->move(70, 50);
    }

    // A second reader of the same file, as the next run of the program would be.
    const RegistryProfile reread(RegistryStore(file), key);
    EXPECT_EQ(reread.GetProfileInt("ProgressSettings", "X", -1), 70);
    EXPECT_EQ(reread.GetProfileInt("ProgressSettings", "Y", -1), 50);
}

} // namespace
