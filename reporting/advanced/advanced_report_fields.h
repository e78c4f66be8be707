#pragma once

// The named, typed fields an advanced report gets for each record. The names are fixed: fields
// that carry a term are named by its default text, whatever the user renamed it to, so a layout
// binds its columns to names that stay.

#include <QList>
#include <QString>

class CERecord;
class CTRecord;
class CVORec;

struct AdvancedReportField {
    QString name;
    QString value;
    int type = 0;
};

/// The fields of a time record in their defined order; without a record, the designer's
/// sample values.
QList<AdvancedReportField> TimeRecordReportFields(const CTRecord* record);
/// The same for an expense record.
QList<AdvancedReportField> ExpenseRecordReportFields(const CERecord* record);
/// The fields of a time or expense record; empty for other records.
QList<AdvancedReportField> RecordReportFields(const CVORec& record);
/// The designer's fields of the program's current record kind.
QList<AdvancedReportField> DesignerReportFields();
