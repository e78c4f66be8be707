/*
 * Edits one layout in memory against the list of field names the report defines. Column changes
 * check their index or field first and leave the layout as it was when the check fails.
 * UnusedFields and UnknownFields compare both lists afresh on every call, so there is nothing to
 * update after a change.
 */
#include "reporting/advanced/layout_designer.h"

#include <algorithm>
#include <utility>

ReportLayoutDesigner::ReportLayoutDesigner(QStringList fields, ReportLayout layout)
    : m_fields(std::move(fields))
    , m_layout(std::move(layout))
{
}

QStringList ReportLayoutDesigner::UnusedFields() const
{
    QStringList unused;
    for (const QString& field : m_fields)
        if (!m_layout.UsesField(field))
            unused << field;
    return unused;
}

QStringList ReportLayoutDesigner::UnknownFields() const
{
    QStringList unknown;
    for (const ReportLayoutColumn& column : m_layout.columns)
        if (!m_fields.contains(column.field))
            unknown << column.field;
    return unknown;
}

double ReportLayoutDesigner::TotalWidth() const
{
    double total = 0;
    for (const ReportLayoutColumn& column : m_layout.columns)
        total += column.width;
    return total;
}

int ReportLayoutDesigner::AddColumn(const QString& field)
{
    if (!m_fields.contains(field) || m_layout.UsesField(field))
        return -1;
    ReportLayoutColumn column;
    column.field = field;
    // Takes what is left of 100 %, kept between 5 and 20: columns adding up to 90 give 10, an
    // empty layout gives 20. A full layout still gives 5, and printing scales the excess down.
    column.width = std::clamp(100 - TotalWidth(), 5.0, 20.0);
    m_layout.columns.append(column);
    return static_cast<int>(m_layout.columns.size() - 1);
}

bool ReportLayoutDesigner::RemoveColumn(int index)
{
    if (!IsIndex(index))
        return false;
    m_layout.columns.removeAt(index);
    return true;
}

int ReportLayoutDesigner::MoveColumn(int index, int delta)
{
    const int target = index + delta;
    if (!IsIndex(index) || !IsIndex(target) || delta == 0)
        return -1;
    m_layout.columns.move(index, target);
    return target;
}

void ReportLayoutDesigner::SetWidth(int index, double percent)
{
    // These are the limits ReportLayout::FromJson applies, so a width set here survives saving and
    // loading.
    if (IsIndex(index))
        m_layout.columns[index].width = std::clamp(percent, 1.0, 100.0);
}

void ReportLayoutDesigner::SetHeading(int index, const QString& heading)
{
    if (IsIndex(index))
        m_layout.columns[index].heading = heading;
}
