#pragma once

// A small printing framework: a job chooses the printer, opens the document and calls its
// PrintPages hook; units print into the job's pages with columns, headings, rows of cells that
// wrap across pages, header and footer bands and formatted text lines. Every measure is in
// print units (600 per inch, print_surface.h).

#include "reporting/printing/list_print_job.h"
#include "reporting/printing/print_surface.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QPrinter;

/// Text format bits of cells, headings and text lines.
inline constexpr unsigned kPrintAlignCenter = 0x1;
inline constexpr unsigned kPrintAlignRight = 0x2;
/// A cell drawn with this bit wraps when its text is wider than the cell.
inline constexpr unsigned kPrintEditControl = 0x2000;
/// A one-line cell drawn with this bit whose text is wider than the cell ends in an ellipsis
/// where it is cut, as the lists on screen cut their cells.
inline constexpr unsigned kPrintEndEllipsis = 0x4000;

class GPrintJobBase : public GPrintJob {
public:
    /// Result when the print-to-file name was not chosen.
    static constexpr int kOutputFileNotChosen = kDocumentFailed;
    /// Job flag bits.
    static constexpr int kOwnsSettings = 0x1;
    static constexpr int kPageOpen = 0x2;

    GPrintJobBase();
    ~GPrintJobBase() override;

    /// 0 printed, 1 cancelled in the print dialog, 2 failure, 3 output file not chosen.
    int Print() final;

    QPrinter& Printer() { return *m_printer; }
    PrintSurface* Surface() const { return m_surface.get(); }

    QRect m_rectContent;
    QRect m_rectPage;
    /// The page less the margins: what units divide between columns.
    QRect m_rectDraw;
    QPoint m_pt;
    int m_nFlags = 0;
    QString m_strOutputFile;
    /// The number of the page being printed; runs on across all units of the job.
    int m_nCurPage = 1;

protected:
    /// True when the print dialog is to be shown; false prints without a dialog.
    virtual bool GetPrintDialog() { return true; }
    virtual bool InitPrintDialog() { return true; }
    /// 1 (OK) or 2 (Cancel).
    virtual int ShowPrintDialog();
    /// Whether the chosen printer is a file (a PDF).
    virtual bool PrintsToFile() const;
    /// 1 with the output file (when printing to a file), 0 when none was chosen.
    virtual int GetOutputFile(QString& path);
    /// Asks for the file to print into; empty when cancelled.
    virtual QString PromptOutputFile();
    virtual std::unique_ptr<PrintSurface> CreatePrinterDC();
    virtual void OnBeginDoc() {}
    virtual void OnEndPrinting(bool aborted);
    virtual bool StartDocument();
    virtual void EndDocument(bool abort);
    virtual void ComputePageArea();
    virtual bool GetMargins(QMargins& margins) const;
    virtual QString GetDocInfo() const { return {}; }
    virtual void PrintPages() {}
    /// Prints on the system's default printer without asking.
    void UseDefaultPrinter();

private:
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<PrintSurface> m_surface;
};

struct tagPrintColumnDef {
    static constexpr int kGap = 0x1;
    static constexpr int kWrap = 0x2;

    QString heading;
    /// The part of a wrapped cell that did not fit on the page.
    QString pending;
    double fraction = 0;
    int width = 0;
    int x = 0;
    int flags = kGap;
};

struct tagPrintTextLine {
    static constexpr int kPageBreakFirst = 0x1;
    static constexpr int kAdvance = 0x2;

    QString text;
    unsigned format = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    /// 0 means the body line height.
    int lineHeight = 0;
    int flags = 0;
};

struct tagPrintOutlineItem {
    static constexpr int kLeader = 0x1;
    static constexpr int kShowNumber = 0x2;

    QString text;
    int flags = 0;
    QList<tagPrintOutlineItem> children;
    int number = 0;
};

/// Splits a text line at its control characters: 0x1C puts a dot leader before the next
/// segment, 0x1E right-aligns it, 0x1F centres it, a line feed starts a new line; each of the
/// first three doubled stands for itself.
class GPrintTextLineParser {
public:
    static constexpr QChar kLeader = QChar(0x1C);
    static constexpr QChar kRight = QChar(0x1E);
    static constexpr QChar kCenter = QChar(0x1F);

