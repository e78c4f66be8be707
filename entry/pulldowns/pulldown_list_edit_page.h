#pragma once

// The rules of one page of the pulldown content editor: add, rename, delete and empty one
// pulldown list. Every change goes straight to the pulldown cache, which writes it to the
// database at once; the page only shows the list as the cache holds it. The page window binds
// its controls to these rules through `PulldownListPageView`, so they run in tests without a
// window.

#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

namespace pulldown_content {

inline constexpr int kPageTemplate = 266;
inline constexpr int kNewValue = 1004;
inline constexpr int kValues = 1005;
inline constexpr int kAdd = 1002;
inline constexpr int kEdit = 1006;
inline constexpr int kDelete = 1003;
inline constexpr int kDeleteAll = 1007;
/// Longest value the page's edit takes.
inline constexpr int kMaxValueChars = 255;

struct Page {
    int listId;
    QString title;
};

/// The eleven pages in sheet order with their titles as they are to be shown now (on the
/// handheld, with its terms).
QVector<Page> Pages();

} // namespace pulldown_content

/// What the page rules need of the page window.
class PulldownListPageView {
public:
    virtual ~PulldownListPageView() = default;
    /// The window that owns the messages and the text input dialog.
    virtual QWidget* Window() = 0;
    virtual QString NewValueText() const = 0;
    virtual void SetNewValueText(const QString& text) = 0;
    /// The row of the selected value, or -1.
    virtual int SelectedRow() const = 0;
    virtual QString RowText(int row) const = 0;
    virtual void SetValues(const QStringList& values) = 0;
    virtual void RemoveRow(int row) = 0;
    /// Makes the page's add button the default one (true) or the sheet's OK button (false).
    virtual void SetAddIsDefault(bool add) = 0;
    /// Asks for a new text starting from `initial`; true after OK with `text` set.
    virtual bool AskText(const QString& initial, QString& text) = 0;
};

class PulldownListEditPage {
public:
    PulldownListEditPage(PulldownListPageView& view, int listId);

    int ListId() const { return m_listId; }

    /// Fills the list from the cache; false, with a message, when the cache has no such list.
    bool FillList();
    /// The edit's text changed: the add button is the default while it holds text.
    void OnNewValueChanged();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnDeleteAll();

private:
    PulldownListPageView& m_view;
    int m_listId;
};

/// Asks whether a renamed value of a record-field list is to be renamed in every stored record
/// too, and on Yes does so and tells how many records changed. Shared by both pulldown editors.
void OfferRenameInRecords(QWidget* owner, int listId, const QString& oldText,
                          const QString& newText);
