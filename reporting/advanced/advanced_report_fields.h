#pragma once

// The named, typed fields an advanced report gets for each record. Most names are the user's
// terms for the record fields, so renaming a term renames the field that layouts refer to.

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
