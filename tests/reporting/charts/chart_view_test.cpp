/*
 * Runs a CChartView on a small in-memory document and checks what it draws, saves, reports and
 * asks for. The fixture pins the surroundings and fills the document. A test then edits the report
 * definition, calls RefreshChart or OnUpdate or triggers a named action, and reads the result from
 * the view. Side effects are seen through recorders: message requests, opened progress displays,
 * the save prompt's arguments and a count of close requests. These recorders add up within a test,
 * so expected counts depend on the order of the steps.
 */
#include "reporting/charts/chart_view.h"

#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/document/update_hints.h"
#include "core/records/record_mode.h"
#include "core/records/time_record.h"
#include "core/values/shown_text.h"
#include "core/widgets/file_folders.h"
#include "core/widgets/message_box_rules.h"
#include "platform/control_id.h"
#include "reporting/html/html_save_prompt.h"
#include "tests/support/memory_profile.h"
#include "tests/support/pinned_locale.h"
#include "tests/support/recording_message_service.h"
#include "tests/support/scoped_slot.h"
#include "tests/support/scratch_config.h"
#include "tests/support/silent_progress.h"
#include "tests/support/test_app_object.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace chartviewtest {

/// The application object with a document as the active one.
class DocumentAppObject : public testsupport::TestAppObject {
public:
    // Keeps a reference only, so the document must outlive this object.
    explicit DocumentAppObject(CHourloomDoc& document)
        : m_document(document)
    {
    }
    CHourloomDoc* GetActiveDocument() override { return &m_document; }

private:
    CHourloomDoc& m_document;
};

/// Answers the save prompt with a fixed path and remembers the filter it was offered.
class FixedSavePrompt : public SaveFilePrompt {
public:
    // Ignores the owner and returns whatever the test put in answer; while that is unset, the
    // caller gets an empty optional.
    std::optional<QString> AskSaveFileName(QWidget*, const QString& filter,
                                           const QString& defaultExtension,
                                           const QString& folder) override
    {
        offeredFolder = folder;
        offeredFilter = filter;
        offeredExtension = defaultExtension;
        return answer;
    }
    std::optional<QString> answer;
    QString offeredFilter;
    QString offeredExtension;
    QString offeredFolder;
};

/// A chart view on a document with two time records and a chart definition of their hours by
/// client.
class ChartViewTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the view exists before the document
    // has any records. Nothing is drawn here: a test has to refresh or send a hint first.
    ChartViewTest()
    {
        g_nRecordKind = kRecordKindTime;
        AddTime("Acme", 2, 30);
        AddTime("Birch", 1, 15);
        ReportDefinition& definition = Definition();
        definition.ReportType = ReportDefinition::kChart;
        definition.CmpIds = {IdEnum::TimeClient};
        definition.SumIds = {IdEnum::Duration};
        definition.ChartStyle = "DEF:Bar";
        m_view.resize(640, 480);
        // The count is never reset, so a test with two closings expects 1 and then 2.
        QObject::connect(&m_view, &CChartView::closeRequested, [this] { ++m_closes; });
    }

    // Adds a record dated 2 March 2026 and lists its id in the definition, so the next refresh
    // includes it.
    void AddTime(const QString& client, int hours, int minutes)
    {
        auto record = std::make_unique<CTRecord>();
        record->GenUnique();
        record->m_Date.Set(3, 2, 2026);
        record->m_strClient = client;
        record->SetDurationSpan(hours, minutes);
        // The id has to be read before the record is moved into the cache, because the pointer is
        // null afterwards.
        Definition().RecordGuids << record->GetId();
        m_doc.GetCache().Add(std::move(record));
    }

    ReportDefinition& Definition() { return m_doc.GetReportDefinition(); }
    // Looks the action up by its object name. An unknown name gives null, so renaming an action in
    // the view breaks the tests that trigger it.
    QAction* Action(const char* name) { return m_view.findChild<QAction*>(name); }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the document exists before the application object that refers to it, and the
    // view comes after both and goes before them.
    testsupport::PinnedLocale m_locale;
    ScratchConfig m_config;
    CHourloomDoc m_doc;
    DocumentAppObject m_app{m_doc};
    RecordingMessageService m_messages;
    SilentProgressFactory m_progress;
    CChartView m_view;
    int m_closes = 0;
};

