#pragma once

// The rules of the column chooser: which columns of a column set are shown (right list, in
// display order) and which could be (left list, in id order), and the buttons that hide, show
// and move them. Every button changes the set at once.

#include <QStringList>

#include <optional>

class CColSet;

class ColumnChooser {
public:
    /// List columns of time or expense records, or the levels of the context tree.
    enum Mode { kListTime = 1, kListExpense = 2, kTreeTime = 3, kTreeExpense = 4 };

    ColumnChooser(CColSet& columns, int mode);

    int GetMode() const { return m_mode; }
    bool IsExpense() const { return m_mode == kListExpense || m_mode == kTreeExpense; }
    bool IsTree() const { return m_mode == kTreeTime || m_mode == kTreeExpense; }
    /// The caption of the tree modes; empty for the list modes, which keep the dialog's own.
    QString Caption() const;

    /// Captions of the shown columns in display order.
    QStringList ShownColumns() const;
    /// Captions of the hidden columns in id order, without those that can never be tree levels
    /// in the tree modes.
    QStringList HiddenColumns() const;

    /// Hides the shown column at list row `row`; false when no row is chosen.
    bool Hide(int row);
    /// Shows the hidden column captioned `caption` after the shown ones; false for no caption.
    bool Show(const QString& caption);
    /// Moves the shown column at `row` one place left or right; the row to select afterwards
    /// (-1 for none), or nothing when no row is chosen.
    std::optional<int> MoveUp(int row);
    std::optional<int> MoveDown(int row);

private:
    CColSet& m_columns;
    int m_mode;
};
