/*
 * Checks the help, terminology, list font, keyboard and no-effect commands, mostly by running them
 * through the main frame. Small recorders replace or watch the surroundings: RecordingViewer takes
 * the place of the desktop's viewer, RecordingMessageService collects message boxes, and
 * ViewNotices counts refreshes of the list view. They have to exist before the command runs,
 * because they see only what happens during their lifetime. Commands that open a dialog also need
 * their dialog callback prepared beforehand.
 */
#include "shell/commands/tool_commands.h"

#include "core/config/app_config.h"
#include "core/widgets/message_box_rules.h"
#include "platform/control_id.h"
#include "platform/program_folder.h"
#include "resources/command_ids.h"
#include "shell/commands/help_commands.h"
#include "tests/shell/menu_search.h"
#include "tests/shell/startup_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace tool_commands_test {

/// Stands in for the desktop's viewer while it lives and records the pages it was given.
class RecordingViewer {
public:
    explicit RecordingViewer(bool starts = true)
        : m_previous(SetHelpViewer([this, starts](const QUrl& url) {
            opened << url;
            return starts;
        }))
    {
    }
    ~RecordingViewer() { SetHelpViewer(std::move(m_previous)); }
    // The installed callback points at this object and the destructor restores the previous
    // viewer, so a copy would restore it a second time.
    RecordingViewer(const RecordingViewer&) = delete;
    RecordingViewer& operator=(const RecordingViewer&) = delete;

    QList<QUrl> opened;

private:
    HelpViewer m_previous;
};

TEST(HelpFile, AMissingManualNamesItsFullPath)
{
    RecordingMessageService messages;
    RecordingViewer viewer;
    // The page is never created below the scratch folder, so the path is well formed but leads to
    // no file.
    const QString path = QDir(testenv::scratchDir("no-manual")).filePath("manual/index.html");
    EXPECT_FALSE(OpenHelpFile(nullptr, path));
    // A missing file is noticed before the viewer is asked, so the viewer must have received
    // nothing.
    EXPECT_TRUE(viewer.opened.isEmpty());
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].text,
              "Sorry, Hourloom help file [" + path + "] does not seem to be installed.");
    EXPECT_EQ(messages.Requests()[0].caption, "Help");
    EXPECT_EQ(messages.Requests()[0].type, MB_OK | MB_ICONINFORMATION);
}

TEST(HelpFile, AManualThatIsThereButCannotBeShownSaysTheBrowserIsMissing)
{
    RecordingMessageService messages;
    RecordingViewer viewer(false);
    const QString folder = testenv::scratchDir("manual");
    const QString path = QDir(folder).filePath("index.html");
    // An empty file is enough: the test needs the page to exist, not to have any content.
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    EXPECT_FALSE(OpenHelpFile(nullptr, path));
    // The viewer was asked for the right page and reported failure. That separates this case from
    // a missing manual and leads to the other message.
    EXPECT_EQ(viewer.opened, QList<QUrl>({QUrl::fromLocalFile(path)}));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].text,
              "The Hourloom manual is installed at [" + path +
                  "], but no web browser could be started to show it. Install a web browser, or "
                  "open that file in one.");
    EXPECT_EQ(messages.Requests()[0].caption, "Help");
}

using ToolCommandsTest = MainFrameTest;

TEST_F(ToolCommandsTest, HelpContentsAndIndexOpenTheManualInstalledBesideTheProgram)
{
    QString folder;
    GetProgramFolder(folder);
    ASSERT_EQ(HelpFilePath(), folder + "/manual/index.html");
    // This depends on the build output and not on the test. Without the copied manual, the
    // commands below would take the path of the missing file.
    ASSERT_TRUE(QFile::exists(HelpFilePath())) << "the build copies the manual beside the program";
    RecordingMessageService messages;
    RecordingViewer viewer;
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_HELP_CONTENTS));
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_HELP_INDEX));
    const QUrl page = QUrl::fromLocalFile(HelpFilePath());
    // Both commands open the same page, so the index has no address of its own.
    EXPECT_EQ(viewer.opened, QList<QUrl>({page, page}));
    EXPECT_TRUE(messages.Requests().isEmpty());
}

// Counts the full refreshes that reach the list view in pane (1, 0). Updates with other hints are
// not counted, so a test can tell exactly one HINT_REFRESH_ALL from none.
class ViewNotices {
public:
    explicit ViewNotices(CMainFrame& frame)
    {
        auto* list = qobject_cast<CHourloomView*>(frame.Splitter()->GetView(1, 0));
        // EXPECT is used because the ASSERT macros contain a return statement that a constructor
        // does not allow.
        EXPECT_NE(list, nullptr);
        QObject::connect(list, &CHourloomView::updateReceived, [this](QObject*, int hint) {
            refreshes += hint == HINT_REFRESH_ALL ? 1 : 0;
        });
    }
    int refreshes = 0;
};