TEST_F(ChartViewTest, OnlyTheChartHintFromElsewhereWithoutRecordsRegenerates)
{
    VORecPtrCol records;
    struct Case {
        const char* what;
        QObject* sender;
        int hint;
        const VORecPtrCol* ids;
        bool regenerates;
    };
    QObject otherView;
    // The last three rows each change one thing about an accepted call: the sender, the records or
    // the hint. The records collection is empty, so a non-null pointer alone is enough to stop the
    // regeneration.
    const Case cases[] = {
        {"from another view", &otherView, HINT_SHOW_CHART, nullptr, true},
        {"from the window", nullptr, HINT_SHOW_CHART, nullptr, true},
        {"from the chart view itself", &m_view, HINT_SHOW_CHART, nullptr, false},
        {"with records", nullptr, HINT_SHOW_CHART, &records, false},
        {"another hint", nullptr, HINT_SHOW_REPORT, nullptr, false},
    };
    for (const Case& c : cases) {
        // Regenerating opens a progress display, so a grown count is the sign that the data was
        // built again.
        const size_t before = m_progress.Opened().size();
        m_view.OnUpdate(c.sender, c.hint, c.ids);
        EXPECT_EQ(m_progress.Opened().size() > before, c.regenerates) << c.what;
    }
    // The three ignored hints came last, so this also shows that they left the earlier chart
    // standing.
    EXPECT_EQ(m_view.Data().labels, QStringList({"Acme", "Birch"}));
    EXPECT_TRUE(m_view.IsChartShown());
    EXPECT_EQ(m_closes, 0);
}

TEST_F(ChartViewTest, TheStyleNameChoosesTheChartTypeAndAnUnknownNameGivesThePie)
{
    struct Case {
        QString style;
        int chartType;
    };
    // The name after "DEF:" is matched without regard to case but as a whole: "DEF:bar" gives 2,
    // while "DEF:Bars" falls back to 5. A name without the prefix, such as "Lines", falls back as
    // well, and so does an empty style.
    const Case cases[] = {
        {"DEF:Bar", 2},  {"DEF:bar", 2}, {"DEF:Doughnut", 13}, {"DEF:Gantt", 20},
        {"DEF:Bars", 5}, {"", 5},        {"Lines", 5},
    };
    for (const Case& c : cases) {
        Definition().ChartStyle = c.style;
        // The fallback counts as success too, so 1 is expected for the unknown names as well.
        ASSERT_EQ(m_view.RefreshChart(), 1);
        EXPECT_EQ(m_view.ChartType(), c.chartType) << c.style.toStdString();
        ASSERT_NE(m_view.Chart(), nullptr);
        EXPECT_EQ(m_view.Chart()->title(), "Client - summary chart");
        // The style box has to follow the type really drawn, so it reads "Pie" for the unknown
        // names.
        EXPECT_EQ(m_view.findChild<QComboBox*>("chartStyle")->currentText(),
                  c.chartType == 2    ? "Bar"
                  : c.chartType == 13 ? "Doughnut"
                  : c.chartType == 20 ? "Gantt"
                                      : "Pie");
    }
    // An unknown built-in name falls back silently, unlike a template that can't be read, which is
    // reported.
    EXPECT_TRUE(m_messages.Requests().isEmpty());
    EXPECT_EQ(Definition().ChartStyle, "Lines") << "the definition is not rewritten";
}

