#pragma once

// Keys computed once per record for a whole sort: each record's value turned into an integer
// whose order is the comparison's order, so a sort compares numbers instead of records.

#include "core/document/working_memory.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace recordsort {

/// A number per record, in working memory: a sort over a large list makes several.
using Ordinals = std::vector<qint64, workingmemory::Allocator<qint64>>;

/// How many records ahead a pass over them asks for the memory it will read. The records lie
/// scattered over the heap, so without this every record costs a full memory round trip.
inline constexpr size_t kPrefetchAhead = 16;

inline void Prefetch(const void* address)
{
    __builtin_prefetch(address);
}

/// The code point at `index` upper-cased character by character, as the multibyte upper-casing
/// does (one character never becomes two); `index` moves past it.
char32_t UpperCodePoint(QStringView text, qsizetype& index);

/// The text as `CEvaluator::CompareText` sees it: its upper-cased code points.
std::u32string FoldText(QStringView text);

/// Each folded text's rank among them in text order, equal texts sharing one rank.
std::vector<qint64> DenseRanks(const std::vector<std::u32string>& folded);

/// A float as an integer of the same order, -0 equal to 0. None for NaN, which compares as
/// greater both ways and so has no place in an order.
std::optional<qint64> FloatOrdinal(float value);

/// The groups of texts already seen, by where their characters lie. Texts read by a load share
/// their storage (clients, projects and tasks come from short lists), so a text is mostly found
/// by its address without being hashed; a text with storage of its own takes a slot too.
class TextGroupsByAddress {
public:
    /// The group of a text at this address and of this length seen before; null if none.
    const qint64* Find(QStringView text) const
    {
        const Seen& slot = m_slots[SlotOf(text.data())];
        return slot.data == text.data() && slot.size == text.size() ? &slot.group : nullptr;
    }
    void Remember(QStringView text, qint64 group)
    {
        m_slots[SlotOf(text.data())] = {text.data(), text.size(), group};
    }

private:
    struct Seen {
        const QChar* data = nullptr;
        qsizetype size = -1;
        qint64 group = 0;
    };
    static constexpr int kSlotBits = 10;
    static size_t SlotOf(const QChar* data)
    {
        // Fibonacci hashing: the top bits of the address times 2^64 / golden ratio.
        return (reinterpret_cast<quintptr>(data) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);
    }
    std::vector<Seen> m_slots = std::vector<Seen>(size_t(1) << kSlotBits);
};

/// Ranks texts given one by one, each as its rank among the distinct folded texts. The texts
/// stay where they are until the ranks are made. Each distinct text is folded once, and a text
/// whose storage was seen before is not even looked up.
class TextRanker {
public:
    explicit TextRanker(size_t count)
        : m_values(count)
    {
    }

    /// Takes the text of item `index`.
    void Add(size_t index, QStringView text)
    {
        const qint64* group = m_seen.Find(text);
        m_values[index] = group ? *group : Group(text);
    }
    /// Each item's rank; the ranker is spent.
    Ordinals Ranks();

private:
    qint64 Group(QStringView text);

    QHash<QStringView, qint64> m_groupOfText;
    TextGroupsByAddress m_seen;
    std::vector<std::u32string> m_folded;
    Ordinals m_values;
};

/// Each record's text as its rank among the distinct folded texts.
template <class Records, class Field>
Ordinals TextRanks(const Records& records, Field field)
{
    TextRanker ranker(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        if (i + kPrefetchAhead < records.size()) {
            Prefetch(&std::invoke(field, *records[i + kPrefetchAhead]));
        }
        ranker.Add(i, std::invoke(field, *records[i]));
    }
    return ranker.Ranks();
}

} // namespace recordsort
