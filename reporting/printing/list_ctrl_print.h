#pragma once

// Printing the record list as it is shown: its rows as a table over as many pages as needed.
// A list wider than the page is split into groups of columns; each group prints on pages of its
// own with the first column repeated, and page numbers run on across the groups.

#include "reporting/printing/print_job.h"

#include <QList>

class QAbstractItemView;
class QModelIndex;
class QWidget;

/// One group of list columns: the repeated leading columns first, then the group's columns in
/// list order.
using ListColumnGroup = QList<int>;

/// Splits columns of on-screen widths `widths` into groups, each led by the first `repeated`
/// columns: the running sum starts at their width, a column joins the group whose sum it brings
/// past `budget` (screen pixels), and the next group starts after it. A list of no more columns
/// than those repeated prints them alone.
QList<ListColumnGroup> SplitListColumnGroups(const QList<int>& widths, double budget,
                                             int repeated = 1);

/// The width budget in screen pixels for a page whose content is `contentWidth` print units
/// wide, on a screen of `pixelsPerCm`: two thirds of the content's width in centimetres.
double ListColumnBudget(double pixelsPerCm, int contentWidth);

class CListCtrlPrintJob : public GPrintJobBase {
public:
    /// `silent` prints to the default printer without a dialog.
    CListCtrlPrintJob(QAbstractItemView* list, bool silent);

    int ColumnCount() const { return m_nColumns; }

protected:
    bool GetPrintDialog() override;
    std::unique_ptr<PrintSurface> CreatePrinterDC() override;
    bool StartDocument() override;
    void PrintPages() override;
    QString GetDocInfo() const override;

    QAbstractItemView* m_list;
    int m_nColumns = 0;
    bool m_bSilent = false;
};

class CListCtrlDataPage : public GPrintUnit {
public:
    CListCtrlDataPage(GPrintJobBase& job, QAbstractItemView* list, ListColumnGroup columns);

    int Print() override;
    int DefineColumns() override;
    void CreateFonts() override;
    void ComputeMetrics() override;
    void StartPage() override;
    void PrintHeadings(unsigned format, int decoration) override;
    void PrintHeader() override;
    void PrintFooter() override;

private:
    QAbstractItemView* m_list;
    ListColumnGroup m_columns;
    QFont m_headingsFont;
    QFont m_bodyFont;
    QFont m_headerFont;
    QFont m_footerFont;
};

/// The on-screen widths of a list's shown columns, in list order, and their indexes.
struct ListColumns {
    QList<int> indexes;
    QList<int> widths;
};
ListColumns ShownListColumns(const QAbstractItemView* list);
/// How many of a list's leading shown columns each group repeats: what its model says, at least 1.
int RepeatedListColumns(const QAbstractItemView* list);
/// A cell's text on paper: the model's printed text where it has one, else the display text, on
/// one line (its line breaks and tabs print as spaces) and of at most 200 characters.
QString PrintedCellText(const QModelIndex& index);

/// Tells the user that the printer did not start the document.
void ReportPrintStartFailed(QWidget* owner);

/// Makes the record list's print command print through CListCtrlPrintJob.
void InstallListPrinting();