TEST_F(ChartViewTest, ATemplateIsReportedOnceAndDrawnAsAPieWithoutTitle)
{
    // "CST:" marks the rest of the style as the path of a template file.
    Definition().ChartStyle = "CST:/nowhere/house.chd";
    m_view.RefreshChart();
    // Stops the test when the list is empty, since the next lines index into it.
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_EQ(m_messages.Requests()[0].text,
              "Chart FX template file you specified in your chart options "
              "\"/nowhere/house.chd\" no longer exists, or is corrupted. Creating a default "
              "chart.");
    EXPECT_EQ(m_messages.Requests()[0].caption, "Chart Template");
    // The type combines several flags, so the mask picks out the icon part before comparing.
    EXPECT_EQ(m_messages.Requests()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(m_view.ChartType(), 5);
    EXPECT_TRUE(m_view.Chart()->title().isEmpty());
    EXPECT_FALSE(m_view.Data().axisMaximum.has_value());
    EXPECT_EQ(m_view.Data().labels.size(), 2);
    EXPECT_EQ(Definition().ChartStyle, "CST:/nowhere/house.chd");
    // A missing template is no failed chart: the user is told, but the view stays open.
    EXPECT_EQ(m_closes, 0);
}

TEST_F(ChartViewTest, ASavedTemplateDrawsLaterChartsWithItsTypeAndLook)
{
    MemoryProfile profile;
    m_view.show();
    m_view.RefreshChart();
    ASSERT_EQ(m_view.ChartType(), 2);
    auto* bars = qobject_cast<QAbstractBarSeries*>(m_view.Chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    // The colour and the legend side are set by hand on the drawn chart. Finding them again after
    // the refresh shows that they travelled through the template file.
    bars->barSets().value(0)->setColor(QColor(0x12, 0x34, 0x56));
    m_view.Chart()->legend()->setAlignment(Qt::AlignLeft);

    QTemporaryDir folder;
    FixedSavePrompt prompt;
    // Declared after the prompt so that it is destroyed first, while the prompt it points to still
    // exists.
    testsupport::ScopedSlot<&SetSaveFilePrompt> installed(&prompt);
    prompt.answer = folder.filePath("house.hct");
    Action("chartSaveTemplate")->trigger();
    EXPECT_EQ(prompt.offeredFilter, "Chart templates (*.hct)");
    EXPECT_EQ(prompt.offeredExtension, "hct");
    ASSERT_TRUE(QFile::exists(*prompt.answer));

    // Up to here the definition still asked for "DEF:Bar"; from now on the look has to come from
    // the file.
    Definition().ChartStyle = "CST:" + *prompt.answer;
    m_view.RefreshChart();
    EXPECT_TRUE(m_messages.Requests().isEmpty()) << "our own template is read";
    ASSERT_TRUE(m_view.Template().has_value());
    EXPECT_EQ(m_view.ChartType(), 2);
    // Looks the series up again instead of using the old pointer, which belongs to the chart as it
    // was before the refresh.
    bars = qobject_cast<QAbstractBarSeries*>(m_view.Chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->barSets().value(0)->color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(m_view.Chart()->legend()->alignment(), Qt::AlignLeft);
}

TEST_F(ChartViewTest, ADamagedOrForeignTemplateIsReportedAndDrawnInTheDefaultStyle)
{
    QTemporaryDir folder;
    // Three ways to be unreadable: bytes that are no JSON, JSON cut off in the middle, and valid
    // JSON with a foreign format name. The last one carries chartType 2, so ending at 5 shows that
    // its content was not used. The first literal is split because a hex escape takes in all hex
    // digits that follow, and the "C" of "Chart" would become part of it.
    const std::pair<const char*, QByteArray> files[] = {
        {"house.chd", QByteArray("\x01\x02"
                                 "Chart FX binary")},
        {"cut.hct", QByteArray(R"({"format": "hourloom-chart-template", "version": 1, "chartT)")},
        {"other.hct", QByteArray(R"({"format": "something else", "version": 1, "chartType": 2})")},
    };
    for (const auto& [name, bytes] : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out the buffered bytes, so the view reads the complete file.
        file.close();
        // A new recorder for each file makes the expected count of one belong to that file alone.
        RecordingMessageService messages;
        Definition().ChartStyle = "CST:" + folder.filePath(name);
        m_view.RefreshChart();
        ASSERT_EQ(messages.Requests().size(), 1) << name;
        EXPECT_EQ(messages.Requests()[0].caption, "Chart Template");
        EXPECT_EQ(m_view.ChartType(), 5) << name;
        EXPECT_FALSE(m_view.Template().has_value());
    }
}

TEST_F(ChartViewTest, ADefinitionThatIsNoChartLeavesTheStyleAlone)
{
    // The definition still names the bar style, type 2, so staying at 1 proves that
    // ApplyChartStyle did not read it for a summary report.
    m_view.SetGallery(1);
    Definition().ReportType = ReportDefinition::kSummary;
    EXPECT_EQ(m_view.ApplyChartStyle(), 0);
    EXPECT_EQ(m_view.ChartType(), 1);
}

TEST_F(ChartViewTest, AFailedChartStaysHiddenAndAsksToGoBackToTheList)
{
    m_view.RefreshChart();
    ASSERT_TRUE(m_view.IsChartShown());

    // Without a field to sum there is nothing to chart. The data of the successful refresh above
    // must be dropped too, not only hidden.
    Definition().SumIds.clear();
    m_view.RefreshChart();
    EXPECT_FALSE(m_view.IsChartShown());
    EXPECT_EQ(m_closes, 1);
    EXPECT_TRUE(m_view.Data().IsEmpty());

    // Restores the definition, so that cancelling is the only reason left for the second failure.
    Definition().SumIds = {IdEnum::Duration};
    m_progress.CancelAfterSteps(1);
    m_view.RefreshChart();
    EXPECT_FALSE(m_view.IsChartShown());
    EXPECT_EQ(m_closes, 2);
    // Reads the newest request, so the check does not depend on what the first failure may have
    // reported.
    EXPECT_EQ(m_messages.Requests().last().text, "Chart canceled.");
}

/// Every text the chart holds: its title, its axes' categories, its legend's labels, its
/// series' set and slice labels, and the texts and tooltips of the items it laid out.
QStringList ChartTexts(const QChart& chart)
{
    QStringList texts{chart.title()};
    for (QAbstractAxis* axis : chart.axes()) {
        // Only category axes hold names from the data; other kinds of axis are passed over.
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
            texts += categories->categories();
    }
    for (const QLegendMarker* marker : chart.legend()->markers())
        texts.append(marker->label());
    for (QAbstractSeries* series : chart.series()) {
        texts.append(series->name());
        if (const auto* bars = qobject_cast<const QAbstractBarSeries*>(series)) {
            for (const QBarSet* set : bars->barSets())
                texts.append(set->label());
        }
        if (const auto* pie = qobject_cast<const QPieSeries*>(series)) {
            for (const QPieSlice* slice : pie->slices())
                texts.append(slice->label());
        }
    }
    // Needs a chart that is already in a scene, as one shown in a QChartView is; otherwise scene()
    // is null.
    for (const QGraphicsItem* item : chart.scene()->items()) {
        texts.append(item->toolTip());
        // Graphics items need not be QObjects, so qobject_cast can't be used here. The two text
        // classes are unrelated, so an item matches at most one of these casts.
        if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(item))
            texts.append(text->toPlainText());
        if (const auto* text = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            texts.append(text->text());
    }
    return texts;
}

// The charts library measures every text it lays out again and again: a client name of
// millions of characters reaches it cut, as every view cuts it, in the axis labels, the legend,
// the title and so in the tooltips it makes of them; and Cancel still stops such a chart.
TEST_F(ChartViewTest, AClientOfMillionsOfCharactersIsDrawnCut)
{
    // 8 * 1024 * 1024 is 8,388,608 characters. The second client has one more at the very end, far
    // behind the cut, so both names look the same once shortened although they are different
    // clients.
    const QString longClient(8 * 1024 * 1024, u'x');
    AddTime(longClient, 1, 0);
    AddTime(longClient + u'y', 3, 0);
    m_view.show();
    for (const char* style : {"DEF:Bar", "DEF:Pie", "DEF:Gantt", "DEF:Pyramid"}) {
        Definition().ChartStyle = style;
        m_view.RefreshChart();
        ASSERT_TRUE(m_view.IsChartShown()) << style;
        EXPECT_EQ(m_view.Data().labels,
                  QStringList({"Acme", "Birch", ShownText(longClient), ShownText(longClient)}))
            << "two clients that differ after the cut stay two points";
        // Paints the view at once, without waiting for the event loop, so the chart's items are
        // laid out before their texts are collected.
        m_view.grab();
        qsizetype longest = 0;
        for (const QString& text : ChartTexts(*m_view.Chart()))
            longest = std::max(longest, text.size());
        // The lower bound keeps the test from passing emptily: if the client's name never reached
        // the chart, the longest text would be short and the upper bound would hold anyway.
        EXPECT_GE(longest, kShownTextLimit + 1) << style << ": the cut client reaches the chart";
        EXPECT_LE(longest, kShownTextLimit + 3) << style << ": cut, with its tell-apart marks";
    }
    EXPECT_TRUE(m_messages.Requests().isEmpty());

    // The long clients are still in the document, so this cancels the expensive chart itself.
    m_progress.CancelAfterSteps(1);
    m_view.RefreshChart();
    EXPECT_FALSE(m_view.IsChartShown());
    EXPECT_EQ(m_closes, 1);
    // value(0) gives an empty request when there is none, so a missing message fails the check
    // instead of crashing.
    EXPECT_EQ(m_messages.Requests().value(0).text, "Chart canceled.");
}

TEST_F(ChartViewTest, CloseAndEscapeHideTheLegendAndAskToGoBack)
{
    m_view.show();
    m_view.RefreshChart();
    ASSERT_TRUE(m_view.Chart()->legend()->isVisible());
    Action("chartClose")->trigger();
    EXPECT_EQ(m_closes, 1);
    EXPECT_FALSE(m_view.Chart()->legend()->isVisible());

    // Draws the chart again, so Escape is tried on an open chart and not on one that was just
    // closed.
    m_view.RefreshChart();
    // The key goes to the inner chart widget, not to the view around it, so the view has to catch
    // Escape from its child.
    QTest::keyClick(m_view.findChild<QChartView*>(), Qt::Key_Escape);
    EXPECT_EQ(m_closes, 2);
    EXPECT_EQ(FindCtl<QChartView>(&m_view, CChartView::kChartCtlId),
              m_view.findChild<QChartView*>());
}

TEST_F(ChartViewTest, ChoosingAStyleRedrawsTheSameDataAsThatType)
{
    m_view.RefreshChart();
    const size_t generations = m_progress.Opened().size();
    QComboBox* styles = m_view.findChild<QComboBox*>("chartStyle");
    const int pie = styles->findText("Pie");
    ASSERT_GE(pie, 0);
    // Changing the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the test emits it itself.
    styles->setCurrentIndex(pie);
    emit styles->activated(pie);
    EXPECT_EQ(m_view.ChartType(), 5);
    ASSERT_EQ(m_view.Chart()->series().size(), 1);
    EXPECT_NE(qobject_cast<QPieSeries*>(m_view.Chart()->series().first()), nullptr);
    // The redraw has to use the data already held: no further progress display may open.
    EXPECT_EQ(m_progress.Opened().size(), generations) << "no new data";
    EXPECT_EQ(Definition().ChartStyle, "DEF:Bar");
}

TEST_F(ChartViewTest, SaveWritesThePictureAsPngOrSvgByTheNameChosen)
{
    m_view.show();
    m_view.RefreshChart();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FixedSavePrompt prompt;
    testsupport::ScopedSlot<&SetSaveFilePrompt> installed(&prompt);

    MemoryProfile profile;
    prompt.answer = folder.filePath("hours.png");
    Action("chartSave")->trigger();
    EXPECT_EQ(prompt.offeredFilter, "PNG image (*.png);;SVG drawing (*.svg)");
    EXPECT_EQ(prompt.offeredExtension, "png");
    EXPECT_EQ(prompt.offeredFolder, DocumentsFolder()) << "never the program's layouts";
    const QImage picture(folder.filePath("hours.png"));
    ASSERT_FALSE(picture.isNull());
    // The picture has the size of the chart widget alone, not that of the whole view.
    EXPECT_EQ(picture.size(), m_view.findChild<QChartView*>()->size());

    // Only the name changes between the two saves. The prompt returns a path and no chosen filter,
    // so the extension has to decide the format.
    prompt.answer = folder.filePath("hours.svg");
    Action("chartSave")->trigger();
    EXPECT_EQ(prompt.offeredFolder, folder.path()) << "the folder chosen last for charts";
    QFile svg(folder.filePath("hours.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains("<svg"));
    // The name can be found in the file only if labels are written as text and not as outlines.
    EXPECT_TRUE(text.contains("Birch")) << "the labels are in the drawing";
    EXPECT_TRUE(m_messages.Requests().isEmpty());

    // The folder does not exist, so the file can't be written, and that has to be reported. The
    // list was empty until here, so the one request belongs to this save.
    prompt.answer = folder.filePath("no such folder/hours.png");
    Action("chartSave")->trigger();
    ASSERT_EQ(m_messages.Requests().size(), 1);
    EXPECT_TRUE(m_messages.Requests()[0].text.startsWith("The chart could not be saved"));
}

} // namespace chartviewtest
