// The handheld program's reports: the plain Report Options sheet, report mode in its window, and
// its HTML view with Make Fit and Save, on a device with and without the HTML viewer.

#include "core/document/document.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/device_file_dialog.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box.h"
#include "core/widgets/message_box_rules.h"
#include "core/widgets/property_sheet.h"
#include "core/widgets/template_dialog.h"
#include "handheld/handheld_app.h"
#include "platform/control_id.h"
#include "platform/resource_library.h"
#include "reporting/html/html_save_prompt.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/splitter_window.h"
#include "shell/frame/wrap_fixed_toolbar.h"
#include "shell/panes/html_content_view.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/test_environment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// Answers every save prompt with one path.
class FixedSavePrompt final : public SaveFilePrompt {
public:
    std::optional<QString> AskSaveFileName(QWidget*, const QString& filter,
                                           const QString& defaultExtension, const QString&) override
    {
        filters << filter + QStringLiteral(" / ") + defaultExtension;
        return answer;
    }
    std::optional<QString> answer;
    QStringList filters;
};

/// Takes the messages while it lives, answering each with OK. (The suite links the handheld's
/// build, not the desktop's test stand-ins.)
class MessageLog final : public MessageService {
public:
    MessageAnswer Show(const MessageRequest& request) override
    {
        m_requests << request;
        return {IDOK, false};
    }
    const QList<MessageRequest>& Requests() const { return m_requests; }

private:
    QList<MessageRequest> m_requests;
    testsupport::ScopedSlot<&SetMessageService> m_installed{this};
};

class HandheldReport : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_library.Load(QStringLiteral(HOURLOOM_HOST_PROGRAMS "/handheld")))
            << m_library.ErrorString().toStdString();
        m_resources = std::make_unique<Resources>(m_library.Module());
    }

    void TearDown() override
    {
        m_app.reset();
        m_resources.reset();
    }

    /// The program's window over the device's database, with three time records of two
    /// clients the first time.
    void Start()
    {
        m_app = handheldtest::OpenWindowOnDevice(m_device);
        ASSERT_NE(m_app, nullptr);
        if (!m_recordsAdded) {
            for (const char* client : {"Acme Consulting Group", "Beta", "Acme Consulting Group"})
                handheldtest::AddTimeRecord(*m_app, QString::fromLatin1(client),
                                            QStringLiteral("A rather long project name"));
            m_recordsAdded = true;
        }
        Frame().show();
        Frame().RefreshAll();
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_QUICKNAV_ALL));
    }

    /// Ends the program as the user does, keeping its state on the device.
    void Stop()
    {
        Frame().close();
        m_app.reset();
    }

    /// A new record list through the Reports menu, the sheet finished as it opens.
    void RunNewRecordList()
    {
        // The report commands work on the record list, as the user's last choice.
        Frame().Splitter()->SetActivePane(1);
        const testsupport::NextModalDialog next([this](QDialog* dialog) {
            auto* sheet = dynamic_cast<PropertySheet*>(dialog);
            ASSERT_NE(sheet, nullptr);
            m_sheetCaption = sheet->windowTitle();
            m_sheetPages.clear();
            for (int i = 0; i < sheet->PageCount(); ++i)
                m_sheetPages << sheet->PageTitle(i);
            m_sheetHasOk = sheet->OkButton() != nullptr;
            m_sheetHasHeader = sheet->HeaderArea() != nullptr;
            sheet->PressOk();
        });
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_REPORT_LIST_NEW));
        ASSERT_TRUE(next.Acted());
    }

    CMainFrame& Frame() const { return *m_app->Frame(); }
    CHTMLContentView& View() const
    {
        return *dynamic_cast<CHTMLContentView*>(
            Frame().Splitter()->GetView(1, CMainFrame::HtmlView));
    }
    bool MakeFitChecked() const
    {
        Frame().UpdateCommandStates();
        return Frame().CommandAction(ids::ID_MAKE_FIT)->isChecked();
    }
    std::optional<RegistryValue> StoredMakeFit() const
    {
        return m_device.Hive(DeviceHive::CurrentUser)
            .ReadValue(RegistryPath::Parse(
                           QStringLiteral("Software\\Quillbrook\\HourloomKQ\\HTMLContentView")),
                       QStringLiteral("MakeFit"));
    }
    void RemoveHtmlViewer() const
    {
        ASSERT_TRUE(
            QFile::remove(m_device.FileSystemRoot() + QStringLiteral("/Windows/htmlview.dll")));
    }

    using Resources = testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule>;
    testsupport::ScopedSlot<&SetBuildVariant, &GetBuildVariant> m_variant{BuildVariant::Handheld};
    ResourceLibrary m_library;
    std::unique_ptr<Resources> m_resources;
    Device m_device = handheldtest::MakeInstalledDevice(QStringLiteral("report"));
    std::unique_ptr<HandheldApp> m_app;
    bool m_recordsAdded = false;
    QString m_sheetCaption;
    QStringList m_sheetPages;
    bool m_sheetHasOk = false;
    bool m_sheetHasHeader = true;
};

