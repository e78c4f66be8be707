/*
 * Turns texts and floats into integers that sort as the values do. `TextRanker` first notes a
 * group number for each item, in order of first appearance; only `Ranks`, called once after the
 * last `Add`, replaces these by ranks in text order.
 */
#include "core/document/sort_keys.h"

#include <QChar>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>
#include <utility>

namespace recordsort {

char32_t UpperCodePoint(QStringView text, qsizetype& index)
{
    const char16_t unit = text.at(index++).unicode();
    char32_t codePoint = unit;
    if (QChar::isHighSurrogate(unit) && index < text.size() &&
        QChar::isLowSurrogate(text.at(index).unicode())) {
        codePoint = QChar::surrogateToUcs4(unit, text.at(index++).unicode());
    }
    return QChar::toUpper(codePoint);
}

std::u32string FoldText(QStringView text)
{
    std::u32string folded;
    folded.reserve(static_cast<size_t>(text.size()));
    for (qsizetype index = 0; index < text.size();) {
        folded.push_back(UpperCodePoint(text, index));
    }
    return folded;
}

qint64 TextRanker::Group(QStringView text)
{
    QHash<QStringView, qint64>::const_iterator found = m_groupOfText.constFind(text);
    if (found == m_groupOfText.constEnd()) {
        // The group number is the index its folded text gets in `m_folded`, so both insertions
        // must stay together.
        found = m_groupOfText.insert(text, qint64(m_folded.size()));
        m_folded.push_back(FoldText(text));
    }
    m_seen.Remember(text, *found);
    return *found;
}

Ordinals TextRanker::Ranks()
{
    const std::vector<qint64> rank = DenseRanks(m_folded);
    for (qint64& value : m_values) {
        value = rank[static_cast<size_t>(value)];
    }
    return std::move(m_values);
}

// Sorts indices, then numbers the runs of equal texts: "B", "A", "B" gives 1, 0, 1.
std::vector<qint64> DenseRanks(const std::vector<std::u32string>& folded)
{
    std::vector<qint64> order(folded.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&folded](qint64 a, qint64 b) { return folded[a] < folded[b]; });
    std::vector<qint64> rank(folded.size());
    qint64 current = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && folded[order[i - 1]] != folded[order[i]]) {
            ++current;
        }
        rank[order[i]] = current;
    }
    return rank;
}

std::optional<qint64> FloatOrdinal(float value)
{
    if (std::isnan(value)) {
        return std::nullopt;
    }
    const quint32 bits = std::bit_cast<quint32>(value == 0 ? 0.0f : value);
    // Float bits hold sign and magnitude, so negatives are negated to sort in reverse: 1.0f gives
    // 0x3F800000, -1.0f its negative.
    return (bits & 0x80000000u) ? -qint64(bits & 0x7FFFFFFFu) : qint64(bits);
}

} // namespace recordsort
