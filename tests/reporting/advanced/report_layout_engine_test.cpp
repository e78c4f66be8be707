/*
 * Tests report layouts from their file and their designer through to printed pages, with the
 * program's own layout engine writing a PDF. Layouts are saved to disk and loaded again by the
 * run, so saving, loading and printing are checked together. FileEngine copies the recorded pages
 * into the fixture just before the job closes, and the tests read texts and rectangles from that
 * copy. The PDF itself serves to confirm the page count. The designer dialogs are operated by
 * handlers that must be installed before the call that opens them.
 */
#include "core/widgets/file_folders.h"
#include "platform/program_folder.h"
#include "reporting/advanced/report_layout_engine.h"

#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/records/time_record.h"
#include "reporting/advanced/advanced_report.h"
#include "reporting/advanced/layout_designer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/memory_profile.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/qt_print.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/scratch_config.h"
#include "tests/support/silent_progress.h"
#include "tests/support/test_app_object.h"
#include "tests/support/test_environment.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace report_layout_engine_test {

using namespace report_engine;

// Five columns of 20 % fill the page exactly. The headings are left empty, so the field names are
// printed as headings.
ReportLayout FiveFieldLayout()
{
    ReportLayout layout;
    layout.title = QStringLiteral("Client Hours");
    layout.header = QStringLiteral("For the April meeting");
    layout.footer = QStringLiteral("Prepared by Quillbrook");
    for (const char* field : {"Date", "Client", "Project", "Duration", "Amount"})
        layout.columns.append({QString::fromLatin1(field), {}, 20});
    return layout;
}

