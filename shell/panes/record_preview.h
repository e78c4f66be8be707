#pragma once

#include "core/records/record_id_lists.h"

#include <QList>
#include <QString>

#include <functional>

class CERecord;
class CHourloomDoc;
class CRecordDate;
class CTRecord;
class CVORec;
class TerminologyMap;

/// One item of a line of the record preview card.
struct PreviewItem {
    enum class Kind {
        Icon,       ///< the record icon that opens the first line
        LabelValue, ///< a bold label and its value
        Flag,       ///< a check icon, set or clear, and a label
    };
    Kind kind = Kind::LabelValue;
    QString label;
    QString value;
    bool set = false;
};
using PreviewLine = QList<PreviewItem>;

/// The date text followed by the day's short name in parentheses, "05/14/2024 (Tue)"; the
/// text alone when the date is not valid.
QString PreviewDateText(const CRecordDate& date);

/// The four lines of a time record's card. Labels of fields that have a term take the term the
/// user assigned, else their default.
QList<PreviewLine> TimeCardLines(const CTRecord& record, const TerminologyMap* terms);
/// The four lines of an expense record's card; `metric` names a distance "Km", else "Miles".
QList<PreviewLine> ExpenseCardLines(const CERecord& record, const TerminologyMap* terms,
                                    bool metric);

/// Which record the preview shows. It keeps the record's identifier and kind, never the
/// record: the card looks the record up each time it is drawn.
class RecordPreviewState {
public:
    using DocumentLookup = std::function<const CHourloomDoc*()>;

    explicit RecordPreviewState(DocumentLookup document);

    /// Follows a change notice; true when the shown record was set again or cleared.
    bool OnUpdate(int hint, const VORecPtrCol* ids);
    /// Shows the record of `id` when the document has it and it is of the current kind;
    /// otherwise shows none.
    void ShowRecord(const QString& id);

    bool HasTimeRecord() const { return m_hasTimeRecord; }
    bool HasExpenseRecord() const { return m_hasExpenseRecord; }
    const QString& ShownId() const { return m_shownId; }
    /// The shown record when it is of the current kind and the document still has it; null
    /// when the card shows no record.
    const CVORec* RecordToDraw() const;

private:
    /// Whether the card shows a record of the current kind with identifier `id`.
    bool IsShown(const QString& id) const;

    DocumentLookup m_document;
    QString m_shownId;
    bool m_hasTimeRecord = false;
    bool m_hasExpenseRecord = false;
};
