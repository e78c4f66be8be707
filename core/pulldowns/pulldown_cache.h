#pragma once

#include "core/pulldowns/dependency_tree_stream.h"
#include "core/records/data_source_mixin.h"
#include "core/records/pulldown_item_record.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class CVORec;

using PulldownItemPtr = std::shared_ptr<CPRecord>;
using PulldownItemList = QList<PulldownItemPtr>;

/// What the cache needs of the open document: taking a change of records of the kind it shows
/// that was stored, so that the document's record cache and views follow it.
class PulldownDocumentAccess {
public:
    virtual ~PulldownDocumentAccess() = default;
    /// After a rename was committed to the database: the cached records for which `matches`
    /// holds (the same criterion the database used) take the change through `rename`, and the
    /// views are told.
    virtual void TakeRenamedValue(const std::function<bool(const CVORec&)>& matches,
                                  const std::function<void(CVORec&)>& rename) = 0;
};

/// Every pulldown (pick-list) item of the database in memory, one list per list id, found by
/// identifier through a map, and the two dependency trees (time, series 55, and expense, 66)
/// whose nodes point at cached items. Every change is written to the database first and then to
/// the memory copy.
///
/// Items are shared: the cache holds one reference in its map and one in its list, and a
/// window that keeps an item it was given keeps it alive after the cache removed it.
class PulldownInfoCache : public CDataSrcObj {
public:
    /// Results of CheckValueInList.
    enum ValueCheck { ValueNotNew = 5, ValueNew = 6 };

    static constexpr int kTimeSeries = 55;
    static constexpr int kExpenseSeries = 66;
    /// Largest stream part one dependency record holds.
    static constexpr int kChunkSize = dependency_tree_stream::kChunkSize;
    /// Deepest nesting a stored tree may have; deeper streams are damaged.
    static constexpr int kMaxTreeDepth = dependency_tree_stream::kMaxTreeDepth;

    PulldownInfoCache();
    ~PulldownInfoCache();
    PulldownInfoCache(const PulldownInfoCache&) = delete;
    PulldownInfoCache& operator=(const PulldownInfoCache&) = delete;

    // Containers.

    /// Empties everything, then creates the lists again, empty.
    void ResetLists();
    /// Drops every cached item and list, and frees both trees with their pools.
    void ClearAll();
    /// One empty list for each list id, in the order of the list-id table.
    void CreateLists();
    /// The items of a list in their order; null when the id has no list.
    const PulldownItemList* GetList(int listId) const;
    PulldownItemPtr FindItem(const QString& id) const;
    /// The first item of the list whose display text equals `text` exactly.
    PulldownItemPtr FindItemByText(int listId, const QString& text) const;
    bool ContainsText(int listId, const QString& text) const;
    /// Appends the item to its list and maps it by identifier. Items of lists 143 and 144 are
    /// accepted and not kept; null, or a list id without a list, is refused.
    bool CachePulldownEntry(const PulldownItemPtr& item);
    /// Gives the first item whose display text is `oldText` the new value.
    bool UpdateItemValue(int listId, const QString& oldText, const QString& newText);
    /// Removes the first item with that display text from both trees, the map and its list.
    bool RemoveItemByText(int listId, const QString& text, bool& timeTreeChanged,
                          bool& expenseTreeChanged);
    /// Removes every item of the list from both trees and the map, and empties the list.
    bool RemoveList(int listId, bool& timeTreeChanged, bool& expenseTreeChanged);
    static void RemoveRecordNodes(CPRecordTree& tree, CPRecord* item, bool& removed);

    // Loading and storing.

    /// Loads the items, both trees and, through the installed loader, the terminology. When
    /// the items cannot all be read, nothing is kept and neither tree is read or ever stored.
    bool Init();
    bool LoadPulldownsBulk();
    bool LoadPulldownsByRow();
    bool LoadDependencyTree(int series);
    /// Stores a tree as an index record and chunk records, in one transaction. Refused while
    /// the stored tree of the series could not be loaded, so it is never overwritten.
    bool SaveDependencyTree(int series);
    /// True when the series' stored tree could not be read and has not been cleared since.
    bool IsTreeLoadFailed(int series) const;

    // Item operations, written through to the database.

    int CheckValueInList(int listId, const QString& text) const;
    bool AddItem(const QString& text, int listId, bool ask);