TEST(ReportLayoutFile, ALayoutSurvivesItsFileAndGarbageIsRefused)
{
    ReportLayout layout = FiveFieldLayout();
    layout.columns[1].heading = QStringLiteral("Customer");
    // A fraction that binary floating point holds exactly, so it can be compared for equality
    // after the round trip.
    layout.columns[1].width = 32.5;
    layout.bodyFont.size = 100;
    ReportLayout read;
    ASSERT_TRUE(ReportLayout::FromJson(layout.ToJson(), read));
    EXPECT_EQ(read.title, layout.title);
    EXPECT_EQ(read.footer, layout.footer);
    ASSERT_EQ(read.columns.size(), 5);
    EXPECT_EQ(read.columns[1].heading, QStringLiteral("Customer"));
    EXPECT_EQ(read.columns[1].width, 32.5);
    EXPECT_EQ(read.bodyFont.size, 100);

    // An empty file, an array in place of an object, an object without columns and broken syntax:
    // each must fail with an error text.
    for (const char* bad : {"", "[1, 2]", "{\"title\": \"no columns\"}", "{broken"}) {
        SCOPED_TRACE(bad);
        // Starts as a filled layout, to show that a failed read leaves the caller's object as it
        // was.
        ReportLayout untouched = layout;
        QString error;
        EXPECT_FALSE(ReportLayout::FromJson(QByteArray(bad), untouched, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(untouched.title, layout.title);
    }
}

TEST(ReportLayoutFile, ASaveThatDoesNotFitOnTheDiskKeepsTheEarlierLayout)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Hours.hlt"));
    // A small earlier file, which the failed save must neither shorten nor replace.
    ASSERT_TRUE(testenv::writeFile(path, "{}"));
    // Starts as true, so that the false expected below can come only from Save.
    bool saved = true;
    {
        // Far less than the layout's texts need, so the write fails. The limit is confined to this
        // block and does not outlast the save.
        const testsupport::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.IsSet());
        saved = FiveFieldLayout().Save(path);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(testenv::fileBytes(path), QByteArray("{}"));
    // Hidden files are listed too, so a partly written temporary file left beside the layout would
    // be noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Hours.hlt"});
}

TEST(ReportLayoutFile, TheExampleLayoutsNameOnlyFieldsTheRecordsDefine)
{
    // A null record is enough to get the names of the fields.
    const struct {
        const char* file;
        QList<AdvancedReportField> fields;
    } examples[] = {
        {"Time Sheet.hlt", TimeRecordReportFields(nullptr)},
        {"Expense Report.hle", ExpenseRecordReportFields(nullptr)},
    };
    for (const auto& example : examples) {
        SCOPED_TRACE(example.file);
        ReportLayout layout;
        QString error;
        ASSERT_TRUE(ReportLayout::Load(
            QDir(QStringLiteral(HOURLOOM_LAYOUTS_DIR)).filePath(example.file), layout, &error))
            << error.toStdString();
        EXPECT_GE(layout.columns.size(), 5);
        QStringList names;
        for (const AdvancedReportField& field : example.fields)
            names << field.name;
        // A name that the records lack would print as an empty column.
        for (const ReportLayoutColumn& column : layout.columns)
            EXPECT_TRUE(names.contains(column.field)) << column.field.toStdString();
    }
}

TEST(ReportLayoutDesigner, FieldsArePickedOrderedAndSized)
{
    ReportLayout start;
    start.columns.append({QStringLiteral("Customer"), {}, 10}); // a term renamed since
    ReportLayoutDesigner designer({"Date", "Client", "Project", "Task", "Duration", "Note"}, start);
    // A column whose field is not on offer is kept and reported; it is not dropped silently.
    EXPECT_EQ(designer.UnknownFields(), QStringList{"Customer"});
    // Frees its 10 % before the new columns share out the page.
    EXPECT_TRUE(designer.RemoveColumn(0));
    // The space left goes 100, 80, 60, 40, 20, so each of the five columns gets the full 20 and
    // the total is 100.
    for (const char* field : {"Date", "Client", "Project", "Duration", "Note"})
        EXPECT_GE(designer.AddColumn(QString::fromLatin1(field)), 0);
    EXPECT_EQ(designer.AddColumn(QStringLiteral("Client")), -1); // already shown
    EXPECT_EQ(designer.AddColumn(QStringLiteral("Billed")), -1); // not a field
    EXPECT_EQ(designer.UnusedFields(), QStringList{"Task"});
    // Widths take what is left of the page, between 5 and 20 %.
    EXPECT_EQ(designer.TotalWidth(), 100);
    // Takes Note from place 4 to place 1 and returns the new place; the columns between move one
    // down.
    EXPECT_EQ(designer.MoveColumn(4, -3), 1);
    // The first column cannot go further left, which gives -1 and changes nothing.
    EXPECT_EQ(designer.MoveColumn(0, -1), -1);
    designer.SetWidth(1, 35);
    designer.SetHeading(1, QStringLiteral("Remarks"));
    // Read after the move and the edits, so places 1 to 4 are the new ones: the width and heading
    // set at 1 belong to Note.
    const QList<ReportLayoutColumn>& columns = designer.Layout().columns;
    QStringList order;
    for (const ReportLayoutColumn& column : columns)
        order << column.field;
    EXPECT_EQ(order, (QStringList{"Date", "Note", "Client", "Project", "Duration"}));
    EXPECT_EQ(columns[1].width, 35);
    EXPECT_EQ(columns[1].heading, QStringLiteral("Remarks"));
}

/// The application object with a document of time records as its active one.
class AppWithDocument : public testsupport::TestAppObject {
public:
    CHourloomDoc* GetActiveDocument() override { return &document; }
    CHourloomDoc document;
};

/// The program's engine, printing to a PDF file, answering the file dialog with a path, and
/// keeping its recorded pages when the job closes.
class FileEngine : public LayoutReportEngine {
public:
    // The paths are copied, but the surface is held by reference and has to outlive the engine.
    FileEngine(const QString& pdf, const QString& layoutPath, RecordedPrintSurface& keep)
        : m_layoutPath(layoutPath)
        , m_keep(keep)
    {
        // Sends the job to a file; with the PDF format QPrinter needs no installed printer.
        SetTarget(kTargetFile);
        Printer().setOutputFormat(QPrinter::PdfFormat);
        Printer().setOutputFileName(pdf);
    }
    // The pages are copied before the base class closes the job. If no pages were recorded, the
    // earlier copy stays as it was.
    void JobClose() override
    {
        if (Pages())
            m_keep = *Pages();
        LayoutReportEngine::JobClose();
    }
    // Stands in for the file dialog: 0 reports a choice, and the path is the one fixed at
    // construction.
    int SelectFileDlg(QWidget*, const QString&, int, QString& path) override
    {
        path = m_layoutPath;
        return 0;
    }

private:
    QString m_layoutPath;
    RecordedPrintSurface& m_keep;
};

// Counts page objects in the raw PDF; -1 means that the file could not be opened and so differs
// from any real count.
int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The lookahead leaves out the /Type /Pages nodes, which group pages and would make the count
    // too high.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    // Latin-1 turns each byte into one character, so binary parts of the file cannot upset the
    // search.
    return static_cast<int>(QString::fromLatin1(file.readAll()).count(page));
}

