#pragma once

#include "core/pulldowns/pulldown_tree.h"
#include "core/records/dependency_record.h"
#include "core/records/pulldown_item_record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

using CCTreeNode = CCTreeNodeT<CPRecord*>;
using CPRecordTree = CCTree<CPRecord*>;

/// How a dependency tree of pulldown items is kept in the database. The tree is written as a
/// byte stream of nested lists, each node naming its item by its binary identifier. The stream
/// is stored in chunk records of at most kChunkSize bytes, listed in order by an index record
/// that carries the series identifier; the older form kept the whole stream run-length
/// compressed in one record under a second identifier.
namespace dependency_tree_stream {

/// Largest stream part one chunk record holds.
constexpr int kChunkSize = 15984;
/// Deepest nesting a stored tree may have; deeper streams are damaged.
constexpr int kMaxTreeDepth = 64;
/// Bytes of one item or chunk identifier.
constexpr int kIdBytes = 16;

/// The two stored forms, by the number that selects their series identifier.
enum Form { CurrentForm = 0, OlderForm = 1 };

/// The identifier of series 55 (time) or 66 (expense) in the given form.
QString SeriesId(int series, int form);

/// An empty record to read or write a stream in the given form: chunks and the index are
/// stored as they are, the older single record run-length compressed.
CDRecord RecordOfForm(int form);

/// Finds the item of an identifier given in upper-case hexadecimal; null when there is none.
using ItemLookup = std::function<CPRecord*(const QString& id)>;

/// The stream of a node's children; false when an item identifier is not hexadecimal, or the
/// tree is deeper than kMaxTreeDepth.
bool Serialize(const CCTreeNode* node, QByteArray& stream);

/// Reads a stream into an empty tree; false (with the nodes read so far kept) for a stream
/// that is damaged, truncated, too deeply nested or names an item `find` does not know.
bool Deserialize(const QByteArray& stream, CPRecordTree& tree, const ItemLookup& find);

/// A stream cut into chunk records of the series, and the index data naming them in order.
struct ChunkedStream {
    QByteArray index;
    std::vector<CDRecord> chunks;
};

/// Cuts a stream into new chunk records (each with a fresh identifier); an empty stream gives
/// no chunks and an empty index.
std::optional<ChunkedStream> SplitIntoChunks(const QByteArray& stream, int series);

/// The chunk identifiers, in upper-case hexadecimal, an index record names; nothing when its
/// data is not a whole number of identifiers.
std::optional<QStringList> ChunkIds(const QByteArray& index);

} // namespace dependency_tree_stream
