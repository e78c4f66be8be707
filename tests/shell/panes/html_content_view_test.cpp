#include "shell/panes/html_content_view.h"

#include "core/document/document.h"
#include "core/document/html_report_buffer.h"
#include "core/document/update_hints.h"
#include "core/widgets/file_folders.h"
#include "reporting/html/html_save_prompt.h"
#include "resources/command_ids.h"
#include "resources/ids_desktop.h"
#include "shell/frame/splitter_window.h"
#include "shell/panes/html_view_dialogs.h"
#include "tests/shell/startup_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/memory_profile.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/qt_print.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/test_environment.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

#include <sys/stat.h>

namespace htmlcontentview_test {

using namespace ids;

/// A report page as the report writer makes it: a link, and a character outside Latin-1.
const QString kReportPage = QStringLiteral(
    "<html><head><title>Hours</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=iso-8859-1\"></head><body bgcolor=\"#FFFFFF\" text=\"#000000\"><p>Acme</p><p>"
    "<a href=\"elsewhere.htm\">Go there</a></p><p>Total 5 \u20AC</p></body></html>");

/// The bytes of that page in a report file.
const QByteArray kReportFileBytes = QByteArrayLiteral(
    "<html><head><title>Hours</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
    "charset=iso-8859-1\"></head><body bgcolor=\"#FFFFFF\" text=\"#000000\"><p>Acme</p><p>"
    "<a href=\"elsewhere.htm\">Go there</a></p><p>Total 5 &#8364;</p></body></html>");

/// Prints and previews into PDF files, and turns pages to landscape in the page set-up.
class PdfDialogs final : public HtmlViewDialogs {
public:
    explicit PdfDialogs(const QString& folder)
        : m_folder(folder)
    {
    }

    bool AskPrint(QPrinter& printer, QWidget*) override
    {
        ++printAsked;
        return ToPdf(printer, QStringLiteral("printed.pdf"));
    }
    void ShowPrintPreview(QPrinter& printer, QWidget*, const PaintPages& paint) override
    {
        ToPdf(printer, QStringLiteral("preview.pdf"));
        paint(&printer);
    }
    bool AskPageSetup(QPrinter& printer, QWidget*) override
    {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    }
    std::optional<QFont> AskFont(const QFont&, QWidget*) override { return font; }
    std::optional<QString> AskImageFile(QWidget*) override { return imageFile; }

    QString File(const QString& name) const { return QDir(m_folder).filePath(name); }

    int printAsked = 0;
    std::optional<QFont> font;
    std::optional<QString> imageFile;

private:
    bool ToPdf(QPrinter& printer, const QString& name) const
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(File(name));
        return true;
    }

    QString m_folder;
    testsupport::ScopedSlot<&SetHtmlViewDialogs> m_installed{this};
};

/// Answers the save prompt with a path, or cancels when it has none.
class AnsweringSavePrompt final : public SaveFilePrompt {
public:
    std::optional<QString> AskSaveFileName(QWidget*, const QString&, const QString&,
                                           const QString&) override
    {
        ++asked;
        return answer;
    }

    std::optional<QString> answer;
    int asked = 0;

private:
    testsupport::ScopedSlot<&SetSaveFilePrompt> m_installed{this};
};

/// Width and height of the first page of a PDF file, from its media box.
QSizeF PdfPageSize(const QByteArray& pdf)
{
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
            .match(QString::fromLatin1(pdf));
    if (!box.hasMatch())
        return {};
    return {box.captured(1).toDouble(), box.captured(2).toDouble()};
}

class HtmlContentViewTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        m_view =
            qobject_cast<CHTMLContentView*>(m_frame->Splitter()->GetView(1, CMainFrame::HtmlView));
        ASSERT_NE(m_view, nullptr);
    }

    CHTMLReportBuffer& Buffer() { return m_app->GetDocument()->GetReportBuffer(); }

    void ShowReport(const QString& html = kReportPage)
    {
        Buffer().SetHtml(html);
        m_frame->ShowReportView(CMainFrame::HtmlView);
    }

    CommandUpdate State(int command)
    {
        QAction* action = m_frame->CommandAction(command);
        m_frame->UpdateCommandStates();
        CommandUpdate state;
        state.enabled = action->isEnabled();
        state.checked = action->isChecked();
        return state;
    }

    /// Selects the first occurrence of `text` in the shown page.
    void Select(const QString& text)
    {
        QTextCursor cursor = m_view->document()->find(text);
        ASSERT_FALSE(cursor.isNull()) << text.toStdString();
        m_view->setTextCursor(cursor);
    }

    const QString m_scratch = testenv::scratchDir(QStringLiteral("html-view"));
    const testsupport::ScopedEnv m_temp{"TEMP", m_scratch};
    CHTMLContentView* m_view = nullptr;
};

TEST_F(HtmlContentViewTest, ShowingAReportLoadsTheBufferThroughThePrivateViewFile)
{
    ShowReport();
    EXPECT_TRUE(m_view->toPlainText().contains(QStringLiteral("Acme")));
    EXPECT_TRUE(m_view->toPlainText().contains(QStringLiteral("5 \u20AC")));
    EXPECT_EQ(m_frame->Splitter()->GetActivePane(), m_view);
    const QString file = m_view->source().toLocalFile();
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("hourloom.tmp.html.rpt.view.htm"));
    EXPECT_TRUE(file.startsWith(m_scratch + QLatin1Char('/')));
    EXPECT_EQ(testenv::fileBytes(file), kReportFileBytes);
}

TEST_F(HtmlContentViewTest, TheViewFileIsTheUsersAloneAndGoesWhenTheProgramEnds)
{
    ShowReport();
    const QString file = m_view->source().toLocalFile();
    const QString folder = QFileInfo(file).absolutePath();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // File > Exit closes the window and ends the program.
    ASSERT_TRUE(m_frame->ExecuteCommand(ID_APP_EXIT));
    m_app.reset();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the private folder goes with its last file";

    // A file that a run ending without closing its window left, and a write's leftover, are
    // gone when the next run's window is up; what else the folder holds stays.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : {file, file + QStringLiteral(".Ab12Cd"),
                                QDir(folder).filePath(QStringLiteral("notes.txt"))}) {
        QFile stale(name);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("<html>old report</html>");
    }
    m_app = Start();
    ASSERT_NE(m_app, nullptr);
    m_frame = m_app->GetMainFrame();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"notes.txt"}));
}

TEST_F(HtmlContentViewTest, ColoursTheViewerCannotReadAreShownWithoutWarningsAndSavedAsWritten)
{
    QStringList warnings;
    static QStringList* s_warnings = nullptr;
    s_warnings = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message.contains(QLatin1StringView("color"), Qt::CaseInsensitive))
                *s_warnings << message;
        });
    const QString page = QStringLiteral("<html><body><table bgcolor=\"#FFFFFF\"><tr><td>"
                                        "<font face=\"Arial\" color=\"#0\" size=\"2\">Acme"
                                        "</font></td></tr></table></body></html>");
    ShowReport(page);
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList());
    EXPECT_TRUE(m_view->toPlainText().contains(QStringLiteral("Acme")));
    EXPECT_EQ(QString::fromLatin1(testenv::fileBytes(m_view->source().toLocalFile())), page);
}

TEST_F(HtmlContentViewTest, OnlyReportReadyFromElsewhereWithoutRecordsReloads)
{
    ShowReport();
    Buffer().SetHtml(QStringLiteral("<html><body>Second report</body></html>"));
    const VORecPtrCol ids;
    m_view->OnUpdate(m_view, HINT_SHOW_REPORT, nullptr);
    m_view->OnUpdate(nullptr, HINT_SHOW_REPORT, &ids);
    m_view->OnUpdate(nullptr, HINT_REFRESH_ALL, nullptr);
    EXPECT_TRUE(m_view->toPlainText().contains(QStringLiteral("Acme")));

    m_frame->BroadcastUpdate(nullptr, HINT_SHOW_REPORT, nullptr);
    EXPECT_EQ(m_view->toPlainText(), QStringLiteral("Second report"));

    Buffer().SetHtml(QStringLiteral("<html><body>Third report</body></html>"));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_RELOAD));
    EXPECT_EQ(m_view->toPlainText(), QStringLiteral("Third report"));
}