// Words are parted by single spaces, so joining the wrapped lines with a space gives back exactly
// this text.
const QString kLongNote = QStringLiteral(
    "Called the board about the audit schedule and agreed to move the review to the second "
    "week of May");

// Holds 150 time records, enough for several pages, and prints them through a FileEngine.
class LayoutPrintingTest : public ::testing::Test {
protected:
    LayoutPrintingTest()
    {
        for (int i = 0; i < 150; ++i) {
            auto record = std::make_unique<CTRecord>();
            record->GenUnique();
            // Keeps the day between 1 and 28: record 28 starts again at day 1.
            record->m_Date.Set(4, 1 + i % 28, 2026);
            // Three digits with leading zeros make the sort by text agree with the numbers: 7
            // becomes "Client 007".
            record->m_strClient = QStringLiteral("Client %1").arg(i, 3, 10, QLatin1Char('0'));
            record->m_strProject = QStringLiteral("Audit");
            record->SetDurationSpan(1, 15);
            // The last but one record gets the amount and the long note, so one more row follows
            // to show where the next record starts.
            if (i == 148) {
                record->m_bBillable = true;
                // Exact in a float, so it prints as 1234.50 without a rounding error.
                record->SetAmount(1234.5f);
                record->m_strNote = kLongNote;
            }
            // The id is read before the record is moved into the cache.
            m_definition.RecordGuids << record->GetId();
            m_app.document.GetCache().Add(std::move(record));
        }
        m_definition.SortIds = {ReportSortKey(IdEnum::TimeClient, SortOrderSpec::kAscending)};
    }

    int Print(const QString& layoutPath)
    {
        m_definition.ReportLayout = layoutPath;
        return PrintAdvancedReport(nullptr, m_definition);
    }

    testsupport::PinnedLocale m_locale;
    ScratchConfig m_config;
    AppWithDocument m_app;
    RecordingMessageService m_messages;
    SilentProgressFactory m_progress;
    QTemporaryDir m_folder;
    // Initialised from m_folder, which is therefore declared first. It is not const because a test
    // points it elsewhere.
    QString m_pdf = m_folder.filePath(QStringLiteral("report.pdf"));
    const QString m_layoutPath = m_folder.filePath(QStringLiteral("Hours.hlt"));
    // Empty until an engine closes its job and copies its pages here.
    RecordedPrintSurface m_pages{QRect()};
    // The lambda reads the members when an engine is made, so a test may change m_pdf after the
    // fixture is built.
    testsupport::ScopedSlot<&SetReportEngineFactory> m_engines{
        [this] { return std::make_unique<FileEngine>(m_pdf, m_layoutPath, m_pages); }};
    ReportDefinition m_definition;
};

