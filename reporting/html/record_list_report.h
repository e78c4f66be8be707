#pragma once

// The record-list report: every record of a definition as its own small block of HTML tables
// (the main line, the billing or distance and payment details, the note) under a heading of
// the user's terms, framed like every report page.

#include "core/document/record_sort.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CERecord;
class CHourloomDoc;
class CTRecord;
class QWidget;
class ReportDefinition;
class TerminologyMap;

class CHTMLFullRecReportGen {
public:
    /// Without a terminology map the headings and labels use the built-in texts.
    explicit CHTMLFullRecReportGen(const TerminologyMap* terms);
    virtual ~CHTMLFullRecReportGen();

    /// The blocks are written as the bytes of the report file: Latin-1, every other character
    /// as a character reference.
    /// Replaces `text` with the blocks of `records` (all of one kind, in the order given) under
    /// their heading. With a progress owner a progress window with Cancel runs beside it. 1 when
    /// every record was written; 0 when the user cancelled (`text` holds what was written).
    int Generate(QByteArray& text, const SortableRecCol& records, bool expense,
                 std::optional<QWidget*> progressOwner);

    QString GetTimeHeading() const;
    QString GetExpenseHeading() const;

    /// Appends the blocks of `records` under their heading to `text`, as Generate does after
    /// emptying it.
    int GenerateRecords(QByteArray& text, const SortableRecCol& records, bool expense,
                        std::optional<QWidget*> progressOwner);

    /// Append one record's block and flip the kind's row shading.
    void WriteTimeRecord(QByteArray& text, const CTRecord& record);
    void WriteExpenseRecord(QByteArray& text, const CERecord& record);

    /// Whether the next block of each kind gets the shaded row. The two switches live for the
    /// whole program run, so a report goes on where the one before stopped.
    static bool& TimeRowShaded();
    static bool& ExpenseRowShaded();

private:
    struct Pieces;
    class Writer;

    /// A term of the map, or `fallback` without a map.
    QString Term(int fieldId, int fallbackId) const;
    /// The heading label of a flag: the first four characters of the term the user assigned,
    /// else the short built-in label.
    QString FlagLabel(int fieldId, int shortLabelId) const;

    const TerminologyMap* m_terms;
    QString m_timeHeading;
    QString m_expenseHeading;
    /// The fixed pieces of the blocks, made once for all of them.
    std::unique_ptr<const Pieces> m_pieces;
};

/// Runs the record-list report of the definition's `RecordGuids`, in the order of its sort keys,
/// under a progress window owned by `mainFrame`, writes the page into the document's buffer and
/// calls `showReport`. 1 when the page was shown; 0, with the buffer unchanged, when a record is
/// no longer there (silently) or the user cancelled (after saying so).
int GenerateRecordListReport(QWidget* mainFrame, CHourloomDoc& document,
                             const ReportDefinition& definition,
                             const std::function<void()>& showReport);
