#pragma once

// Starting and closing the desktop program in a test, as a new user each time: own settings,
// components and database.

#include "core/document/document.h"
#include "core/document/record_timers.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "exchange/sync/device_sync_setup.h"
#include "platform/registry_profile.h"
#include "resources/string_ids.h"
#include "shell/app/application.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/splitter_window.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/source_services_doubles.h"
#include "tests/support/test_environment.h"

#include <QDialog>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

/// A database path that cannot be created: its folder would lie below a plain file.
inline QString UncreatablePath()
{
    const QString file = QDir(testenv::scratchDir("blocked")).filePath("plain-file");
    QFile blocker(file);
    blocker.open(QIODevice::WriteOnly);
    return file + QStringLiteral("/folder/db.mdb");
}

/// Each test is a new user: its own settings, components and database.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int run = 0;
        const QDir home(testenv::scratchDir(QStringLiteral("user-%1").arg(++run)));
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            m_saved.append({variable, qgetenv(variable)});
            const QString folder = home.filePath(QString::fromLatin1(variable));
            QDir().mkpath(folder);
            qputenv(variable, QFile::encodeName(folder));
        }
    }

    void TearDown() override
    {
        for (const auto& [variable, value] : m_saved)
            qputenv(variable, value);
    }

    /// Starts an application as the program does; null when start-up ended it. `prepare`
    /// sees the application before its start-up road.
    std::unique_ptr<CHourloomApp> Start(const std::function<void(CHourloomApp&)>& prepare = {})
    {
        auto app = std::make_unique<CHourloomApp>();
        if (!app->InitApplication())
            return nullptr;
        app->GetDataSrcMgr().SetMessageSink(&m_sink);
        if (prepare)
            prepare(*app);
        if (!app->InitInstance())
            return nullptr;
        return app;
    }

    /// Closes the main window as the user does and ends the application.
    static void Close(std::unique_ptr<CHourloomApp>& app)
    {
        app->GetMainFrame()->close();
        app.reset();
    }

    static void StoreDataSource(const QString& path)
    {
        RegistryProfile profile(RegistryStore(RegistryStore::DefaultUserFile()),
                                QStringLiteral("Quillbrook\\HourloomKQ"));
        profile.WriteProfileString(
            QStringLiteral("DataSources"), GetResString(ids::IDS_MASTERDBLOCATOR),
            QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data source = %1;").arg(path));
        profile.WriteProfileString(QStringLiteral("DataSources"),
                                   GetResString(ids::IDS_MASTERDBTYPE),
                                   GetResString(ids::IDS_MICROSOFT_ACCESS_2000_JET_4));
    }

    RecordingMessageService m_messages;
    dbtest::RecordingSink m_sink;
    QList<std::pair<const char*, QByteArray>> m_saved;
    /// A new user's first start offers the handheld set-up wizard: the user cancels it.
    int m_syncWizardRuns = 0;
    testsupport::ScopedSlot<&SetSyncSetupWizard> m_syncWizard{[this](QWidget*) {
        ++m_syncWizardRuns;
        return false;
    }};
};

/// A started program with its main window; closed after each test.
class MainFrameTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        m_app = Start();
        ASSERT_NE(m_app, nullptr);
        m_frame = m_app->GetMainFrame();
    }

    void TearDown() override
    {
        GetGlobalTimerManager().clear();
        if (m_app)
            Close(m_app);
        StartupTest::TearDown();
    }

    /// Time records in the record list, the list shown in pane 1 and active.
    void ShowTimeRecordList()
    {
        g_nRecordKind = kRecordKindTime;
        m_frame->Splitter()->ShowView(1, CMainFrame::RecordListView);
        m_frame->Splitter()->SetActivePane(1);
    }

    /// Adds records without notices and shows them all through a refresh; their identifiers.
    QStringList AddAndRefresh(const std::vector<CTRecord>& records)
    {
        QStringList ids;
        for (const CTRecord& record : records) {
            EXPECT_EQ(m_frame->GetActiveDocument()->AddRecord(record, 0, 0, 0), 1);
            ids << record.GetId();
        }
        m_frame->RefreshAll();
        return ids;
    }

    std::unique_ptr<CHourloomApp> m_app;
    CMainFrame* m_frame = nullptr;
};

/// The started program showing the expense records, as after a start in expense mode.
class ExpenseMainFrameTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        g_nRecordKind = kRecordKindExpense;
        m_frame->RefreshAll();
    }
    void TearDown() override
    {
        MainFrameTest::TearDown();
        g_nRecordKind = kRecordKindTime;
    }
};