TEST_F(HtmlContentViewTest, AViewFileThatCannotBeWrittenKeepsThePageShown)
{
    ShowReport();
    const QString file = m_view->source().toLocalFile();
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    Buffer().SetHtml(QStringLiteral("<html><body>Never shown</body></html>"));
    EXPECT_TRUE(m_view->Refresh());
    EXPECT_TRUE(m_view->toPlainText().contains(QStringLiteral("Acme")));
}

TEST_F(HtmlContentViewTest, ZoomCommandsScaleTheTextAndKeepTheirLevelOverAReload)
{
    ShowReport();
    const qreal medium = m_view->document()->defaultFont().pointSizeF();
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_ZOOM_LARGEST));
    EXPECT_DOUBLE_EQ(m_view->document()->defaultFont().pointSizeF(), medium * 16 / 12);
    const qreal largestHeight = m_view->document()->size().height();

    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_ZOOM_SMALLEST));
    EXPECT_DOUBLE_EQ(m_view->document()->defaultFont().pointSizeF(), medium * 8 / 12);
    EXPECT_LT(m_view->document()->size().height(), largestHeight);

    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_RELOAD));
    EXPECT_EQ(m_view->ZoomLevel(), HtmlContentRules::kZoomSmallest);
    EXPECT_DOUBLE_EQ(m_view->document()->defaultFont().pointSizeF(), medium * 8 / 12);

    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_ZOOM_MEDIUM));
    EXPECT_DOUBLE_EQ(m_view->document()->defaultFont().pointSizeF(), medium);
}

TEST_F(HtmlContentViewTest, ClickingALinkNeitherFollowsNorOpensIt)
{
    ShowReport();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
    const QUrl shown = m_view->source();
    QTextCursor link = m_view->document()->find(QStringLiteral("Go there"));
    ASSERT_FALSE(link.isNull());
    link.setPosition(link.selectionStart() + 2);
    const QPoint at = m_view->cursorRect(link).center();
    QSignalSpy clicked(m_view, &QTextBrowser::anchorClicked);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, at);

    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toUrl().fileName(), QStringLiteral("elsewhere.htm"));
    EXPECT_EQ(m_view->source().toString(), shown.toString());
    EXPECT_TRUE(m_view->toPlainText().contains(QStringLiteral("Acme")));
}

TEST_F(HtmlContentViewTest, PrintingWritesTheShownPageWithThePageSetUp)
{
    PdfDialogs dialogs(testenv::scratchDir(QStringLiteral("html-print")));
    ShowReport();
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_PAGE_SETUP));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_PRINT));

    EXPECT_EQ(dialogs.printAsked, 1);
    const QByteArray printed = testenv::fileBytes(dialogs.File(QStringLiteral("printed.pdf")));
    EXPECT_TRUE(printed.startsWith("%PDF-")) << printed.left(16).toStdString();
    const QSizeF page = PdfPageSize(printed);
    EXPECT_GT(page.width(), page.height()) << page.width() << " x " << page.height();

    EXPECT_TRUE(m_frame->ExecuteCommand(ID_PRINT_PREVIEW));
    const QByteArray preview = testenv::fileBytes(dialogs.File(QStringLiteral("preview.pdf")));
    EXPECT_TRUE(preview.startsWith("%PDF-")) << preview.left(16).toStdString();
}

