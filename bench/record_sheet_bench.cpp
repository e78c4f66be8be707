// Opening the handheld's time record sheet on a record against opening the desktop's time record
// dialog on the same record, in the same repetition: each is made, shows what the record holds
// and is drawn once, then closed. The sheet makes only its first page when it opens; the
// dialog makes all its controls. Medians over the repetitions with the lowest and highest ratio.

#include "bench/bench_support.h"
#include "core/records/time_record.h"
#include "core/values/resource_strings.h"
#include "entry/time/time_record_dialog.h"
#include "entry/time/time_record_sheet.h"
#include "platform/resource_library.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

CTRecord RecordToOpen()
{
    CTRecord record;
    record.GenUnique();
    record.m_Date.Set(3, 14, 2026);
    record.SetStartTime(9, 0, false);
    record.SetEndTime(11, 30, false);
    record.m_strClient = QStringLiteral("Acme");
    record.m_strProject = QStringLiteral("Roof");
    record.m_strTask = QStringLiteral("Survey");
    record.m_bBillable = true;
    record.SetRate(80);
    record.m_strNote = QStringLiteral("Checked the tiles on the north side.");
    return record;
}

/// Shows `window`, lets it draw once and closes it.
void ShowOnce(QWidget& window)
{
    window.show();
    QApplication::processEvents();
    window.close();
}

void BM_TimeSheetAgainstDesktopDialog(benchmark::State& state)
{
    ResourceLibrary library;
    if (!library.Load(QStringLiteral(HOURLOOM_HANDHELD_FOLDER)))
        qFatal("no handheld resource library: %s", qPrintable(library.ErrorString()));
    const ResourceModule* previous = GetResourceModule();
    SetResourceModule(library.Module());
    TimesAgainstBaseline sheet;
    for (auto _ : state) {
        CTRecord record = RecordToOpen();
        CTRecord picker;
        CTRecord duration;
        QString dialogShows;
        const double dialogMs = MillisecondsOf([&] {
            TimeRecordDialog dialog(nullptr, record, picker, duration, time_dialog::kEdit, false);
            ShowOnce(dialog);
            dialogShows = dialog.ControlText(time_dialog::kClient);
        });
        QString sheetShows;
        double sheetMs = 0;
        {
            const benchsupport::HandheldVariant handheld;
            sheetMs = MillisecondsOf([&] {
                TimeRecordSheet opened(nullptr, record, picker, duration, time_dialog::kEdit,
                                       false);
                opened.SetActivePage(0);
                ShowOnce(opened);
                sheetShows = opened.ControlText(time_dialog::kStart);
            });
        }
        if (dialogShows != QStringLiteral("Acme") || sheetShows.isEmpty())
            qFatal("the record was not shown");
        sheet.Add(sheetMs, dialogMs);
        state.SetIterationTime(sheetMs / 1000);
    }
    sheet.Report(state, "time_sheet_open", "desktop_dialog_open", 1.0);
    SetResourceModule(previous);
}

BENCHMARK(BM_TimeSheetAgainstDesktopDialog)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
