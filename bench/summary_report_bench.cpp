// The HTML reports against loading 100,000 time records: each repetition reloads the document,
// then runs the whole report. The summary by client and project covers every record (look-up,
// sort by client and project, grouping, totals and the page); it is also set against the same
// grouping and sums made raw over the same loaded records (a hash of clients and projects, the
// groups sorted and written as an HTML table by a plain loop), and, on a second line, against
// one GROUP BY through the SQLite C API on an open connection, its rows written the same way. The
// record list covers 10,000 of the records (look-up, sort by date and client, one block per record
// and the page). Medians over the repetitions, with the lowest and highest ratio seen. The
// handheld's summary of 10,000 of the records (its column numbers and terms, its message pump
// between records) is set against the desktop's summary of the same records in the same repetition.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/report_definition.h"
#include "core/records/data_source_mixin.h"
#include "core/records/table_names.h"
#include "core/records/time_record.h"
#include "core/values/build_variant.h"
#include "core/values/resource_strings.h"
#include "core/widgets/progress_window.h"
#include "reporting/html/record_list_report.h"
#include "reporting/html/summary_report.h"
#include "resources/string_ids.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {

using benchsupport::kRecords;
using benchsupport::Median;
using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

benchsupport::TimeRecordDatabase& summaryFixture()
{
    static benchsupport::TimeRecordDatabase made;
    return made;
}

/// One group of the raw summaries written as a row of an HTML table.
void AppendRawGroup(QString& html, const QString& client, const QString& project, int count,
                    double amount, int minutes)
{
    html += QStringLiteral("<tr><td>") + client.toHtmlEscaped() + QStringLiteral("</td><td>") +
            project.toHtmlEscaped() + QStringLiteral("</td><td>") + QString::number(count) +
            QStringLiteral("</td><td>") + QString::number(amount, 'f', 2) +
            QStringLiteral("</td><td>") + QString::number(minutes / 60) + u':' +
            QString::number(minutes % 60).rightJustified(2, u'0') + QStringLiteral("</td></tr>");
}

/// The summary made raw over the loaded records the summary reads: each record's count, amount
/// and effective minutes added to its client's and project's group (two hash look-ups), the
/// groups sorted by client and project as the summary sorts them (case folded) and written as
/// rows of an HTML table; the groups written.
int RawLoadedSummary(const QList<DocItem>& records, QString& html)
{
    struct Group {
        QString client;
        QString project;
        int count = 0;
        double amount = 0;
        int minutes = 0;
    };
    std::vector<Group> groups;
    QHash<QString, QHash<QString, size_t>> byClient;
    for (const CVORec* each : records) {
        const auto* record = static_cast<const CTRecord*>(each);
        QHash<QString, size_t>& projects = byClient[record->m_strClient];
        const auto found = projects.constFind(record->m_strProject);
        size_t index = 0;
        if (found == projects.cend()) {
            index = groups.size();
            projects.insert(record->m_strProject, index);
            groups.push_back({record->m_strClient, record->m_strProject});
        } else {
            index = *found;
        }
        Group& group = groups[index];
        ++group.count;
        if (record->m_fAmount >= 0)
            group.amount += record->m_fAmount;
        const CTSpan& effective = record->Spans().Effective();
        if (effective.IsSet())
            group.minutes += effective.Hours() * 60 + effective.Minutes();
    }
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        const int client = a.client.compare(b.client, Qt::CaseInsensitive);
        return client != 0 ? client < 0 : a.project.compare(b.project, Qt::CaseInsensitive) < 0;
    });
    html = QStringLiteral("<html><body><table>");
    for (const Group& group : groups)
        AppendRawGroup(html, group.client, group.project, group.count, group.amount, group.minutes);
    html += QStringLiteral("</table></body></html>");
    return static_cast<int>(groups.size());
}