    struct Segment {
        QString text;
        /// 0 left, kPrintAlignCenter or kPrintAlignRight.
        unsigned align = 0;
        bool leader = false;
        bool newLine = false;
    };
    static QList<Segment> Parse(const QString& text);
};

class GPrintUnit {
public:
    explicit GPrintUnit(GPrintJobBase& job);
    virtual ~GPrintUnit();

    virtual int Print();
    virtual int DefineColumns();
    virtual void CreateFonts() {}
    virtual void ComputeMetrics() {}
    virtual void InsertPrintCol(int position, const QString& heading, double fraction, int set = 0);
    virtual void StartPage();
    virtual void EndPage();
    virtual void EjectPage(bool count);
    /// -1 stands for the heading line height, -2 for the body line height. 1 when a new page
    /// was started.
    virtual int CheckPageBreak(int height);
    virtual void FlushPendingText(bool carry);
    virtual void NewPage();
    virtual void PrintCol(int index, const QString& text, unsigned format);
    /// Draws a cell's text and returns the height it used.
    virtual int DrawCellText(tagPrintColumnDef& column, const QRect& rect, const QString& text,
                             unsigned format);
    virtual void PrintHeadings(unsigned format, int decoration);
    virtual void PrintHeadingText(const QRect& rect, const QString& heading, unsigned format);
    virtual void DecorateHeading(const QRect&, const tagPrintColumnDef&) {}
    virtual void PrintFooter() {}
    virtual void PrintHeader() {}
    virtual void ComputeContentArea();
    virtual void PrintTextLine(const tagPrintTextLine& line);
    virtual void PrintOutline(const QList<tagPrintOutlineItem>& items, int level);
    virtual void PrintOutlineItem(const tagPrintOutlineItem& item, int level);
    /// The font (null for the one selected), indent and line height (0: the text's height)
    /// of an outline line.
    virtual void GetOutlineStyle(const QFont*& font, int& indent, int& height,
                                 const tagPrintOutlineItem& item, int level);

    void PrintHeaderText(const QString& text);
    void PrintFooterText(const QString& text);

    /// Selects `font` for drawing and for the measuring of cells.
    void SelectFont(const QFont& font);
    const QFont& CurrentFont() const { return m_font; }
    /// The longest prefix of `text` no wider than `width` in the current font.
    QString FittingPrefix(const QString& text, int width) const;
    int TextWidth(const QString& text) const;
    int TextHeight() const;

    const std::vector<tagPrintColumnDef>* CurrentColumns() const;
    int RowHeight() const { return m_nRowHeight; }

    int m_nHeadingLine = 0;
    int m_nBodyLine = 0;
    int m_nHeaderLine = 0;
    int m_nFooterLine = 0;
    int m_nHeaderBand = 0;
    int m_nFooterBand = 0;
    int m_nMarginLeft = 0;
    int m_nMarginRight = 0;

protected:
    GPrintJobBase& m_job;
    PrintSurface& Surface() const { return *m_job.Surface(); }
    std::vector<std::vector<tagPrintColumnDef>> m_columnSets;
    int m_nCurrentSet = -1;
    int m_nRowHeight = 0;

private:
    std::vector<tagPrintColumnDef>* Columns();
    int DrawWrappedText(tagPrintColumnDef& column, QRect rect, const QString& text,
                        unsigned format);
    bool m_bHeadingsGuard = false;
    bool m_bCarrying = false;
    QFont m_font;
};

/// Selects a font into a unit for a scope and puts the previous one back at its end.
class GPrintFontScope {
public:
    GPrintFontScope(GPrintUnit& unit, const QFont& font);
    ~GPrintFontScope();
    GPrintFontScope(const GPrintFontScope&) = delete;
    GPrintFontScope& operator=(const GPrintFontScope&) = delete;

private:
    GPrintUnit& m_unit;
    QFont m_previous;
};
