#pragma once

// The rules of the Sort page of the report options: the columns available for sorting and the
// ordered sort keys, each ascending or descending (a checked key sorts descending). The page's
// two lists are held here as plain lists with their selection marks.

#include "core/document/report_column_ids.h"
#include "reporting/options/report_column_item.h"

#include <QList>
#include <QString>

class ReportDefinition;

/// What the Sort page's lists show.
struct SortPageLists {
    static constexpr int kDialogId = 284;
    static constexpr int kAvailableId = 1027;
    static constexpr int kKeysId = 1029;
    static constexpr int kAddId = 1028;
    static constexpr int kRemoveId = 1030;
    static constexpr int kUpId = 1007;
    static constexpr int kDownId = 1047;

    QList<ColumnCheckItem> available;
    /// A checked key sorts descending.
    QList<ColumnCheckItem> keys;
    /// The selection mark of each list; -1 for none.
    int availableMark = -1;
    int keysMark = -1;
};

class SortPageRules {
public:
    explicit SortPageRules(ReportDefinition& definition)
        : m_definition(definition)
    {
    }

    /// The sortable columns of the current record kind that are no key, in their table order,
    /// and the definition's keys in order (also keys the kind does not offer).
    void FillLists(SortPageLists& lists) const;
    /// One key per item of the keys list, in list order.
    void ReadSort(const SortPageLists& lists) const;

    /// Moves the marked available column to the end of the keys, ascending.
    static void OnAdd(SortPageLists& lists);
    /// Moves the marked key to the end of the available columns.
    static void OnRemove(SortPageLists& lists);
    /// Swaps the marked key with the one above (below); the first (last) key only keeps its mark.
    static void OnUp(SortPageLists& lists);
    static void OnDown(SortPageLists& lists);

private:
    static void MoveBetweenLists(QList<ColumnCheckItem>& source, int& sourceMark,
                                 QList<ColumnCheckItem>& destination);

    ReportDefinition& m_definition;
};