TEST_F(LayoutPrintingTest, APdfOfTheReportHasItsPagesBandsAndRows)
{
    ASSERT_TRUE(FiveFieldLayout().Save(m_layoutPath));
    ASSERT_EQ(Print(m_layoutPath), 1);
    const QList<RecordedPrintSurface::Page>& pages = m_pages.Pages();
    // With a single page the repeated bands and the rows carried over would not be tested.
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(PdfPageCount(m_pdf), pages.size());
    QStringList clients;
    for (int i = 0; i < pages.size(); ++i) {
        const QStringList texts = pages[i].Texts();
        // Title, header and the five headings come first on every page, not just on page 1.
        EXPECT_EQ(texts.mid(0, 7), (QStringList{"Client Hours", "For the April meeting", "Date",
                                                "Client", "Project", "Duration", "Amount"}));
        EXPECT_TRUE(texts.contains(QStringLiteral("Prepared by Quillbrook")));
        // The page number is the last text drawn, counted from 1.
        EXPECT_EQ(texts.last(), QStringLiteral("Page %1").arg(i + 1));
        // Needs the three digits up to the end, so the heading "Client" and the title "Client
        // Hours" are not counted as rows.
        static const QRegularExpression client(QStringLiteral("^Client \\d{3}$"));
        for (const QString& text : texts)
            if (client.match(text).hasMatch())
                clients << text;
    }
    // The first row: the date in the user's form, the texts, the hours; no amount is set.
    EXPECT_EQ(pages[0].Texts().mid(7, 4),
              (QStringList{"04/01/2026", "Client 000", "Audit", "1.25"}));
    // A number column's heading stands right, over its numbers.
    for (const auto& step : pages[0].steps) {
        // Exact texts pick out the heading and the value 1.25 of the same column, and both must be
        // aligned alike.
        if (step.text == QStringLiteral("Duration") || step.text == QStringLiteral("1.25")) {
            EXPECT_EQ(step.align, Qt::AlignRight);
        }
    }
    // Every record once, in order, across the pages.
    EXPECT_EQ(clients.size(), 150);
    EXPECT_EQ(clients.first(), QStringLiteral("Client 000"));
    EXPECT_EQ(clients.last(), QStringLiteral("Client 149"));
}

TEST_F(LayoutPrintingTest, LongTextsWrapInTheirColumnsAndNumbersKeepClearOfTheNextColumn)
{
    ReportLayout layout;
    // Note gets just 18 %, narrow enough to force wrapping, and Amount stands directly left of it
    // so that the gap between them can be measured.
    layout.columns = {{QStringLiteral("Client"), {}, 40},
                      {QStringLiteral("Amount"), {}, 10},
                      {QStringLiteral("Note"), {}, 18}};
    ASSERT_TRUE(layout.Save(m_layoutPath));
    ASSERT_EQ(Print(m_layoutPath), 1);
    // Built from the layout's own body font, so the widths measured here are comparable with the
    // printed columns.
    const QFontMetricsF metrics(MakePrintFont(layout.bodyFont.family, layout.bodyFont.size));
    const RecordedPrintSurface::Page* page = nullptr;
    // The row may fall on any page after the first, so its page is searched for and not assumed.
    for (const RecordedPrintSurface::Page& candidate : m_pages.Pages())
        if (candidate.Texts().contains(QStringLiteral("Client 148")))
            page = &candidate;
    ASSERT_NE(page, nullptr);
    // Finds the first text step with exactly this text. Without a match it returns a default step
    // with an empty rectangle, which the assertions below catch.
    const auto step = [page](const QString& text) {
        for (const RecordedPrintSurface::Step& s : page->steps)
            if (s.kind == RecordedPrintSurface::Step::Kind::Text && s.text == text)
                return s;
        return RecordedPrintSurface::Step{};
    };
    // The heading's rectangle gives the left and right edges that the note's lines must keep.
    const QRectF noteColumn = step(QStringLiteral("Note")).rect;
    const QRectF row = step(QStringLiteral("Client 148")).rect;
    const QRectF amount = step(QStringLiteral("1234.50")).rect;
    ASSERT_FALSE(noteColumn.isEmpty());
    ASSERT_FALSE(amount.isEmpty());
    EXPECT_LT(amount.right(), noteColumn.left());

    QStringList lines;
    qreal lastLine = 0;
    for (const RecordedPrintSurface::Step& s : page->steps) {
        // Leaves the steps drawn as text, from the row downwards, with the note column's left
        // edge. Client 149 has no note and adds nothing.
        if (s.kind != RecordedPrintSurface::Step::Kind::Text || s.rect.top() < row.top() ||
            s.rect.left() != noteColumn.left())
            continue;
        lines << s.text;
        lastLine = s.rect.top();
        // A line may not run past its column, whatever font the machine supplies.
        EXPECT_LE(metrics.horizontalAdvance(s.text), s.rect.width()) << s.text.toStdString();
        EXPECT_EQ(s.rect.right(), noteColumn.right());
    }
    EXPECT_GE(lines.size(), 3);
    // Shows that wrapping loses, repeats and reorders no word.
    EXPECT_EQ(lines.join(u' '), kLongNote);
    // The next record starts below the note's last line.
    EXPECT_GT(step(QStringLiteral("Client 149")).rect.top(), lastLine);
}