TEST(HtmlContentViewAlone, WithoutADocumentOrPageNothingIsDone)
{
    PdfDialogs dialogs(testenv::scratchDir(QStringLiteral("html-alone")));
    CHTMLContentView view([] { return nullptr; });
    EXPECT_FALSE(view.Refresh());
    EXPECT_FALSE(view.IsEditMode());
    EXPECT_FALSE(view.ExecEditCommand(HtmlContentRules::kEditBold));
    QString body = QStringLiteral("stale");
    EXPECT_FALSE(view.GetBodyHtml(body));
    EXPECT_TRUE(body.isEmpty());
    EXPECT_TRUE(view.Commands().Execute(ID_PRINT));
    EXPECT_EQ(dialogs.printAsked, 0);
    EXPECT_TRUE(view.Commands().Execute(ID_REPORT_EDIT_MODE));
    EXPECT_FALSE(view.IsEditMode());
}

TEST_F(HtmlContentViewTest, EditingCommandsWorkOnlyInEditModeWhichTheMenuShowsChecked)
{
    ShowReport();
    for (const int command : HtmlContentRules::EditingCommandIds())
        EXPECT_FALSE(State(command).enabled) << command;
    EXPECT_FALSE(State(ID_REPORT_EDIT_MODE).checked.value());
    Select(QStringLiteral("Acme"));
    EXPECT_FALSE(m_frame->ExecuteCommand(ID_REPORT_BOLD));
    EXPECT_LT(m_view->textCursor().charFormat().fontWeight(), QFont::Bold);

    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_EDIT_MODE));
    EXPECT_TRUE(m_view->IsEditMode());
    EXPECT_TRUE(State(ID_REPORT_EDIT_MODE).checked.value());
    for (const int command : HtmlContentRules::EditingCommandIds())
        EXPECT_TRUE(State(command).enabled) << command;
    Select(QStringLiteral("Acme"));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_BOLD));
    EXPECT_GE(m_view->textCursor().charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_INDENT));
    EXPECT_EQ(m_view->textCursor().blockFormat().indent(), 1);
    EXPECT_TRUE(m_view->IsPageEdited());

    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_EDIT_MODE));
    EXPECT_FALSE(m_view->IsEditMode());
    EXPECT_FALSE(State(ID_REPORT_EDIT_MODE).checked.value());
    EXPECT_FALSE(State(ID_REPORT_ITALIC).enabled);

    // Loading the page again starts in normal mode.
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_EDIT_MODE));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_RELOAD));
    EXPECT_FALSE(m_view->IsEditMode());
    EXPECT_FALSE(State(ID_REPORT_EDIT_MODE).checked.value());
}

TEST_F(HtmlContentViewTest, EachStyleCommandTurnsItsStyleOnAndOffForTheSelection)
{
    ShowReport();
    using Rules = HtmlContentRules;
    const struct {
        int command;
        std::function<bool(const QTextCharFormat&)> isOn;
    } cases[] = {
        {Rules::kEditBold, [](const auto& f) { return f.fontWeight() >= QFont::Bold; }},
        {Rules::kEditItalic, [](const auto& f) { return f.fontItalic(); }},
        {Rules::kEditUnderline, [](const auto& f) { return f.fontUnderline(); }},
        {Rules::kEditStrikeThrough, [](const auto& f) { return f.fontStrikeOut(); }},
    };
    for (const auto& [command, isOn] : cases) {
        Select(QStringLiteral("Acme"));
        ASSERT_FALSE(isOn(m_view->textCursor().charFormat())) << command;
        EXPECT_TRUE(m_view->ExecEditCommand(command));
        EXPECT_TRUE(isOn(m_view->textCursor().charFormat())) << command;
        m_view->ExecEditCommand(command);
        EXPECT_FALSE(isOn(m_view->textCursor().charFormat())) << command;
    }
}

TEST_F(HtmlContentViewTest, IndentOutdentAndDeleteChangeThePage)
{
    ShowReport();
    Select(QStringLiteral("Acme"));
    m_view->ExecEditCommand(HtmlContentRules::kEditIndent);
    m_view->ExecEditCommand(HtmlContentRules::kEditIndent);
    m_view->ExecEditCommand(HtmlContentRules::kEditOutdent);
    EXPECT_EQ(m_view->textCursor().blockFormat().indent(), 1);
    m_view->ExecEditCommand(HtmlContentRules::kEditOutdent);
    m_view->ExecEditCommand(HtmlContentRules::kEditOutdent);
    EXPECT_EQ(m_view->textCursor().blockFormat().indent(), 0);

    m_view->ExecEditCommand(HtmlContentRules::kEditDelete);
    EXPECT_FALSE(m_view->toPlainText().contains(QStringLiteral("Acme")));
    EXPECT_TRUE(m_view->IsPageEdited());
}

