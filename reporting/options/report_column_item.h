#pragma once

#include "core/document/report_column_ids.h"

#include <QString>

/// One row of a report options list of columns: the column, its caption and its check box
/// (a column to group by or add up, or a sort key that sorts descending).
struct ColumnCheckItem {
    IdEnum id;
    QString caption;
    bool checked = false;
};
