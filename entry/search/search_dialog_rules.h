#pragma once

// What the time and expense search dialogs share: the period and date controls, the match
// switches, the list of saved searches with its reset, save and delete buttons, the "... last"
// search that opens the dialog and that every OK rewrites. Each dialog adds its criteria in a
// subclass; the windows only bind their controls to these rules through `SearchDlgView`.

#include "entry/search/saved_searches.h"

#include <QDate>
#include <QString>

#include <span>

class QComboBox;
class QWidget;

/// Control ids the two search dialogs share.
namespace search_dialog {
inline constexpr int kClient = 1056;
inline constexpr int kProject = 1017;
inline constexpr int kByDate = 1011;
inline constexpr int kPeriod = 1019;
inline constexpr int kFrom = 1014;
inline constexpr int kTo = 1013;
inline constexpr int kMatchCase = 1012;
inline constexpr int kMatchExact = 1015;
inline constexpr int kSavedSearches = 1021;
inline constexpr int kReset = 2003;
inline constexpr int kSave = 2004;
inline constexpr int kDelete = 2005;
/// Criteria texts are read up to this many characters.
inline constexpr int kMaxCriterionChars = 255;

/// A text combo and the pulldown list that fills it.
struct ComboList {
    int controlId;
    int listId;
};
} // namespace search_dialog

/// What the rules need of a search dialog window, by control id.
class SearchDlgView {
public:
    virtual ~SearchDlgView() = default;

    virtual QWidget* Window() = 0;
    virtual QComboBox* Combo(int controlId) const = 0;
    virtual void SetCheckState(int controlId, Qt::CheckState state) = 0;
    virtual Qt::CheckState CheckState(int controlId) const = 0;
    virtual void EnableControl(int controlId, bool enable) = 0;
    virtual void SetDate(int controlId, const QDate& date) = 0;
    /// The picker's date; invalid when it holds none.
    virtual QDate Date(int controlId) const = 0;
    /// By date on: the period list enabled, the date pickers only while it shows "... select";
    /// off: "... select" shown and all three disabled.
    virtual void EnableDateControls(bool byDate) = 0;
    /// Asks for a search name, offering `name`; false when the user cancelled.
    virtual bool AskSearchName(QString& name) = 0;
};

class SearchDlg {
public:
    SearchDlg(SearchDlgView& view, SearchKind kind);
    virtual ~SearchDlg() = default;
    SearchDlg(const SearchDlg&) = delete;
    SearchDlg& operator=(const SearchDlg&) = delete;

    SearchKind Kind() const { return m_kind; }

    /// Fills the lists and shows the "... last" search, or the reset criteria without one.
    void OnInitDialog();
    /// The user chose a saved search: its criteria are shown; a damaged one changes nothing.
    void OnSelectSearch();
    /// The by-date box or the period list changed.
    void OnDateControlsChanged();
    void OnReset();
    /// Asks for a name and stores the criteria under it.
    void OnSave();
    /// Deletes the chosen saved search; "... last" is refused.
    void OnDelete();
    /// Stores the criteria as "... last" and builds the caller's filter from them; 1.
    int OnOK();

    /// Shows the saved search `name` and selects it in the list: 1, or 0 with nothing changed
    /// when it is missing or incomplete.
    int LoadSearch(const QString& name);

protected:
    SearchDlgView& View() { return m_view; }
    const SearchDlgView& View() const { return m_view; }

    /// Fills the kind's own combos.
    virtual void FillCriteriaControls() = 0;
    /// Shows the kind's criteria in their reset state.
    virtual void ResetCriteria() = 0;
    /// Reads the saved search and shows it; false when it is missing or incomplete.
    virtual bool ShowSavedSearch(const QString& name) = 0;
    /// Reads the criteria from the controls and stores them under `name`; 1 when stored.
    virtual int StoreShownSearch(const QString& name) = 0;
    /// Reads the criteria, stores them as "... last" and builds the filter.
    virtual void BuildFilterFromControls() = 0;

    // Helpers for the subclasses.
    SearchHead ReadHead() const;
    void ShowHead(const SearchHead& head);
    /// An editable combo's text exactly as given (an empty text too).
    void ShowText(int controlId, const QString& text);
    /// An editable combo's text, up to 255 characters.
    QString ReadText(int controlId) const;
    /// Fills each combo from its pulldown list, then adds "... any" to it.
    void FillCriterionCombos(std::span<const search_dialog::ComboList> combos);
    /// Shows "... any" in each combo.
    void ShowAnyText(std::span<const search_dialog::ComboList> combos);

private:
    void FillControls();
    void ShowMessage(const QString& text, int captionId, unsigned type);
    QString SelectedSearchName() const;
    /// Adds `name` to the list unless an entry equal to it without regard to case is there,
    /// and selects that entry, without announcing a change.
    void SelectSearchEntry(const QString& name, bool add);

    SearchDlgView& m_view;
    SearchKind m_kind;
};