TEST_F(HtmlContentViewTest, FontAndImageComeFromTheirDialogsAndCancellingChangesNothing)
{
    PdfDialogs dialogs(m_scratch);
    ShowReport();
    Select(QStringLiteral("Acme"));
    m_view->ExecEditCommand(HtmlContentRules::kEditFont);
    m_view->ExecEditCommand(HtmlContentRules::kEditInsertImage);
    EXPECT_FALSE(m_view->IsPageEdited());

    dialogs.font = QFont(QStringLiteral("Courier"), 20);
    Select(QStringLiteral("Acme"));
    m_view->ExecEditCommand(HtmlContentRules::kEditFont);
    EXPECT_EQ(m_view->textCursor().charFormat().fontPointSize(), 20);
    EXPECT_TRUE(m_view->textCursor().charFormat().fontFamilies().toStringList().contains(
        QStringLiteral("Courier")));

    const QString image = QDir(m_scratch).filePath(QStringLiteral("logo.png"));
    QImage pixels(4, 4, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    ASSERT_TRUE(pixels.save(image));
    dialogs.imageFile = image;
    m_view->ExecEditCommand(HtmlContentRules::kEditInsertImage);
    QString body;
    ASSERT_TRUE(m_view->GetBodyHtml(body));
    EXPECT_TRUE(
        body.contains(QStringLiteral("<img src=\"") + QUrl::fromLocalFile(image).toString()))
        << body.toStdString();
}

TEST_F(HtmlContentViewTest, SavingAnUneditedPageWritesTheReportUnchanged)
{
    ShowReport();
    AnsweringSavePrompt prompt;
    prompt.answer = QDir(m_scratch).filePath(QStringLiteral("saved.htm"));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_EDIT_MODE));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_SAVE));
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(testenv::fileBytes(*prompt.answer), kReportFileBytes);
    EXPECT_EQ(Buffer().Html(), kReportPage);
}

TEST_F(HtmlContentViewTest, SavingAnEditedPageWritesItsBodyInsideTheReportsPage)
{
    ShowReport();
    AnsweringSavePrompt prompt;
    prompt.answer = QDir(m_scratch).filePath(QStringLiteral("edited.htm"));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_EDIT_MODE));
    QTextCursor cursor = m_view->document()->find(QStringLiteral("Acme"));
    cursor.insertText(QStringLiteral("Acme Ltd"));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_SAVE));

    QString body;
    ASSERT_TRUE(m_view->GetBodyHtml(body));
    EXPECT_TRUE(body.contains(QStringLiteral("Acme Ltd")));
    const QString head = kReportPage.left(kReportPage.indexOf(QStringLiteral("<p>Acme")));
    const QString expected = head + body + QStringLiteral("</body></html>");
    EXPECT_EQ(Buffer().Html(), expected);
    EXPECT_EQ(testenv::fileBytes(*prompt.answer), CHTMLReportBuffer::EncodeHtml(expected));
    EXPECT_FALSE(m_view->IsPageEdited());

    // The edited report is the document's report now: a reload shows it.
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_RELOAD));
    EXPECT_TRUE(m_view->toPlainText().contains(QStringLiteral("Acme Ltd")));
}