    /// A value for a list, as an import offers it.
    struct ListValue {
        int listId;
        QString text;
    };
    /// The items that the values new to their lists (CheckValueInList) would add, one for each
    /// value shown, in the order given; neither stored nor cached.
    std::vector<PulldownItemPtr> NewItems(const std::vector<ListValue>& values) const;
    /// Stores the items inside the caller's open transaction, without committing it; false at
    /// the first that cannot be stored (the reason shown).
    bool StoreNewItems(const std::vector<PulldownItemPtr>& items);
    /// Caches items stored by StoreNewItems once their transaction was committed.
    void CacheNewItems(const std::vector<PulldownItemPtr>& items);
    /// NewItems, stored in one transaction of their own and then cached: the number added, or
    /// none when they could not all be stored (then none was).
    std::optional<int> AddNewItems(const std::vector<ListValue>& values);
    bool UpdateItem(const QString& oldText, const QString& newText, int listId);
    bool DeleteList(int listId);
    bool DeletePulldownItem(const QString& text, int listId);
    static bool IsLinkedListId(int listId);
    /// Writes `newText` into every stored record of the shown set whose column of the list
    /// holds `oldText`, time and expense records in one transaction; `count` receives the
    /// number of records written. On failure nothing is changed and `count` is 0.
    bool PropagateRename(int listId, const QString& oldText, const QString& newText, int& count);

    // Trees.

    CPRecordTree& GetTree(int series) { return series == kTimeSeries ? m_timeTree : m_expTree; }
    /// The series identifier; `form` 1 gives the identifier of the older single-record form.
    static QString GetSeriesId(int series, int form);
    /// The stream of a node's children; false when an item identifier is not hexadecimal, or
    /// the tree is deeper than kMaxTreeDepth.
    static bool SerializeTree(const CCTreeNode* node, QByteArray& stream);
    /// Reads a stream into an empty tree; false (with the nodes read so far kept) for a stream
    /// that is damaged, truncated, too deeply nested or names an item that is not cached.
    bool DeserializeTree(const QByteArray& stream, CPRecordTree& tree) const;

    // Collaborators.

    /// The document that stores records of the kind it shows; null stores them directly.
    void SetDocument(PulldownDocumentAccess* document) { m_document = document; }
    /// Loads the terminology and command texts from the cache at the end of Init; false fails
    /// Init. Without one, that step is skipped.
    void SetTermsLoader(std::function<bool(PulldownInfoCache&)> loader)
    {
        m_termsLoader = std::move(loader);
    }

private:
    PulldownItemList* List(int listId);
    /// The item a list would hold for `text`; null for a numeric list when it is no number.
    static PulldownItemPtr MakeItem(const QString& text, int listId);
    bool LoadCurrentForm(int series);
    bool ConvertOlderForm(int series);
    /// Asks whether to clear the damaged tree; on Yes stores it empty. Always true.
    bool ReportDamagedTree(int series);
    bool StoreTree(int series);
    /// Renames the value in one kind's table of the shown set with one statement; `renamed`
    /// receives the number of rows changed.
    bool RenameInRecordsOfKind(int kind, const QString& column, const QString& oldText,
                               const QString& newText, qint64& renamed);
    /// The value an item of the list would show for `text`: for a numeric list the number read
    /// from the text in its locale form (false when it is no number), else the text.
    static bool LookupValue(int listId, const QString& text, QString& value);
    /// The beginnings that mark a value as the program's own (a split, a QuickBooks transaction
    /// type), never a new item.
    static QStringList ReservedPrefixes();
    int CheckValueInList(int listId, const QString& text, const QStringList& reserved) const;
    static bool IsNumericList(int listId);
    /// The number a text gives after one round through the locale form, so the item holds
    /// exactly what it shows.
    static bool NormalisedNumber(int listId, const QString& text, float& number);
    int& LoadFailedFlag(int series) { return m_loadFailed[series == kTimeSeries ? 0 : 1]; }

    std::vector<std::pair<int, PulldownItemList>> m_lists;
    QHash<QString, PulldownItemPtr> m_itemsById;
    CPRecordTree m_timeTree;
    CPRecordTree m_expTree;

    /// Record column of each list tied to a record field, per kind.
    QHash<int, QString> m_timeColumns;
    QHash<int, QString> m_expenseColumns;
    int m_loadFailed[2] = {0, 0};
    PulldownDocumentAccess* m_document = nullptr;
    std::function<bool(PulldownInfoCache&)> m_termsLoader;
};
