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

/// Each record's text as its rank among the distinct folded texts. Texts repeat (clients,
/// projects and tasks come from short lists), so each distinct text is folded once, and a text
/// that shares its storage with the record before is not even looked up.
template <class Record, class Field>
Ordinals TextRanks(const std::vector<const Record*>& records, Field field)
{
    QHash<QString, qint64> groupOfText;
    std::vector<std::u32string> folded;
    Ordinals values(records.size());
    const QChar* lastData = nullptr;
    qsizetype lastSize = -1;
    qint64 lastGroup = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (i + kPrefetchAhead < records.size()) {
            Prefetch(&std::invoke(field, *records[i + kPrefetchAhead]));
        }
        if (i + kPrefetchAhead / 2 < records.size()) {
            Prefetch(std::invoke(field, *records[i + kPrefetchAhead / 2]).constData());
        }
        const QString& text = std::invoke(field, *records[i]);
        if (text.constData() != lastData || text.size() != lastSize) {
            QHash<QString, qint64>::const_iterator found = groupOfText.constFind(text);
            if (found == groupOfText.constEnd()) {
                found = groupOfText.insert(text, qint64(folded.size()));
                folded.push_back(FoldText(text));
            }
            lastData = text.constData();
            lastSize = text.size();
            lastGroup = *found;
        }
        values[i] = lastGroup;
    }
    const std::vector<qint64> rank = DenseRanks(folded);
    for (qint64& value : values) {
        value = rank[static_cast<size_t>(value)];
    }
    return values;
}

} // namespace recordsort