TEST_F(HandheldReport, ANewListUsesThePlainSheetAndReportModeHidesTreeAndBarsUntilClosed)
{
    Start();
    // Make Fit is offered only in the report view.
    EXPECT_FALSE(Frame().IsCommandEnabled(ids::ID_MAKE_FIT));
    EXPECT_FALSE(Frame().IsCommandEnabled(ids::ID_REPORT_CLOSE));

    RunNewRecordList();
    EXPECT_EQ(m_sheetCaption, QStringLiteral("Report Options"));
    EXPECT_EQ(m_sheetPages, (QStringList{QStringLiteral("Data"), QStringLiteral("Sort"),
                                         QStringLiteral("Text"), QStringLiteral("Save/Restore")}));
    EXPECT_TRUE(m_sheetHasOk) << "a tabbed sheet, no wizard";
    EXPECT_FALSE(m_sheetHasHeader);

    EXPECT_TRUE(Frame().IsReportViewActive());
    EXPECT_TRUE(Frame().Splitter()->IsPaneHidden(0));
    EXPECT_FALSE(Frame().MainToolBar()->isVisible());
    EXPECT_FALSE(Frame().QuickNavToolBar()->isVisible());
    EXPECT_FALSE(Frame().AppStatusBar()->isVisible());
    EXPECT_TRUE(Frame().ReportToolBar()->isVisible());
    const QString shown = View().toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Acme Consulting Group"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Beta")));
    EXPECT_TRUE(Frame().IsCommandEnabled(ids::ID_MAKE_FIT));

    // The sheet's last run is kept in the device's registry with the handheld's numbers.
    EXPECT_TRUE(m_device.Hive(DeviceHive::CurrentUser)
                    .ReadValue(RegistryPath::Parse(QStringLiteral(
                                   "Software\\Quillbrook\\HourloomKQ\\RuntimeCfg821\\"
                                   "RecReportsTime\\... last")),
                               QStringLiteral("ReportType"))
                    .has_value());

    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_REPORT_CLOSE));
    EXPECT_FALSE(Frame().IsReportViewActive());
    Frame().Splitter()->SetActivePane(1);
    EXPECT_FALSE(Frame().Splitter()->IsPaneHidden(0));
    EXPECT_TRUE(Frame().MainToolBar()->isVisible());
    EXPECT_TRUE(Frame().QuickNavToolBar()->isVisible());
    EXPECT_TRUE(Frame().AppStatusBar()->isVisible());
    EXPECT_FALSE(Frame().ReportToolBar()->isVisible());
    EXPECT_FALSE(Frame().IsCommandEnabled(ids::ID_MAKE_FIT));
}

TEST_F(HandheldReport, MakeFitWrapsThePageToTheViewAndIsKeptOnTheDeviceAcrossARestart)
{
    Start();
    RunNewRecordList();
    QApplication::processEvents();
    // Off by default: the list keeps its own width and scrolls sideways.
    EXPECT_FALSE(MakeFitChecked());
    EXPECT_FALSE(View().IsMakeFit());
    EXPECT_GT(View().horizontalScrollBar()->maximum(), 0);

    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MAKE_FIT));
    QApplication::processEvents();
    EXPECT_TRUE(MakeFitChecked());
    EXPECT_EQ(View().horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(StoredMakeFit(), RegistryValue(quint32{1}));

    Stop();
    Start();
    EXPECT_TRUE(View().IsMakeFit()) << "read from the device's settings";
    RunNewRecordList();
    EXPECT_TRUE(MakeFitChecked());
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_MAKE_FIT));
    EXPECT_EQ(StoredMakeFit(), RegistryValue(quint32{0}));

    Stop();
    Start();
    RunNewRecordList();
    QApplication::processEvents();
    EXPECT_FALSE(MakeFitChecked());
    EXPECT_GT(View().horizontalScrollBar()->maximum(), 0) << "shown unfitted after the restart";
}

