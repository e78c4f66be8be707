#pragma once

// The handheld's expense record entry: the expense record dialog as a sheet of three
// full-screen pages, "Basic" (date, distance, currency and amount), "Advanced" (client, project,
// description, payment, the flags and the QuickBooks split) and "Note", driven by the expense
// record dialog's rules.

#include "entry/expense/expense_record_rules.h"
#include "entry/shared/record_sheet.h"

class CERecord;

namespace expense_sheet {
/// The page templates.
inline constexpr int kBasicPage = 282;
inline constexpr int kAdvancedPage = 283;
inline constexpr int kNotePage = 284;
/// The controls the pages hold under other ids than the dialog's.
inline constexpr record_sheet::IdPair kPageIds[] = {{expense_dialog::kProject, 1057},
                                                    {expense_dialog::kUnitLabel, 1019},
                                                    {expense_dialog::kNote, 1080}};
} // namespace expense_sheet

class ExpenseRecordSheet : public RecordSheetView<ExpenseRecordView> {
public:
    ExpenseRecordSheet(QWidget* parent, CERecord& record, int mode);
    ~ExpenseRecordSheet() override;

    ExpenseRecordDlgRules& Rules() { return m_rules; }

    // ExpenseRecordView
    /// The text of a control; for a text field on a page not made yet, the record's own text, so
    /// that the distance details and the split opened from another page see what the record
    /// holds and write it back unchanged.
    QString ControlText(int controlId) const override;
    int RunDistanceDlg(DistanceDlg& dialog) override;
    int RunQuickBooksDlg(QuickBooksTransactionDlg& dialog) override;

protected:
    /// A page's "cancel" leaves the working record empty, whatever the pages read back.
    void AfterCancel() override;

private:
    void SetUpBasic(RecordSheetPage& page);
    void SetUpAdvanced(RecordSheetPage& page);
    void SetUpNote(RecordSheetPage& page);
    /// Binds the pulldown combos that `page` holds to the rules.
    void BindCombos(RecordSheetPage& page);

    CERecord& m_record;
    ExpenseRecordDlgRules m_rules;
};

/// Runs the expense record sheet over the program's working expense record in `mode` (1 from a
/// template, 2 edit, 3 new). 1 when it closed with its "ok", 2 after a page's "cancel" or when
/// it could not be made.
int RunExpenseRecordSheet(QWidget* parent, int mode);
