/*
 * Turns a dependency tree into a byte stream and back, and cuts that stream into records for
 * storage. Serialize writes nested lists through WriteList; SplitIntoChunks slices the result and
 * gathers the chunks' binary identifiers into an index, which ChunkIds turns back into text in the
 * same order. Deserialize takes the whole stream again, not single chunks, and parses it
 * recursively through ReadList, linking each node to the item its lookup finds. One read position
 * is shared by the whole recursion.
 */
#include "core/pulldowns/dependency_tree_stream.h"

#include "core/values/run_length_codec.h"

namespace dependency_tree_stream {

namespace {

// Bytes of the tree stream.
constexpr char kListOpen = 0x15;
constexpr char kListClose = 0x29;
constexpr char kNodeOpen = 0x33;
constexpr char kNodeClose = 0x3D;

/// Reads one list of a tree stream, `pos` just past its opening byte, linking its nodes under
/// `parent`. The list must be closed before the stream ends.
bool ReadList(const QByteArray& stream, qsizetype& pos, CCTreeNode* parent, int depth,
              CPRecordTree& tree, const std::function<CPRecord*(const QByteArray&)>& find)
{
    // The limit matches WriteList: the root's children are depth 1, so a list at depth 64 passes
    // and one at 65 fails. It also bounds the recursion on damaged input.
    if (depth > kMaxTreeDepth) {
        return false;
    }
    CCTreeNode* current = nullptr;
    while (pos < stream.size()) {
        const char byte = stream[pos];
        if (byte == kListClose) {
            ++pos;
            return true;
        }
        if (byte == kListOpen) {
            // A list opened before any node has no parent node to belong to, and a node has one
            // list of children: a second one would take the place of the first.
            if (!current || current->pFirstChild) {
                return false;
            }
            ++pos;
            if (!ReadList(stream, pos, current, depth + 1, tree, find)) {
                return false;
            }
            continue;
        }
        if (byte != kNodeOpen || pos + 1 >= stream.size()) {
            return false;
        }
        // Without the cast, a length above 127 would turn negative where char is signed.
        const qsizetype length = static_cast<unsigned char>(stream[pos + 1]);
        const qsizetype idStart = pos + 2;
        // A node with a 16-byte identifier is 0x33, 0x10, the 16 bytes and 0x3D, 19 bytes in all.
        // The size test asks for one byte beyond the identifier, so reading the closing byte stays
        // inside the stream.
        if (length == 0 || stream.size() - idStart <= length ||
            stream[idStart + length] != kNodeClose) {
            return false;
        }
        CPRecord* item = find(stream.mid(idStart, length));
        if (!item) {
            return false;
        }
        // An item below itself makes a cycle of dependencies: the tree is damaged.
        for (const CCTreeNode* above = parent; above; above = above->pParent) {
            if (above->data == item) {
                return false;
            }
        }
        CCTreeNode* node = tree.NewNode();
        node->data = item;
        node->pParent = parent;
        // Only the first node hangs on the parent; later ones are chained behind the last, so
        // siblings keep the stream's order.
        if (!current) {
            parent->pFirstChild = node;
        } else {
            node->pPrev = current;
            node->pNext = current->pNext;
            if (current->pNext) {
                current->pNext->pPrev = node;
            }
            current->pNext = node;
        }
        current = node;
        pos = idStart + length + 1;
    }
    return false; // the stream ended inside the list
}

// On false the stream keeps what was written so far, so the caller must discard it.
bool WriteList(const CCTreeNode* node, QByteArray& stream, int depth)
{
    // A leaf writes no list at all, so a root without children gives an empty stream.
    if (!node->pFirstChild) {
        return true;
    }
    if (depth > kMaxTreeDepth) {
        return false;
    }
    const CRLEProcessor codec;
    stream.append(kListOpen);
    for (const CCTreeNode* child = CPRecordTree::GetHeadSibling(node->pFirstChild); child;
         child = child->pNext) {
        QByteArray id;
        // The length is written as a single byte, hence the limit of 255; an empty identifier is
        // refused because ReadList rejects length 0.
        if (!child->data || !codec.DecodeHex(id, child->data->GetId().toUpper()) || id.isEmpty() ||
            id.size() > 255) {
            return false;
        }
        stream.append(kNodeOpen);
        stream.append(static_cast<char>(id.size()));
        stream.append(id);
        stream.append(kNodeClose);
        if (!WriteList(child, stream, depth + 1)) {
            return false;
        }
    }
    stream.append(kListClose);
    return true;
}

} // namespace

// Every series other than 55 gets the second pair of identifiers, and every form other than
// OlderForm counts as current.
QString SeriesId(int series, int form)
{
    if (series == 55) {
        return form == OlderForm ? QStringLiteral("FFFF26110BDC7162F073A5BC94A40001")
                                 : QStringLiteral("FFFF26110BDC7162F073A5BC94A40010");
    }
    return form == OlderForm ? QStringLiteral("FFFF26110BDC7162F073A5BC94A40002")
                             : QStringLiteral("FFFF26110BDC7162F073A5BC94A40011");
}

CDRecord RecordOfForm(int form)
{
    CDRecord record; // compression on, as the older form was written
    if (form != OlderForm) {
        record.SetCompression(0);
    }
    return record;
}

bool Serialize(const CCTreeNode* node, QByteArray& stream)
{
    stream.clear();
    return WriteList(node, stream, 1);
}

bool Deserialize(const QByteArray& stream, CPRecordTree& tree, const ItemLookup& find)
{
    const CRLEProcessor codec;
    // The stream holds raw bytes while the lookup expects hexadecimal text. A failed conversion
    // counts as an unknown item and ends the read.
    const auto findBytes = [&](const QByteArray& id) -> CPRecord* {
        QString text;
        if (!codec.EncodeHex(text, id)) {
            return nullptr;
        }
        return find(text);
    };
    qsizetype pos = 0;
    bool listRead = false;
    // An empty stream never enters the loop and succeeds with no nodes added.
    while (pos < stream.size()) {
        // The top level holds one list of the root's children and nothing after it.
        if (listRead || stream[pos] != kListOpen) {
            return false;
        }
        ++pos;
        if (!ReadList(stream, pos, tree.GetRoot(), 1, tree, findBytes)) {
            return false;
        }
        listRead = true;
    }
    return true;
}

std::optional<ChunkedStream> SplitIntoChunks(const QByteArray& stream, int series)
{
    // Rounds up: 15984 bytes give 1 chunk, 15985 give (15985 + 15983) / 15984 = 2, and 0 bytes
    // give 0.
    const qsizetype chunkCount = (stream.size() + kChunkSize - 1) / kChunkSize;
    ChunkedStream result;
    result.chunks.resize(static_cast<size_t>(chunkCount));
    const CRLEProcessor codec;
    for (qsizetype i = 0; i < chunkCount; ++i) {
        CDRecord& chunk = result.chunks[static_cast<size_t>(i)];
        // The identifier has to be generated before GetId is read below, since the index is built
        // from it.
        chunk.GenUnique();
        chunk.SetCompression(0);
        chunk.SetSeriesType(series);
        chunk.SetData(stream.mid(i * kChunkSize, kChunkSize));
        QByteArray id;
        if (!codec.DecodeHex(id, chunk.GetId().toUpper())) {
            return std::nullopt;
        }
        result.index.append(id);
    }
    return result;
}

std::optional<QStringList> ChunkIds(const QByteArray& index)
{
    QString hex;
    const CRLEProcessor codec;
    // Each identifier takes 32 digits: a 48-byte index gives 96 digits and three identifiers, at
    // 0, 32 and 64, while 40 bytes give 80 digits, leave a remainder of 16 and are refused.
    if (!codec.EncodeHex(hex, index) || hex.size() % (2 * kIdBytes) != 0) {
        return std::nullopt;
    }
    QStringList ids;
    for (qsizetype at = 0; at < hex.size(); at += 2 * kIdBytes) {
        ids << hex.mid(at, 2 * kIdBytes);
    }
    return ids;
}

} // namespace dependency_tree_stream
