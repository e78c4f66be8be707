#pragma once

// The program's report engine: prints the defined fields of each record as a row of the
// layout's columns, below the layout's title, header and column headings and above its footer
// and the page number. Pages are recorded first and then sent to the printer, a PDF file or the
// preview, which draws them again at every zoom.

#include "reporting/advanced/advanced_report_fields.h"
#include "reporting/advanced/report_engine.h"
#include "reporting/advanced/report_layout.h"
#include "reporting/printing/print_surface.h"

#include <QFont>
#include <QHash>

class QPrinter;

class LayoutReportEngine : public ReportEngine {
public:
    LayoutReportEngine();
    ~LayoutReportEngine() override;

    int JobOpen() override;
    void JobClose() override;
    void DefineFieldStart() override;
    void DefineField(const QString& name, const QString& value, int type) override;
    bool IsFieldUsed(const QString& name) const override;
    int PrintWithBoxStart(const QString& layoutFile, QWidget* owner, const QString& title) override;
    int PrintOptionsDialog(QWidget* owner, const QString& caption) override;
    QString PrintTarget() const override { return m_target; }
    QString PrinterName() const override;
    QString PrinterPort() const override;
    int LastPage() const override;
    int CurrentPage() const override { return m_nPage; }
    int Print() override;
    int SetBoxText(const QString& text, int percent) override;
    int PrintFields() override;
    int PrintFieldsEnd() override { return 0; }
    int PrintEnd() override;
    int PreviewDisplay(const QString& layoutFile, QWidget* owner) override;
    void PreviewDeleteFiles(const QString& layoutFile) override;
    int SelectFileDlg(QWidget* owner, const QString& title, int type, QString& path) override;
    int DefineLayout(QWidget* owner, const QString& title, const QString& path) override;

    /// Results of PrintWithBoxStart and PrintEnd.
    static constexpr int kLayoutUnreadable = -10;
    static constexpr int kOutputFailed = -11;

    QPrinter& Printer() { return *m_printer; }
    /// The pages of the job so far.
    const RecordedPrintSurface* Pages() const { return m_pages.get(); }
    /// Sends the job to `target` (kTargetPreview, kTargetPrinter or kTargetFile) without asking.
    void SetTarget(const QString& target) { m_target = target; }

private:
    void StartLayoutPage();
    void FinishLayoutPage();
    QString ShownValue(const QString& name) const;
    /// Numbers stand right in their columns, everything else left.
    int ColumnAlignment(const QString& field) const;

    ReportLayout m_layout;
    QList<AdvancedReportField> m_designerFields;
    QHash<QString, AdvancedReportField> m_values;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<RecordedPrintSurface> m_pages;
    QString m_target;
    QFont m_titleFont;
    QFont m_bodyFont;
    QFont m_headingFont;
    int m_nPage = 1;
    bool m_bPageOpen = false;
    int m_nRowsOnPage = 0;
    qreal m_y = 0;
    bool m_bOpen = false;
};
