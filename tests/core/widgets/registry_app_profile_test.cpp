/*
 * Checks that profile values written by the program reach its settings file, and what is said when
 * the file cannot be saved. Values are read back through a second reader or the file's bytes are
 * compared, so a change held only in memory does not pass for a saved one. Failures are produced
 * by injecting an error code into single steps of a save. Profile, message recorder and main
 * window are installed for the length of a scope, so their order of declaration matters.
 */
#include "core/widgets/app_window.h"
#include "core/widgets/progress_window.h"
#include "core/widgets/registry_app_profile.h"
#include "tests/platform/file_step_faults.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QWidget>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

TEST(RegistryAppProfile, ProgressWindowPositionLandsInTheRegistryFile)
{
    const QString file = QDir(testenv::scratchDir("profile")).filePath("user.ini");
    const QString key = QStringLiteral("Quillbrook\\HourloomKQ");
    RegistryAppProfile profile(RegistryProfile(RegistryStore(file), key));
    {
        // Installed first and therefore removed last: the progress window goes away while the main
        // window and the profile are still in place.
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
    // The default of -1 tells a missing entry from a stored position.
    EXPECT_EQ(reread.GetProfileInt("ProgressSettings", "X", -1), 70);
    EXPECT_EQ(reread.GetProfileInt("ProgressSettings", "Y", -1), 50);
}

/// A settings file with one value in it, and the profile over it.
struct SettingsFile {
    // The three members are initialised in this order, each from the one before it, so they must
    // not be rearranged.
    QString folder = testenv::scratchDir(QStringLiteral("profile-faults"));
    QString path = QDir(folder).filePath(QStringLiteral("HourloomKQ.ini"));
    RegistryAppProfile profile{
        RegistryProfile(RegistryStore(path), QStringLiteral("Quillbrook\\HourloomKQ"))};

    // Puts a first value on disk, so a failed save has earlier content that it could damage.
    SettingsFile() { EXPECT_TRUE(profile.WriteProfileInt("Settings", "Kept", 1)); }
};

TEST(RegistryAppProfile, EveryFailingStepOfASaveIsSaidOnceWithTheFileAndTheReason)
{
    SettingsFile settings;
    const QByteArray before = testenv::fileBytes(settings.path);
    // Compared along with the bytes, so that a failed save is also caught leaving an extra file in
    // the folder.
    const QStringList entries = filefaults::FolderEntries(settings.folder);
    RecordingMessageService messages;
    bool saved = true;
    qsizetype said = 0;
    filefaults::ForEachFailingStep(
        [&] { saved = settings.profile.WriteProfileString("Settings", "New", "value"); },
        [&](const filefaults::InjectedFault& fault) {
            EXPECT_FALSE(saved) << fault.at;
            // Counts one more message for each failing step. It has to be an ASSERT, because
            // back() below needs an entry.
            ASSERT_EQ(messages.Requests().size(), ++said) << fault.at;
            const QString text = messages.Requests().back().text;
            EXPECT_TRUE(text.startsWith(u"Hourloom could not save its settings:")) << fault.at;
            EXPECT_TRUE(
                text.contains(settings.path + QStringLiteral(": ") + qt_error_string(ENOSPC)))
                << text.toStdString();
            EXPECT_EQ(testenv::fileBytes(settings.path), before) << fault.at;
            EXPECT_EQ(filefaults::FolderEntries(settings.folder), entries) << fault.at;
        },
        ENOSPC);
    // The last run is the one without a failing step; it saves the value and adds no message.
    EXPECT_TRUE(saved);
    EXPECT_GE(said, 4) << "made, written, forced to the disk, closed, renamed";
    EXPECT_EQ(messages.Requests().size(), said);
    EXPECT_EQ(settings.profile.GetProfileString("Settings", "New", {}), QStringLiteral("value"));
}

TEST(RegistryAppProfile, ABatchThatTheFileRefusesIsOneSaveAndOneMessage)
{
    SettingsFile settings;
    const QByteArray before = testenv::fileBytes(settings.path);
    RecordingMessageService messages;
    const testsupport::ScopedSlot<&SetAppProfile> installed(&settings.profile);
    // Only the rename fails, so the steps before it go through and the old file must still be
    // intact.
    SetFileStepFault([](FileStep step) { return step == FileStep::Rename ? ENOSPC : 0; });
    bool committed = true;
    {
        AppProfileBatch outer;
        // Writes inside a batch answer true even though the file will refuse them, since it is not
        // written before the commit.
        for (int entry = 0; entry < 20; ++entry)
            EXPECT_TRUE(WriteProfileInt("Layout", QString::number(entry), entry));
        {
            // A save of its own, inside the outer one, as the window's closing makes them.
            AppProfileBatch inner;
            EXPECT_TRUE(WriteProfileString("Layout", "Bars", "one,two"));
            // The inner commit succeeds without touching the file; the refusal shows only in the
            // outer one.
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_TRUE(messages.Requests().isEmpty()) << "nothing is said before the file is written";
        committed = outer.Commit();
    }
    // Taken back before the ASSERT below, which could end the test early and leave the fault set
    // for later tests.
    SetFileStepFault({});
    EXPECT_FALSE(committed);
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests()[0].text.contains(qt_error_string(ENOSPC)));
    EXPECT_EQ(testenv::fileBytes(settings.path), before);
    // The refused entries are not readable afterwards either: entry 3 gives the default, not 3.
    EXPECT_EQ(ProfileInt("Layout", "3", -1), -1);
}

} // namespace
