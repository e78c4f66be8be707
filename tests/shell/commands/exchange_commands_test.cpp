/*
 * Tests the copy, export and import commands of the main window in a program started with
 * AddExchangeCommands. The fixture puts one full and one empty time record in the list; a test
 * then runs commands by id, while a recording clipboard, a scripted file prompt and a queued
 * dialog answer take the place of the user. Those helpers have to exist before ExecuteCommand,
 * because they are needed while the command runs.
 */
#include "core/document/app_object.h"
#include "core/document/update_hints.h"
#include "core/pulldowns/terminology_map.h"
#include "exchange/csv/record_clipboard.h"
#include "platform/control_id.h"
#include "resources/command_ids.h"
#include "shell/commands/exchange_commands.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/splitter_window.h"
#include "shell/record_list/record_list_view.h"
#include "tests/exchange/csv_test_support.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/qt_print.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace exchange_commands_test {

/// The started program with the exchange commands installed as at start-up, showing two time
/// records in the record list.
class ExchangeCommandsTest : public MainFrameTest {
protected:
    // Calls the SetUp of StartupTest and starts the program itself, so that the exchange commands
    // are added during start-up. The frame is handed over as a function, which looks it up when
    // asked and does not need it to exist when the commands are added.
    void SetUp() override
    {
        StartupTest::SetUp();
        m_app = Start([](CHourloomApp& app) {
            AddExchangeCommands(app.Commands(), [&app] { return app.GetMainFrame(); });
        });
        ASSERT_NE(m_app, nullptr);
        m_frame = m_app->GetMainFrame();
        ShowTimeRecordList();
        // Every record is shown, whatever its day.
        m_frame->ExecuteCommand(ids::ID_QUICKNAV_ALL);
        m_ids = AddAndRefresh({csvtest::FullTimeRecord(), csvtest::EmptyTimeRecord()});
    }

    csvtest::RecordingClipboard m_clipboard;
    QStringList m_ids;
};

TEST_F(ExchangeCommandsTest, RecordCommandsDoNothingWithoutCheckedRows)
{
    for (const int command :
         {ids::ID_EXPORT_RAW_DATA, ids::ID_COPY_RECORDS_CSV, ids::ID_COPY_RECORDS_TEXT}) {
        EXPECT_FALSE(m_frame->ExecuteCommand(command)) << command;
    }
    EXPECT_TRUE(m_clipboard.texts.isEmpty());
    // These two work on whole files and lists and not on checked rows, so they stay enabled.
    EXPECT_TRUE(m_frame->IsCommandEnabled(ids::ID_IMPORT_RAW_DATA));
    EXPECT_TRUE(m_frame->IsCommandEnabled(ids::ID_EXPORT_PULLDOWNS));
}

TEST_F(ExchangeCommandsTest, CheckedRowsAreCopiedAndExported)
{
    ASSERT_TRUE(m_frame->ExecuteCommand(ids::ID_CHECK_ALL));
    UnivDataRefCol checked;
    ASSERT_TRUE(m_frame->GetCheckedRecordGuids(checked));
    ASSERT_EQ(checked.size(), 2);
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_COPY_RECORDS_CSV));
    ASSERT_EQ(m_clipboard.texts.size(), 1);
    // Three line ends for two records, one more line than there are records; the exported file
    // below has the same count.
    EXPECT_EQ(m_clipboard.texts[0].count(QStringLiteral("\r\n")), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("checked.csv"));
    csvtest::ScriptedFilePrompts prompts(path);
    const testsupport::NextModalDialog format(
        [](QDialog* dialog) { FindCtl<QPushButton>(dialog, 1)->click(); });
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_EXPORT_RAW_DATA));
    EXPECT_EQ(csvtest::ReadFile(path).count("\r\n"), 3);
}

TEST_F(ExchangeCommandsTest, ImportedTermsReachTheViewsAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("terms.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\"TIME CLIENT Desktop Term\",\"Customer\",\r\n");
    file.close();
    auto* list = qobject_cast<CHourloomView*>(m_frame->Splitter()->GetView(1, 0));
    ASSERT_NE(list, nullptr);
    int refreshes = 0;
    // Adds 1 for a full refresh and 0 for other hints, so the expected total of 1 means that the
    // view was refreshed once and not repeatedly.
    QObject::connect(list, &CHourloomView::updateReceived,
                     [&refreshes](QObject*, int hint) { refreshes += hint == HINT_REFRESH_ALL; });

    csvtest::ScriptedFilePrompts prompts(path);
    const testsupport::NextModalDialog format(
        [](QDialog* dialog) { FindCtl<QPushButton>(dialog, 1)->click(); });
    EXPECT_TRUE(m_frame->ExecuteCommand(ids::ID_IMPORT_PULLDOWNS));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(GetAppObject()->GetTerminologyMap()->GetTermText(99), QStringLiteral("Customer"));
}

} // namespace exchange_commands_test