/// The summary made raw by SQL: the records grouped by client and project with their count,
/// amount and effective minutes summed by one GROUP BY read from the file, each group written
/// as a row of an HTML table; the groups written.
int RawSqlSummary(sqlite3* db, QString& html)
{
    const auto column = [](int id) { return GetResString(id).toUtf8(); };
    const QByteArray client = column(ids::IDS_FLD_CLIENT);
    const QByteArray project = column(ids::IDS_FLD_PROJECT);
    const QByteArray sql =
        "SELECT " + client + ", " + project + ", COUNT(*), SUM(" + column(ids::IDS_FLD_AMOUNT) +
        "), SUM(" + column(ids::IDS_FLD_DURATION_HRS) + " * 60 + " +
        column(ids::IDS_FLD_DURATION_MINS) + " - " + column(ids::IDS_FLD_BREAK_HRS) + " * 60 - " +
        column(ids::IDS_FLD_BREAK_MINS) + ") FROM " + table_names::MakeTableName(0).toUtf8() +
        " GROUP BY " + client + ", " + project + " ORDER BY " + client + ", " + project;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr) != SQLITE_OK)
        qFatal("raw summary: %s", sqlite3_errmsg(db));
    const auto text = [select](int index) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, index)),
                                 sqlite3_column_bytes(select, index));
    };
    html = QStringLiteral("<html><body><table>");
    int groups = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        AppendRawGroup(html, text(0), text(1), sqlite3_column_int(select, 2),
                       sqlite3_column_double(select, 3), sqlite3_column_int(select, 4));
        ++groups;
    }
    html += QStringLiteral("</table></body></html>");
    sqlite3_finalize(select);
    return groups;
}

void BM_SummaryAgainstLoad(benchmark::State& state)
{
    benchsupport::TimeRecordDatabase& made = summaryFixture();
    CHourloomDoc& doc = made.doc;
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(made.file).constData(), &raw,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        qFatal("raw open: %s", sqlite3_errmsg(raw));
    std::vector<double> loads;
    TimesAgainstBaseline summary;
    TimesAgainstBaseline againstLoaded;
    TimesAgainstBaseline againstSql;
    for (auto _ : state) {
        const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        const ReportDefinition definition = benchsupport::SummaryByClientAndProject(doc);
        if (definition.RecordGuids.size() != kRecords) {
            qFatal("visible records: %lld", static_cast<long long>(definition.RecordGuids.size()));
        }
        int shown = 0;
        const double summaryMs = MillisecondsOf(
            [&] { GenerateSummaryReport(nullptr, doc, definition, [&shown] { ++shown; }); });
        if (shown != 1 || doc.GetReportBuffer().Html().isEmpty()) {
            qFatal("the summary was not shown");
        }
        QString loadedPage;
        int groups = 0;
        const double loadedMs =
            MillisecondsOf([&] { groups = RawLoadedSummary(doc.GetVisibleRecords(), loadedPage); });
        QString sqlPage;
        int sqlGroups = 0;
        const double sqlMs = MillisecondsOf([&] { sqlGroups = RawSqlSummary(raw, sqlPage); });
        if (groups == 0 || sqlGroups != groups) {
            qFatal("the raw summaries found %d and %d groups", groups, sqlGroups);
        }
        summary.Add(summaryMs, load);
        againstLoaded.Add(summaryMs, loadedMs);
        againstSql.Add(summaryMs, sqlMs);
        state.counters["groups"] = groups;
        loads.push_back(load);
        state.SetIterationTime(load / 1000);
    }
    state.counters["load_ms"] = Median(loads);
    summary.Report(state, "summary", "load", 0.4);
    againstLoaded.Report(state, "summary", "raw_loaded", 1.5);
    againstSql.Report(state, "summary", "raw_group_by", 1.5);
    sqlite3_close(raw);
}

