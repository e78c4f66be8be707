#pragma once

// The rules of the Save/Restore page of the report options: the named definitions of the
// definition's own registry section, loaded into the sheet's definition when picked, and saved,
// updated, renamed and deleted by name. The entry "... last" is kept by the report commands:
// the page shows and loads it but never writes, renames or deletes it.

#include <QString>
#include <QStringList>

class QWidget;
class ReportDefinition;

/// What the page needs of its window.
class SaveRestoreView {
public:
    virtual ~SaveRestoreView() = default;
    /// The owner of the messages the rules show.
    virtual QWidget* Window() = 0;
    /// Asks for a name, starting from `initial`; false when the user cancelled.
    virtual bool AskName(const QString& initial, QString& name) = 0;
};

/// What the page's list shows.
struct SaveRestoreList {
    static constexpr int kDialogId = 276;
    static constexpr int kListId = 1021;
    static constexpr int kSaveAsId = 2004;
    static constexpr int kDeleteId = 2005;
    static constexpr int kUpdateId = 2007;
    static constexpr int kRenameId = 2008;

    QStringList names;
    /// -1 for no selection.
    int selected = -1;

    QString SelectedName() const;
};

/// Which of the page's buttons are enabled; Save As always is.
struct SaveRestoreButtons {
    bool update = false;
    bool rename = false;
    bool remove = false;
};

class SaveRestoreRules {
public:
    SaveRestoreRules(ReportDefinition& definition, SaveRestoreView& view)
        : m_definition(definition)
        , m_view(view)
    {
    }

    /// Lists the stored names (the reserved one too) with nothing selected, and clears the
    /// definition's name.
    void InitList(SaveRestoreList& list) const;
    static SaveRestoreButtons UpdateButtons(const SaveRestoreList& list);

    /// The selected definition replaces the sheet's definition and gives it its name.
    void OnLoad(const SaveRestoreList& list) const;
    /// Stores the definition under the selected name without asking.
    void OnUpdate(const SaveRestoreList& list) const;
    /// Deletes the selected definition, after the confirmation the options ask for.
    void OnDelete(SaveRestoreList& list) const;
    /// Stores the definition under a name the user types; a name stored in other letter case
    /// is replaced only when the user agrees.
    void OnSaveAs(SaveRestoreList& list) const;
    /// Gives the selected definition a name the user types: the definition as it stands is
    /// stored under the new name before the old entry goes.
    void OnRename(SaveRestoreList& list) const;

private:
    /// Shows why the reserved name cannot be used, with the lead-in of string `leadIn`.
    void RefuseReserved(int leadIn) const;
    /// Asks whether a stored name of other letter case may be replaced.
    bool ConfirmReplace() const;
    /// Re-reads the stored names and selects `name` (in its stored spelling) when listed.
    void Relist(SaveRestoreList& list, const QString& name) const;

    ReportDefinition& m_definition;
    SaveRestoreView& m_view;
};
