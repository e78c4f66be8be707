/*
 * Maps chart style names to gallery numbers through one table shared by the whole process. The
 * names start empty and are filled from the string table once, by the first constructor or
 * GetDefaultName call, and the look-ups then read the shared rows.
 */
#include "core/config/chart_style_table.h"

#include "core/values/resource_strings.h"

#include <array>

namespace {

struct ChartStyleRow {
    quint32 nameId;
    int gallery;
    QString name;
};

// Row order is the order GetNames returns. Gallery numbers have gaps (8 is followed by 10), so a
// row's index cannot stand in for its number.
std::array<ChartStyleRow, 17> g_chartStyles = {{
    {23764, 1, {}},
    {23788, 2, {}},
    {23779, 3, {}},
    {23710, 4, {}},
    {23743, 5, {}},
    {23770, 6, {}},
    {23799, 7, {}},
    {23763, 8, {}},
    {23706, 10, {}},
    {23705, 11, {}},
    {23716, 12, {}},
    {23732, 13, {}},
    {23725, 14, {}},
    {23762, 15, {}},
    {23787, 18, {}},
    {23715, 19, {}},
    {23798, 20, {}},
}};

bool g_bStyleNamesResolved = false;

void ResolveStyleNames()
{
    if (g_bStyleNamesResolved) {
        return;
    }
    g_bStyleNamesResolved = true;
    for (ChartStyleRow& row : g_chartStyles) {
        row.name = GetResString(row.nameId);
    }
}

} // namespace

ChartStyleTable::ChartStyleTable()
{
    ResolveStyleNames();
}

int ChartStyleTable::FindStyle(const QString& name) const
{
    for (const ChartStyleRow& row : g_chartStyles) {
        if (row.name.compare(name, Qt::CaseInsensitive) == 0) {
            return row.gallery;
        }
    }
    return kDefaultGallery;
}

void ChartStyleTable::GetNames(QStringList& names) const
{
    names.clear();
    for (const ChartStyleRow& row : g_chartStyles) {
        names.append(row.name);
    }
}

QString ChartStyleTable::GetDefaultName()
{
    // Being static, this can run before any ChartStyleTable exists, so it must fill the names
    // itself.
    ResolveStyleNames();
    for (const ChartStyleRow& row : g_chartStyles) {
        if (row.gallery == kDefaultGallery) {
            return row.name;
        }
    }
    return {};
}
