#pragma once

// The columns of the record list (`CColSet`) and the levels of the context tree
// (`CTreeColSet`): 17 time and 17 expense columns with caption, width, visibility and place,
// kept in the configuration as an MD5-signed, run-length packed table.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class CommandTermSource;

/// One column. `position` is the place among the shown columns of its kind, 1 = first; a
/// hidden column always has position 0, so a look-up by position never finds it.
struct CColInfo {
    QString name; ///< at most 15 bytes of UTF-8, cut on a character boundary
    bool visible = false;
    int width = 0;
    int position = 0;
    int kind = 1;

    bool operator==(const CColInfo&) const = default;
};

class CColSet {
public:
    enum ColIdEnum : int {
        FirstTimeCol = 0,
        LastTimeCol = 16,
        FirstExpCol = 17,
        LastExpCol = 33,
        NoColumn = 600
    };
    static constexpr int kColumnCount = 34;
    /// Bytes of a name field; the stored name holds at most one byte less.
    static constexpr int kNameBytes = 16;
    /// Bytes of one stored column: name, visible, width, position, kind.
    static constexpr int kRecordBytes = kNameBytes + 1 + 3 * 4;
    static constexpr int kTableBytes = kColumnCount * kRecordBytes;

    CColSet();
    virtual ~CColSet() = default;
    CColSet(const CColSet&) = default;
    CColSet& operator=(const CColSet&) = default;

    /// Every column from the record list's defaults; both orders rebuilt.
    virtual void SetDefaults();
    /// The stored blob; nothing when it cannot be written.
    virtual std::optional<QByteArray> Serialize() const;
    /// Takes a stored blob; false when it is refused, with the columns before the refused
    /// record already taken (the caller then applies the defaults).
    virtual bool Deserialize(const QByteArray& blob);
    /// Default kind for every column, default width for a width below 1, default caption for an
    /// empty name; both orders rebuilt.
    virtual bool RepairColumns();

    void SetTerminologyMap(const CommandTermSource* terms) { m_pTerms = terms; }
    /// Captions from the terminology; column 23 reads "Km" or "Miles" by `metric`. False
    /// without a map.
    bool ApplyTerminology(bool metric);

    /// The column, or the empty column for an id outside 0 to 33.
    CColInfo GetColumn(int id) const;
    const CColInfo& GetColumnUnchecked(int id) const { return m_columns[id]; }
    CColInfo GetColumnUncheckedCopy(int id) const { return m_columns[id]; }

    void UpdateTimeColumnAtPosition(const QString& name, int width, int position, int visible);
    void UpdateExpenseColumnAtPosition(const QString& name, int width, int position, int visible);
    /// The width of column `id` alone; nothing for an id outside 0 to 33.
    void SetColumnWidth(int id, int width);
    void UpdateTimeColumnByName(const QString& name, int width, int position, int visible);
    void UpdateExpenseColumnByName(const QString& name, int width, int position, int visible);

    void ResetTimeCursor() { m_nTimeCursor = 1; }
    void ResetExpenseCursor() { m_nExpCursor = 1; }
    void AdvanceTimeCursor() { ++m_nTimeCursor; }
    void AdvanceExpenseCursor() { ++m_nExpCursor; }
    int GetTimeCursorColumnId() const { return IdAtPosition(false, m_nTimeCursor); }
    int GetExpenseCursorColumnId() const { return IdAtPosition(true, m_nExpCursor); }
    CColInfo GetTimeCursorColumn() const { return GetColumn(GetTimeCursorColumnId()); }
    CColInfo GetExpenseCursorColumn() const { return GetColumn(GetExpenseCursorColumnId()); }

    CColInfo GetTimeColumnAtPosition(int position) const
    {
        return GetColumn(IdAtPosition(false, position));
    }
    CColInfo GetExpenseColumnAtPosition(int position) const
    {
        return GetColumn(IdAtPosition(true, position));
    }
    CColInfo FindTimeColumnByName(const QString& name) const
    {
        return GetColumn(IdByName(false, name));
    }
    CColInfo FindExpenseColumnByName(const QString& name) const
    {
        return GetColumn(IdByName(true, name));
    }

    void MoveTimeColumnLeft(int position) { MoveLeft(false, position); }
    void MoveExpenseColumnLeft(int position) { MoveLeft(true, position); }
    void MoveTimeColumnRight(int position) { MoveRight(false, position); }
    void MoveExpenseColumnRight(int position) { MoveRight(true, position); }

    void RebuildTimeOrder() { RebuildOrder(false); }
    void RebuildExpenseOrder() { RebuildOrder(true); }
    const QList<int>& TimeOrder() const { return m_timeOrder; }
    const QList<int>& ExpenseOrder() const { return m_expOrder; }
    int GetTimeOrderIndex(int id) const { return static_cast<int>(m_timeOrder.indexOf(id)); }
    int GetExpenseOrderIndex(int id) const { return static_cast<int>(m_expOrder.indexOf(id)); }

    static int ToTimeColId(int value)
    {
        return value >= FirstTimeCol && value <= LastTimeCol ? value : NoColumn;
    }
    static int ToExpenseColId(int value)
    {
        return value >= FirstExpCol && value <= LastExpCol ? value : NoColumn;
    }

    /// The terminology field whose term captions the column; 0 for none.
    static int TermFieldOf(int id);
    /// The default caption, width and kind of a column.
    static QString DefaultCaption(int id);
    static int DefaultWidth(int id);
    static int DefaultKind(int id);
    /// `text` cut to what a name field holds: at most 15 bytes of UTF-8, whole characters.
    static QString FitName(const QString& text);

protected:
    /// Hides a shown column: the later columns of its kind move up one place.
    void HideColumn(int id);
    void RebuildOrders()
    {
        RebuildOrder(false);
        RebuildOrder(true);
    }
    CColInfo& Column(int id) { return m_columns[id]; }

private:
    static bool IsExpense(int id) { return id >= FirstExpCol; }
    static int FirstId(bool expense) { return expense ? FirstExpCol : FirstTimeCol; }
    static int LastId(bool expense) { return expense ? LastExpCol : LastTimeCol; }

    int IdAtPosition(bool expense, int position) const;
    int IdByName(bool expense, const QString& name) const;
    int HighestPosition(bool expense) const;
    void UpdateColumn(int id, const QString& name, int width, int position, int visible);
    void MoveLeft(bool expense, int position);
    void MoveRight(bool expense, int position);
    void RebuildOrder(bool expense);
    /// Shown columns of each kind get positions 1..n in their present order; hidden ones 0.
    void RenumberPositions();

    QList<int> m_timeOrder;
    QList<int> m_expOrder;
    CColInfo m_columns[kColumnCount];
    int m_nTimeCursor = 1;
    int m_nExpCursor = 1;
    const CommandTermSource* m_pTerms = nullptr;
};

/// The context tree's levels: the shown columns in position order are the grouping levels.
/// Columns that cannot group records are never shown.
class CTreeColSet : public CColSet {
public:
    void SetDefaults() override;
    bool Deserialize(const QByteArray& blob) override;

    static bool IsExcludedColumn(int id);

private:
    void HideExcludedColumns();
};