TEST_F(LayoutPrintingTest, ALayoutNamingAFieldTheRecordsLackSaysSoAndPrints)
{
    ReportLayout layout = FiveFieldLayout();
    // The engine defines no such field, so nothing can fill the column.
    layout.columns.append({QStringLiteral("Customer"), {}, 10});
    ASSERT_TRUE(layout.Save(m_layoutPath));
    ASSERT_EQ(Print(m_layoutPath), 1);
    // A single message for the whole run, not one for each record or page. The file name is shown
    // without its folder.
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("The layout \"Hours.hlt\" names fields that these records do not "
                             "have, so their columns stay empty:\n\nCustomer"));
    EXPECT_GE(m_pages.Pages().size(), 2);
}

TEST_F(LayoutPrintingTest, AnUnreadableLayoutIsReportedAndPrintsNothing)
{
    // The file was not created. The run has to stop before it opens its output, hence no PDF
    // below.
    ASSERT_EQ(Print(m_folder.filePath(QStringLiteral("missing.hlt"))), 0);
    EXPECT_EQ(m_messages.Requests().size(), 1);
    EXPECT_FALSE(QFile::exists(m_pdf));
}

TEST_F(LayoutPrintingTest, AFileThatCannotBeWrittenIsReported)
{
    ASSERT_TRUE(FiveFieldLayout().Save(m_layoutPath));
    // The folder does not exist, so the layout loads but the PDF cannot be created.
    m_pdf = m_folder.filePath(QStringLiteral("no such folder/report.pdf"));
    // An output failure gives 0 and one message, so the caller does not take the report for
    // printed.
    EXPECT_EQ(Print(m_layoutPath), 0);
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              QStringLiteral("The advanced report could not be sent to the printer or the file."));
}

TEST_F(LayoutPrintingTest, ALayoutDesignedWithFiveFieldsIsSavedAndPrintsLater)
{
    const QStringList chosen = {"Date", "Client", "Project", "Duration", "Note"};
    // Installed before DesignReportLayout, which does not return until its modal dialog has
    // closed.
    const testsupport::NextModalDialog designer([&chosen](QDialog* dialog) {
        auto* fields = dialog->findChild<QListWidget*>(QStringLiteral("fieldList"));
        auto* add = dialog->findChild<QPushButton*>(QStringLiteral("addButton"));
        // A fatal assertion leaves just this lambda, so the checks after the call are still
        // needed.
        ASSERT_TRUE(fields && add);
        for (const QString& name : chosen) {
            // Looked up anew for each name, so no item pointer is kept across a click that may
            // change the list.
            const QList<QListWidgetItem*> items = fields->findItems(name, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1) << name.toStdString();
            fields->setCurrentItem(items.first());
            add->click();
        }
        dialog->accept();
    });
    QString path;
    ASSERT_EQ(DesignReportLayout(nullptr, path, true), 1);
    // The path came from FileEngine::SelectFileDlg and is handed back through the argument.
    EXPECT_EQ(path, m_layoutPath);
    EXPECT_TRUE(designer.Acted());

    // As after a restart: a new engine reads the saved file.
    ReportLayout saved;
    ASSERT_TRUE(ReportLayout::Load(m_layoutPath, saved));
    QStringList fields;
    for (const ReportLayoutColumn& column : saved.columns)
        fields << column.field;
    // The saved order is the order in which the fields were added.
    EXPECT_EQ(fields, chosen);
    ASSERT_EQ(Print(m_layoutPath), 1);
    ASSERT_FALSE(m_pages.Pages().isEmpty());
    // This layout was given no title or header, so the headings are the first texts on the page.
    EXPECT_EQ(m_pages.Pages()[0].Texts().mid(0, 5), chosen);
    EXPECT_EQ(PdfPageCount(m_pdf), m_pages.Pages().size());
}