TEST_F(HtmlContentViewTest, ASaveThatFailsSaysWhyAndLeavesTheEarlierFileAndTheEditedPage)
{
    ShowReport();
    AnsweringSavePrompt prompt;
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_EDIT_MODE));
    m_view->document()->find(QStringLiteral("Acme")).insertText(QStringLiteral("Changed"));
    const qsizetype before = m_messages.Requests().size();

    // A folder that is not there, then a file that does not fit on the disk.
    prompt.answer = QDir(m_scratch).filePath(QStringLiteral("missing/saved.htm"));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_SAVE));
    ASSERT_EQ(m_messages.Requests().size(), before + 1);
    const MessageRequest& said = m_messages.Requests().last();
    EXPECT_TRUE(said.text.startsWith(
        QStringLiteral("The report could not be saved to \"%1\":\n\n").arg(*prompt.answer)))
        << said.text.toStdString();
    EXPECT_GT(said.text.size(), said.text.indexOf(u'\n') + 2) << "the reason follows";
    EXPECT_EQ(said.type & 0xF0, MB_ICONEXCLAMATION);
    EXPECT_FALSE(QFile::exists(*prompt.answer));
    EXPECT_TRUE(m_view->IsPageEdited()) << "nothing was saved";

    prompt.answer = QDir(m_scratch).filePath(QStringLiteral("earlier.htm"));
    ASSERT_TRUE(testenv::writeFile(*prompt.answer, "earlier"));
    {
        const testsupport::FileSizeLimit limit(16);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_SAVE));
    }
    // The report's message; the folder the dialog remembers did not fit in the settings file
    // either, which is said too.
    ASSERT_GE(m_messages.Requests().size(), before + 2);
    QStringList texts;
    for (qsizetype i = before + 1; i < m_messages.Requests().size(); ++i)
        texts << m_messages.Requests()[i].text;
    EXPECT_EQ(texts.filter(QStringLiteral("The report could not be saved")).size(), 1)
        << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts.filter(QStringLiteral("The report could not be saved")).size() +
                  texts.filter(QStringLiteral("Hourloom could not save its settings")).size(),
              texts.size())
        << texts.join(u'\n').toStdString();
    const qsizetype afterFailedSave = m_messages.Requests().size();
    EXPECT_EQ(testenv::fileBytes(*prompt.answer), QByteArray("earlier"));
    EXPECT_TRUE(m_view->IsPageEdited());

    // Saved once there is room.
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_SAVE));
    EXPECT_EQ(m_messages.Requests().size(), afterFailedSave);
    EXPECT_TRUE(testenv::fileBytes(*prompt.answer).contains("Changed"));
    EXPECT_FALSE(m_view->IsPageEdited());
}

TEST_F(HtmlContentViewTest, CancellingTheSaveChangesNothing)
{
    ShowReport();
    AnsweringSavePrompt prompt;
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_EDIT_MODE));
    m_view->document()->find(QStringLiteral("Acme")).insertText(QStringLiteral("Changed"));
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_REPORT_SAVE));
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(Buffer().Html(), kReportPage);
    EXPECT_TRUE(m_view->IsPageEdited());
}

TEST(HtmlViewImageDialog, StartsInTheDocumentsThenWhereTheLastImageWasChosen)
{
    MemoryProfile profile;
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    const QString logo = pictures.filePath(QStringLiteral("logo.png"));
    QImage(4, 4, QImage::Format_RGB32).save(logo);
    const auto pick = [](QString& startedIn, const QString& file) {
        return [&startedIn, file](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            startedIn = files->directory().absolutePath();
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            files->selectFile(file);
            dialog->accept();
        };
    };
    QString startedIn;
    {
        const testsupport::NextModalDialog choose(pick(startedIn, logo));
        EXPECT_EQ(GetHtmlViewDialogs().AskImageFile(nullptr), logo);
    }
    EXPECT_EQ(startedIn, QDir(DocumentsFolder()).absolutePath());
    {
        const testsupport::NextModalDialog cancel(pick(startedIn, QString()));
        EXPECT_EQ(GetHtmlViewDialogs().AskImageFile(nullptr), std::nullopt);
    }
    EXPECT_EQ(startedIn, QDir(pictures.path()).absolutePath());
    EXPECT_EQ(OpenStartFolder(file_purpose::kCharts), DocumentsFolder())
        << "the images keep their own folder";
}

} // namespace htmlcontentview_test
