#pragma once

// Keys computed once per record for a whole sort: each record's value turned into an integer
// whose order is the comparison's order, so a sort compares numbers instead of records.

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace recordsort {

using Ordinals = std::vector<qint64>;

/// How many records ahead a pass over them asks for the memory it will read. The records lie
/// scattered over the heap, so without this every record costs a full memory round trip.
inline constexpr size_t kPrefetchAhead = 16;

inline void Prefetch(const void* address)
{
    __builtin_prefetch(address);
}

/// The code point at `index` upper-cased character by character, as the multibyte upper-casing
/// does (one character never becomes two); `index` moves past it.
char32_t UpperCodePoint(const QString& text, qsizetype& index);

/// The text as `CEvaluator::CompareText` sees it: its upper-cased code points.
std::u32string FoldText(const QString& text);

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
    const qint64* Find(const QString& text) const
    {
        const Seen& slot = m_slots[SlotOf(text.constData())];
        return slot.data == text.constData() && slot.size == text.size() ? &slot.group : nullptr;
    }
    void Remember(const QString& text, qint64 group)
    {
        m_slots[SlotOf(text.constData())] = {text.constData(), text.size(), group};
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

/// Each record's text as its rank among the distinct folded texts. Each distinct text is
/// folded once, and a text whose storage was seen before is not even looked up.
template <class Record, class Field>
Ordinals TextRanks(const std::vector<const Record*>& records, Field field)
{
    QHash<QString, qint64> groupOfText;
    TextGroupsByAddress seen;
    std::vector<std::u32string> folded;
    Ordinals values(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        if (i + kPrefetchAhead < records.size()) {
            Prefetch(&std::invoke(field, *records[i + kPrefetchAhead]));
        }
        const QString& text = std::invoke(field, *records[i]);
        if (const qint64* group = seen.Find(text)) {
            values[i] = *group;
            continue;
        }
        QHash<QString, qint64>::const_iterator found = groupOfText.constFind(text);
        if (found == groupOfText.constEnd()) {
            found = groupOfText.insert(text, qint64(folded.size()));
            folded.push_back(FoldText(text));
        }
        seen.Remember(text, *found);
        values[i] = *found;
    }
    const std::vector<qint64> rank = DenseRanks(folded);
    for (qint64& value : values) {
        value = rank[static_cast<size_t>(value)];
    }
    return values;
}

} // namespace recordsort