TEST_F(ToolCommandsTest, TerminologyClosedWithoutAChangeStillRefreshesTheViews)
{
    ViewNotices notices(*m_frame);
    const testsupport::NextModalDialog cancel(testsupport::Reject);
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_TERMINOLOGY));
    EXPECT_TRUE(cancel.Acted());
    // The refresh is sent even though the dialog was rejected, unlike the list font command, which
    // refreshes only after a font was accepted.
    EXPECT_EQ(notices.refreshes, 1);
}

TEST_F(ToolCommandsTest, AChosenListFontIsStoredAndTheViewsRefresh)
{
    ViewNotices notices(*m_frame);
    {
        // The inner block ends this callback's life before the second one is prepared for the next
        // run of the command.
        const testsupport::NextModalDialog cancel(testsupport::Reject);
        EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_LIST_FONT));
    }
    // The count must still be zero here, so that the 1 expected below belongs to the accepted font
    // alone.
    EXPECT_EQ(notices.refreshes, 0);

    // The font must not be italic at the start, otherwise the check for italic at the end would
    // pass without any change.
    ASSERT_FALSE(GetAppCfg()->m_font.italic());
    QFont chosen = GetAppCfg()->m_font;
    chosen.setItalic(true);
    const testsupport::NextModalDialog pick([&chosen](QDialog* dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(dialog);
        ASSERT_NE(fonts, nullptr);
        fonts->setCurrentFont(chosen);
        dialog->accept();
    });
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_LIST_FONT));
    EXPECT_EQ(notices.refreshes, 1);
    EXPECT_TRUE(GetAppCfg()->m_font.italic());
    EXPECT_TRUE(GetAppCfg()->FontSpec().italic != 0) << "the stored form follows the font";
}

TEST_F(ToolCommandsTest, AKeyAssignedInTheKeyboardDialogWorksAndShowsInTheMenuAtOnce)
{
    const testsupport::NextModalDialog assign([](QDialog* dialog) {
        // The dialog opens on the first command of the main menu: New Record.
        auto* newKey = FindCtl<QLineEdit>(dialog, 1020);
        ASSERT_NE(newKey, nullptr);
        // The field turns the key press itself into text, so F7 is sent as a key event rather than
        // set as a string.
        QTest::keyClick(newKey, Qt::Key_F7);
        EXPECT_EQ(newKey->text(), "F7");
        // This label tells which command holds the typed key. F7 is free, so the assignment takes
        // it from no other command.
        EXPECT_EQ(FindCtl<QLabel>(dialog, 1023)->text(), "[unassigned]");
        // The button is clicked while the field still holds F7. The Escape below comes afterwards,
        // so it cannot become the assigned key.
        FindCtl<QAbstractButton>(dialog, 2)->click();
        // Escape in the new-key field is a key to capture, not the end of the dialog.
        QTest::keyClick(newKey, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        FindCtl<QAbstractButton>(dialog, 1)->click();
    });
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_KEYBOARD_CUSTOMIZE));
    ASSERT_TRUE(assign.Acted());

    // The key event is given straight to the keyboard manager, which shows that the new assignment
    // is in force without a restart and without depending on window focus.
    const QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    EXPECT_EQ(m_frame->KeyboardManager().TranslateAccelerator(f7), ids::ID_NEW_RECORD);
    const auto [item, menu] = FindCommandItem(*m_frame->WindowMenuBar(), ids::ID_NEW_RECORD);
    ASSERT_NE(item, nullptr);
    // The menu text is read again after the dialog, because the shortcut at its end has to change
    // together with the key table.
    EXPECT_TRUE(item->text().endsWith("F7")) << item->text().toStdString();
}

TEST_F(ToolCommandsTest, TheCommandsWithoutEffectAreAcceptedAndChangeNothing)
{
    ViewNotices notices(*m_frame);
    RecordingMessageService messages;
    for (const int command : {ids::ID_NO_EFFECT, ids::ID_NO_EFFECT_40007}) {
        // Accepted means both enabled and handled. The refresh count and the message list then
        // show that nothing else came of it.
        EXPECT_TRUE(m_frame->IsCommandEnabled(command)) << command;
        EXPECT_TRUE(m_frame->ExecuteCommand(command)) << command;
    }
    EXPECT_EQ(notices.refreshes, 0);
    EXPECT_TRUE(messages.Requests().isEmpty());
}

} // namespace tool_commands_test
