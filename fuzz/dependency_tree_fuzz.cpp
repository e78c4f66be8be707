// The dependency tree stream on any bytes: a stream read as a tree is written again, and that
// stream reads into a tree that writes the same bytes; a stream cut into chunk records comes
// back whole from them and their index.

#include "core/pulldowns/dependency_tree_stream.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/string_table.h"

#include <map>

#include <memory>

using namespace dependency_tree_stream;

namespace {

/// Items made as the stream names them, each once, like the pulldown cache's.
class Items {
public:
    CPRecord* Find(const QString& id)
    {
        std::unique_ptr<CPRecord>& item = m_items[id];
        if (!item) {
            item = std::make_unique<CPRecord>();
            item->SetId(id);
        }
        return item.get();
    }

private:
    std::map<QString, std::unique_ptr<CPRecord>> m_items;
};

void CheckChunks(const QByteArray& stream)
{
    const std::optional<ChunkedStream> split = SplitIntoChunks(stream, 55);
    if (!split) {
        fuzz::Fail("a stream cut into chunks");
    }
    const std::optional<QStringList> ids = ChunkIds(split->index);
    if (!ids || ids->size() != static_cast<qsizetype>(split->chunks.size())) {
        fuzz::Fail("the index names every chunk");
    }
    QByteArray joined;
    for (qsizetype i = 0; i < ids->size(); ++i) {
        const CDRecord& chunk = split->chunks[static_cast<std::size_t>(i)];
        if (chunk.GetId().toUpper() != ids->at(i) || chunk.GetData().size() > kChunkSize) {
            fuzz::Fail("a chunk and its place in the index");
        }
        joined += chunk.GetData();
    }
    if (joined != stream) {
        fuzz::Fail("the chunks joined");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::UsePrivateHome();
    // The items' field names come from the string table.
    return fuzz::UseStringTable(argc, argv) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray stream = fuzz::Rest(data, size, 0);
    Items items;
    const ItemLookup find = [&items](const QString& id) { return items.Find(id); };
    CPRecordTree tree;
    if (!Deserialize(stream, tree, find)) {
        return 0;
    }
    QByteArray written;
    if (!Serialize(tree.GetRoot(), written)) {
        fuzz::Fail("a tree read is written");
    }
    CPRecordTree again;
    QByteArray rewritten;
    if (!Deserialize(written, again, find) || !Serialize(again.GetRoot(), rewritten)) {
        fuzz::Fail("a written tree is read and written");
    }
    if (rewritten != written || again.GetCount() != tree.GetCount()) {
        fuzz::Fail("a written tree read and written again");
    }
    CheckChunks(written);
    return 0;
}