TEST_F(LayoutPrintingTest, EditingAShippedLayoutSavesTheUsersOwnCopyAndLeavesTheProgramsFiles)
{
    MemoryProfile profile;
    QString program;
    GetProgramFolder(program);
    // Lies inside the program folder, which is what makes a layout in it count as the program's
    // own. The X's are replaced to give a unique name.
    QTemporaryDir shipped(QDir(program).filePath(QStringLiteral("layouts-XXXXXX")));
    ASSERT_TRUE(shipped.isValid());
    const QString shippedPath = QDir(shipped.path()).filePath(QStringLiteral("Time Sheet.hlt"));
    ASSERT_TRUE(FiveFieldLayout().Save(shippedPath));
    // Taken before any edit, to be compared with the file at the end.
    const QByteArray shippedBytes = [&] {
        QFile file(shippedPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Takes over from the fixture's factory within this test, so that the file dialog answers with
    // the shipped layout.
    const testsupport::ScopedSlot<&SetReportEngineFactory> engines{
        [&] { return std::make_unique<FileEngine>(m_pdf, shippedPath, m_pages); }};
    // Makes a dialog handler that adds one field and accepts, or cancels when the field is empty.
    // The name is captured by value because the handler runs after this call has returned.
    const auto design = [](const QString& field) {
        return [field](QDialog* dialog) {
            auto* fields = dialog->findChild<QListWidget*>(QStringLiteral("fieldList"));
            auto* add = dialog->findChild<QPushButton*>(QStringLiteral("addButton"));
            ASSERT_TRUE(fields && add);
            if (field.isEmpty()) {
                dialog->reject();
                return;
            }
            // value(0) gives a null pointer when nothing matches, where indexing would read
            // outside the list.
            fields->setCurrentItem(fields->findItems(field, Qt::MatchExactly).value(0));
            add->click();
            dialog->accept();
        };
    };
    const QDir user(UserLayoutsFolder());
    // The order of the rows matters: the second edit gets "(2)" because the first one's copy is
    // already there. Cancelling makes no copy and leaves the path on the shipped file.
    const struct {
        const char* name;
        QString added;
        QString savedAs;
    } edits[] = {
        {"first edit", QStringLiteral("Note"), user.filePath(QStringLiteral("Time Sheet.hlt"))},
        {"an earlier copy is kept", QStringLiteral("Task"),
         user.filePath(QStringLiteral("Time Sheet (2).hlt"))},
        {"nothing changed, no copy", QString(), shippedPath},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        const testsupport::NextModalDialog designer(design(edit.added));
        // Empty again for each row, so each edit opens the shipped layout and not the copy before
        // it.
        QString path;
        // Cancelling the designer still gives 1, because a layout was chosen.
        ASSERT_EQ(DesignReportLayout(nullptr, path, false), 1);
        EXPECT_EQ(path, edit.savedAs);
        ReportLayout saved;
        ASSERT_TRUE(ReportLayout::Load(path, saved));
        // An added field goes to the end; without one, Amount remains the last of the five.
        EXPECT_EQ(saved.columns.constLast().field,
                  edit.added.isEmpty() ? QStringLiteral("Amount") : edit.added);
        // The layout dialogs then start where the user's copy is.
        if (!edit.added.isEmpty()) {
            EXPECT_EQ(OpenStartFolder(file_purpose::kLayouts), user.path());
        }
    }
    // "Time Sheet.hlt" and "Time Sheet (2).hlt": the cancelled edit left no third file.
    EXPECT_EQ(user.entryList(QDir::Files).size(), 2);
    QFile file(shippedPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), shippedBytes);
    // No copy or temporary file may appear beside the shipped layout either.
    EXPECT_EQ(QDir(shipped.path()).entryList(QDir::Files), QStringList{"Time Sheet.hlt"});
    // Copies left behind would give the first edit a numbered name next time. removeRecursively is
    // not const, hence the copy of the QDir.
    QDir(user).removeRecursively();
}

} // namespace report_layout_engine_test