TEST_F(HandheldReport, SaveWritesTheReportAsUtf16AndSaysWhenItCannot)
{
    Start();
    RunNewRecordList();
    const QString html = m_app->Document()->GetReportBuffer().Html();
    ASSERT_FALSE(html.isEmpty());
    const QString shown = View().toPlainText();

    FixedSavePrompt prompt;
    testsupport::ScopedSlot<&SetSaveFilePrompt> installed(&prompt);
    // The device's documents folder, where its save dialog offers to save.
    const QDir folder(DocumentsFolder());
    ASSERT_TRUE(folder.absolutePath().startsWith(m_device.FileSystemRoot()));
    prompt.answer = folder.filePath(QStringLiteral("hours.htm"));
    MessageLog messages;
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_REPORT_SAVE));
    EXPECT_EQ(prompt.filters, (QStringList{QStringLiteral("HTML Documents (*.htm) / htm")}));
    // The byte-order mark, then the page low byte first: a browser reads it as UTF-16 although
    // the page's meta tag names iso-8859-1.
    const QByteArray bytes = testenv::fileBytes(*prompt.answer);
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(bytes.size(), 2 + 2 * html.size());
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                 bytes.size() / 2 - 1),
              html);
    EXPECT_TRUE(messages.Requests().isEmpty());

    // The view reads the file, and one written without the mark, as the page it showed.
    const QString unmarked = folder.filePath(QStringLiteral("unmarked.htm"));
    ASSERT_TRUE(testenv::writeFile(unmarked, bytes.mid(2)));
    for (const QString& path : {*prompt.answer, unmarked}) {
        View().clear();
        View().setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
        EXPECT_EQ(View().toPlainText(), shown) << path.toStdString();
    }

    // A folder that is not there: the user is told, with the file's path.
    prompt.answer = folder.filePath(QStringLiteral("missing/hours.htm"));
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_REPORT_SAVE));
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_TRUE(messages.Requests()[0].text.startsWith(
        QStringLiteral("The report could not be saved to \"%1\"").arg(*prompt.answer)))
        << messages.Requests()[0].text.toStdString();
    EXPECT_EQ(messages.Requests()[0].type & 0xF0, MB_ICONEXCLAMATION);
    EXPECT_FALSE(QFile::exists(*prompt.answer));

    // A path outside the device's folders is refused before anything is written: beside the
    // documents folder, two levels down, or climbing out of it.
    const QString outside = testenv::scratchDir(QStringLiteral("handheld-save"));
    for (const QString& path : {QDir(outside).filePath(QStringLiteral("hours.htm")),
                                folder.filePath(QStringLiteral("Work/Deep/hours.htm")),
                                folder.filePath(QStringLiteral("../hours.htm"))}) {
        SCOPED_TRACE(path.toStdString());
        const qsizetype said = messages.Requests().size();
        prompt.answer = path;
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_REPORT_SAVE));
        ASSERT_EQ(messages.Requests().size(), said + 1);
        EXPECT_TRUE(messages.Requests().last().text.contains(
            QStringLiteral("only in \\My Documents and the folders directly inside it")))
            << messages.Requests().last().text.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }

    // Cancelling the prompt writes nothing and says nothing.
    const qsizetype said = messages.Requests().size();
    prompt.answer.reset();
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_REPORT_SAVE));
    EXPECT_EQ(messages.Requests().size(), said);
}

TEST_F(HandheldReport, SaveAsksThroughTheDevicesOwnDialog)
{
    Start();
    RunNewRecordList();
    QDir(DocumentsFolder()).mkdir(QStringLiteral("Work"));
    {
        const testsupport::NextModalDialog save([](QDialog* dialog) {
            auto* shown = dynamic_cast<TemplateDialog*>(dialog);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->TemplateId(), device_files::kSaveDialogId);
            auto* folders = FindCtl<QComboBox>(dialog, device_files::kFolderId);
            ASSERT_NE(folders, nullptr);
            // Only the documents folder and the folders directly inside it are offered.
            QStringList offered;
            for (int i = 0; i < folders->count(); ++i)
                offered << folders->itemText(i);
            EXPECT_EQ(offered, (QStringList{QStringLiteral("None"), QStringLiteral("Work")}));
            folders->setCurrentIndex(1);
            FindCtl<QLineEdit>(dialog, device_files::kNameId)->setText(QStringLiteral("week"));
            dialog->findChild<QAbstractButton*>(QStringLiteral("ok"))->click();
        });
        ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_REPORT_SAVE));
    }
    const QString saved = QDir(DocumentsFolder()).filePath(QStringLiteral("Work/week.htm"));
    // The byte-order mark, then two bytes a character.
    EXPECT_EQ(testenv::fileBytes(saved).size(),
              2 + 2 * m_app->Document()->GetReportBuffer().Html().size());
}

TEST_F(HandheldReport, WithoutTheDevicesHtmlViewerEachReportSaysTheComponentIsMissing)
{
    RemoveHtmlViewer();
    Start();
    EXPECT_FALSE(View().IsViewerReady());
    MessageLog messages;
    RunNewRecordList();
    ASSERT_TRUE(Frame().ExecuteCommand(ids::ID_REPORT_CLOSE));
    RunNewRecordList();
    ASSERT_EQ(messages.Requests().size(), 2);
    for (const MessageRequest& request : messages.Requests()) {
        EXPECT_EQ(request.text, GetResString(ids::IDS_YOUR_WINDOWS_CE_DEVICE_DOES));
        EXPECT_EQ(request.caption, QStringLiteral("System Component Missing"));
        EXPECT_EQ(request.type & 0xF0, MB_ICONEXCLAMATION);
    }
    EXPECT_TRUE(View().toPlainText().isEmpty());
}

} // namespace
