#pragma once

// The report commands of the main window: new, edit and saved reports of the four report types,
// the choice of the records a report covers, and the running of the report.

#include "core/records/record_id_lists.h"
#include "shell/commands/report_commands.h"

#include <QString>
#include <QStringList>

class CHourloomDoc;
class ExpenseRecordFilter;
class QWidget;
class ReportDefinition;
class TimeRecordFilter;

/// What the report commands use of the main window and of the dialogs they open, so the
/// commands run the same with the real window and in tests.
class ReportCommandHost {
public:
    virtual ~ReportCommandHost() = default;

    virtual QWidget* Owner() = 0;
    virtual CHourloomDoc& Document() = 0;
    /// Empty `ids`, then the checked rows / all rows of the record list in display order;
    /// false when the record list is not the active view.
    virtual bool GetCheckedRecordGuids(UnivDataRefCol& ids) = 0;
    virtual bool GetViewRecordGuids(UnivDataRefCol& ids) = 0;
    /// The Report Options sheet: 1 when the user finished it.
    virtual int ShowReportOptions(ReportDefinition& definition, int startPage, int wizard) = 0;
    /// The picker of one of `names`: 1 with the choice, else 2.
    virtual int PickName(const QString& title, const QStringList& names, QString& choice) = 0;
    /// The search dialog of the record kind over `filter`: 1 on OK.
    virtual int ShowTimeSearch(TimeRecordFilter& filter) = 0;
    virtual int ShowExpenseSearch(ExpenseRecordFilter& filter) = 0;
    /// The printer check before an advanced report: 0 stops it.
    virtual int CheckPrinterDrivers() = 0;
    virtual int PrintAdvancedReport(ReportDefinition& definition) = 0;
    /// Lets the user design a layout file (a new one too with `allowNew`).
    virtual void DesignReportLayout(bool allowNew) = 0;
    /// The report view with the document's HTML report / the chart view.
    virtual void ShowReportView() = 0;
    virtual void ShowChartView() = 0;
};

/// The handlers of the report commands over the document's one report definition.
class ReportCommandFlow : public ReportCommands {
public:
    explicit ReportCommandFlow(ReportCommandHost& host);

    void OnReportNewSummary() override;
    void OnReportNewRecordList() override;
    void OnReportNewAdvanced() override;
    void OnReportNewChart() override;
    void OnReportEditSummary() override;
    void OnReportEditRecordList() override;
    void OnReportEditAdvanced() override;
    void OnReportEditChart() override;
    void OnReportSavedSummary() override;
    void OnReportSavedRecordList() override;
    void OnReportSavedAdvanced() override;
    void OnReportSavedChart() override;
    void OnNewReportLayout() override;
    void OnEditReportLayout() override;

    /// Fills the definition's `RecordGuids` by its record choice: the checked rows, all rows of
    /// the record list, or the records a search finds. 1 when there is at least one record;
    /// 0 otherwise, after saying why unless the user cancelled a search.
    int CheckReportRecords(ReportDefinition& definition);
    /// Shows the chart view, which builds its chart from the document's definition. 1.
    int RunChartReport(ReportDefinition& definition);

private:
    /// The printer check of an advanced report, then the document's definition reset to the
    /// type with all view records as its choice; null when the check stopped the command.
    ReportDefinition* StartDefinition(qint32 type);
    /// The new, edit and saved sequences of one report type.
    void NewReport(qint32 type);
    void EditReport(qint32 type);
    void SavedReport(qint32 type);
    /// Checks the records and runs the report of the definition's type.
    void CheckAndRun(ReportDefinition& definition);
    void RunReport(ReportDefinition& definition);
    /// The records a search finds, the saved one of the definition or one the user fills in.
    bool FindRecords(const ReportDefinition& definition, UnivDataRefCol& ids);
    /// Tells the user why there is nothing to report.
    void NothingToReport(int textId);

    ReportCommandHost& m_host;
};
