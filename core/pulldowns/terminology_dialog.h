#pragma once

// The dialog in which the user renames the record fields, for the desktop program and for the
// handheld device, with the Default, Timeslips and QuickBooks naming presets.

#include <QString>

#include <functional>

class PulldownInfoCache;
class QDialog;
class QPushButton;
class QTableWidget;
class QWidget;
class TerminologyMap;

/// Makes the cache's start load `map` from its term lists and then run `afterTerms`, through
/// which the command texts that carry field names are rebuilt from the loaded terms (false
/// fails the start). Without `afterTerms` only the terms are loaded.
void InstallTermsLoader(PulldownInfoCache& cache, TerminologyMap& map,
                        std::function<bool(const TerminologyMap&)> afterTerms = {});

class TerminologySetupDlg {
public:
    static constexpr int kDialogId = 260;
    static constexpr int kTimeListId = 2066;
    static constexpr int kExpenseListId = 2065;
    static constexpr int kDefaultButtonId = 2079;
    static constexpr int kTimeslipsButtonId = 3;
    static constexpr int kQuickBooksButtonId = 4;
    enum Result { Ok = 1, Cancel = 2 };
    enum Side { Desktop, Device };

    /// Terms are stored in `cache`'s pulldown lists and read back into `map`.
    TerminologySetupDlg(QWidget* owner, TerminologyMap* map, PulldownInfoCache* cache);
    ~TerminologySetupDlg();
    TerminologySetupDlg(const TerminologySetupDlg&) = delete;
    TerminologySetupDlg& operator=(const TerminologySetupDlg&) = delete;

    int DoModal();
    /// Set when any term was set or reset while the dialog ran.
    bool IsChanged() const { return m_bChanged; }

    /// Stores the term of a field: its list is deleted and, for a non-empty text, one item
    /// with the text added, in one transaction. Id 0 does nothing. False when the store failed.
    bool SetTerm(int fieldId, const QString& text);
    /// Deletes the term lists of every row, reloads the map.
    void ResetToDefault();
    /// The Default terms, then the terms of the preset (kTimeslipsButtonId or
    /// kQuickBooksButtonId).
    void ApplyPreset(int presetButtonId);

private:
    struct Controls {
        QTableWidget* timeList;
        QTableWidget* expenseList;
        QPushButton* defaultButton;
        QPushButton* timeslipsButton;
        QPushButton* quickBooksButton;
    };
    /// Runs `dialog` (the desktop's form or the handheld's) over its lists and buttons.
    int Run(QDialog& dialog, const Controls& controls);
    void Fill();
    void EditRow(QTableWidget* list, bool expense, int row);
    void SetTermByLabel(bool expense, Side side, const QString& label, const QString& text);
    bool Confirm(const QString& text, const QString& caption);

    QWidget* m_owner;
    TerminologyMap* m_terms;
    PulldownInfoCache* m_cache;
    bool m_bChanged = false;
    QWidget* m_dialog = nullptr;
    QTableWidget* m_timeList = nullptr;
    QTableWidget* m_expenseList = nullptr;
};
