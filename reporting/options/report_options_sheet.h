#pragma once

// How the Report Options sheet is put together: which pages a report type gets, in which order,
// tabbed or as a wizard.

#include "core/widgets/property_sheet.h"

#include <QList>
#include <QtGlobal>

#include <memory>

class QWidget;
class ReportDefinition;

enum class ReportOptionsPage {
    Intro,
    Data,
    Sort,
    ChartStyle,
    Definition,
    Layout,
    Text,
    SaveRestore,
    Completion,
};

/// The pages of a report type, in sheet order; a wizard opens with the intro and closes with
/// the completion page. A type outside the known ones gets the record-list pages.
QList<ReportOptionsPage> ReportOptionsPageOrder(qint32 reportType, bool wizard);

/// The sheet over `definition`, ready to run, opening on `startPage` (counted over its pages).
std::unique_ptr<PropertySheet>
BuildReportOptionsSheet(QWidget* parent, ReportDefinition& definition, int startPage, bool wizard);
