#pragma once

// The rules of the Definition page of the report options: which columns a summary or chart
// groups by ("Summarize by...") and which it adds up ("Summarize fields..."). The offered
// columns depend on the current record kind; the definition always gets them in that order,
// whatever order the user checked them in.

#include "core/document/report_column_ids.h"
#include "reporting/options/report_column_item.h"

#include <QList>
#include <QString>

class QWidget;
class ReportDefinition;

/// What the Definition page's two lists show.
struct DefinitionPageLists {
    static constexpr int kDialogId = 269;
    static constexpr int kKeysId = 1023;
    static constexpr int kSumsId = 1022;

    QList<ColumnCheckItem> keys;
    QList<ColumnCheckItem> sums;
};

class SummaryDefinitionRules {
public:
    SummaryDefinitionRules(ReportDefinition& definition, bool requireKeys, bool requireSums)
        : m_definition(definition)
        , m_bRequireKeys(requireKeys)
        , m_bRequireSums(requireSums)
    {
    }

    /// The columns of the current record kind, checked where the definition holds them; ids
    /// the kind does not offer are not shown.
    void FillLists(DefinitionPageLists& lists) const;
    /// The checked ids of each list, in list order, replace the definition's lists.
    void ReadLists(const DefinitionPageLists& lists) const;
    /// Whether the page may be left: a required list that is empty is reported to the user
    /// (over `owner`) and keeps the page.
    bool MeetsRequirements(QWidget* owner) const;

private:
    ReportDefinition& m_definition;
    bool m_bRequireKeys;
    bool m_bRequireSums;
};