BENCHMARK(BM_SummaryAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

constexpr qsizetype kListedRecords = 10000;

ReportDefinition recordListOfTenThousand(const CHourloomDoc& doc)
{
    ReportDefinition definition;
    definition.ReportType = ReportDefinition::kRecordList;
    definition.Title = QStringLiteral("Records");
    definition.SortIds = {ReportSortKey(IdEnum::Date, SortOrderSpec::kAscending),
                          ReportSortKey(IdEnum::TimeClient, SortOrderSpec::kAscending)};
    const auto& visible = doc.GetVisibleRecords();
    for (qsizetype i = 0; i < visible.size() && i < kListedRecords; ++i) {
        definition.RecordGuids.append(visible[i]->GetId());
    }
    return definition;
}

void BM_RecordListAgainstLoad(benchmark::State& state)
{
    CHourloomDoc& doc = summaryFixture().doc;
    std::vector<double> loads;
    TimesAgainstBaseline list;
    for (auto _ : state) {
        const double load = MillisecondsOf([&doc] { doc.LoadRecords(0, 0); });
        doc.SetTimeFilter(TimeRecordFilter());
        const ReportDefinition definition = recordListOfTenThousand(doc);
        if (definition.RecordGuids.size() != kListedRecords) {
            qFatal("listed records: %lld", static_cast<long long>(definition.RecordGuids.size()));
        }
        int shown = 0;
        list.Add(MillisecondsOf([&] {
                     GenerateRecordListReport(nullptr, doc, definition, [&shown] { ++shown; });
                 }),
                 load);
        if (shown != 1 ||
            doc.GetReportBuffer().Html().count(QStringLiteral("</tr></table>")) < kListedRecords) {
            qFatal("the record list was not shown whole");
        }
        state.counters["page_chars"] = static_cast<double>(doc.GetReportBuffer().Html().size());
        loads.push_back(load);
        state.SetIterationTime(load / 1000);
    }
    state.counters["load_ms"] = Median(loads);
    list.Report(state, "record_list", "load", 0.5);
}

BENCHMARK(BM_RecordListAgainstLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

constexpr qsizetype kHandheldSummaryRecords = 10000;

/// One summary run of `definition`, shown once and not empty; its milliseconds.
double TimedSummary(CHourloomDoc& doc, const ReportDefinition& definition)
{
    int shown = 0;
    doc.GetReportBuffer().Clear();
    const double ms = MillisecondsOf(
        [&] { GenerateSummaryReport(nullptr, doc, definition, [&shown] { ++shown; }); });
    if (shown != 1 || doc.GetReportBuffer().Html().isEmpty()) {
        qFatal("the summary was not shown");
    }
    return ms;
}

void BM_HandheldSummaryAgainstDesktop(benchmark::State& state)
{
    CHourloomDoc& doc = summaryFixture().doc;
    doc.LoadRecords(0, 0);
    doc.SetTimeFilter(TimeRecordFilter());
    ReportDefinition definition = benchsupport::SummaryByClientAndProject(doc);
    definition.RecordGuids.resize(kHandheldSummaryRecords);
    TimesAgainstBaseline handheld;
    std::vector<double> desktop;
    for (auto _ : state) {
        const double desktopMs = TimedSummary(doc, definition);
        const QString desktopPage = doc.GetReportBuffer().Html();
        double handheldMs = 0;
        {
            // The device pumps its messages between records, as its long operations do.
            const ProgressFactory previous = SetProgressFactory([](QWidget*, const QString&, bool) {
                return std::unique_ptr<ProgressWindow>(std::make_unique<HiddenProgressWindow>([] {
                    QCoreApplication::sendPostedEvents();
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
                }));
            });
            SetBuildVariant(BuildVariant::Handheld);
            handheldMs = TimedSummary(doc, definition);
            SetBuildVariant(BuildVariant::Desktop);
            SetProgressFactory(previous);
        }
        if (doc.GetReportBuffer().Html().count(QStringLiteral("<tr")) !=
            desktopPage.count(QStringLiteral("<tr"))) {
            qFatal("the handheld's summary has other rows than the desktop's");
        }
        handheld.Add(handheldMs, desktopMs);
        desktop.push_back(desktopMs);
        state.SetIterationTime(handheldMs / 1000);
    }
    state.counters["desktop_summary_ms"] = Median(desktop);
    handheld.Report(state, "handheld_summary", "desktop_summary", 1.2);
}

BENCHMARK(BM_HandheldSummaryAgainstDesktop)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
