#pragma once

// The rules of the Data page of the report options: which records a report runs on (the
// checked rows of the record list, all its rows, or the records a search finds, optionally a
// saved search chosen by name). They move values between the page's controls, held here as a
// plain state, and the report definition.

#include <QString>
#include <QStringList>

class ReportDefinition;

/// What the Data page's controls show.
struct DataPageControls {
    static constexpr int kDialogId = 271;
    static constexpr int kCheckedId = 1026;
    static constexpr int kViewId = 1027;
    static constexpr int kQueryId = 1028;
    static constexpr int kUseSavedId = 1036;
    static constexpr int kSavedListId = 1021;

    bool checkedRecords = false;
    bool viewRecords = false;
    bool query = false;
    bool useSaved = false;
    bool useSavedEnabled = false;
    bool listEnabled = false;
    QStringList names;
    /// The selected entry of the saved-search list; -1 for none.
    int selected = -1;

    /// The text of the selected entry; empty without a selection.
    QString SelectedName() const;
};

class DataPageRules {
public:
    explicit DataPageRules(ReportDefinition& definition)
        : m_definition(definition)
    {
    }

    /// Definition to controls: the saved searches of the current record kind (without the
    /// automatically kept last search) and the record choice.
    void ShowData(DataPageControls& controls) const;
    /// Controls to definition.
    void ReadData(const DataPageControls& controls) const;

    /// "A search" chosen: the saved-search box is set from the definition, not from an earlier
    /// state of the page.
    void OnQueryClick(DataPageControls& controls) const;
    static void OnCheckedOrViewClick(DataPageControls& controls);
    static void OnUseSavedSearchClick(DataPageControls& controls);

private:
    ReportDefinition& m_definition;
};
