#pragma once

#include <QList>
#include <QString>

#include <concepts>
#include <memory>
#include <new>

class CVORec;

/// Records to sort: pointers to records owned elsewhere, reordered in place.
using SortableRecCol = QList<const CVORec*>;

/// One sort key: a column id and a direction (1 ascending, -1 descending).
struct SortOrderSpec {
    static constexpr int kAscending = 1;
    static constexpr int kDescending = -1;

    quint32 m_nColumnId = 0;
    qint32 m_nDirection = kAscending;

    friend bool operator==(const SortOrderSpec&, const SortOrderSpec&) = default;
};

/// A comparator that is itself its list of keys, in priority order. `Compare` gives the
/// comparison of `a` against `b` on one key's column, times the key's direction: -1 when `a`
/// sorts first, 1 when `b` does, 0 when the column does not tell them apart.
template <class Element, class Key>
class GenericComparator : public QList<Key> {
public:
    virtual ~GenericComparator() = default;
    virtual int Compare(const Element& a, const Element& b, const Key& key) const = 0;
};

/// Comparisons without state shared by the record comparators.
class CEvaluator {
public:
    /// The texts compared character by character in code-point order after upper-casing each
    /// character: -1, 0 or 1.
    static int CompareText(const QString& a, const QString& b);
    /// Two instants as numbers of one clock, an unset instant below every other: -1, 0 or 1.
    static int CompareTime(qint64 a, qint64 b);
};

namespace recordsort {

/// A comparator that can compute its keys once per record: `PackKeys` writes for each of `count`
/// records one number whose unsigned order is the comparator's order (the first key in the
/// highest bits, each direction already applied), and gives false when the records' values
/// cannot be packed so that comparing the numbers gives exactly what `Compare` gives (the caller
/// then compares records pair by pair).
template <class Comparator>
concept PacksKeys = requires(const Comparator& comparator, const CVORec* const* records,
                             quint64* keys, qsizetype count)
{
    {
        comparator.PackKeys(records, keys, count)
        } -> std::same_as<bool>;
};

/// Sorts `count` records by their packed `keys`, split as `MergeSortRecords` splits and each
/// merge with the outcome of its merge, so records with equal keys come out exactly where the
/// pairwise sort puts them. `keys` holds 2 * `count` numbers, the keys first; the rest is the
/// sort's working space. False, with the records untouched, when memory cannot be had.
bool MergeSortByKeys(const CVORec** records, quint64* keys, qsizetype count);

/// Sorts `count` records by keys computed once per record. False, with the records untouched,
/// when the keys cannot be packed or the memory for them cannot be had.
template <class Comparator>
bool SortByPackedKeys(const CVORec** records, qsizetype count, const Comparator& comparator)
{
    // Left uninitialised: every key is written before it is read, and memory a sort never
    // touches costs it nothing.
    const std::unique_ptr<quint64[]> keys(new (std::nothrow) quint64[2 * count]);
    if (!keys || !comparator.PackKeys(records, keys.get(), count)) {
        return false;
    }
    return MergeSortByKeys(records, keys.get(), count);
}

/// The merge of the sorted halves lo..mid and mid+1..hi through `aux`. The right half is laid
/// into `aux` reversed, so each index can run past the middle into the other half and no
/// end-of-half test is needed. The right-hand element is taken only when the first key that
/// separates the two gives exactly -1; equal records take the left-hand one.
template <class Comparator>
void Merge(const CVORec** records, const CVORec** aux, const Comparator& comparator, qsizetype lo,
           qsizetype mid, qsizetype hi)
{
    for (qsizetype i = lo; i <= mid; ++i) {
        aux[i] = records[i];
    }
    for (qsizetype i = mid + 1; i <= hi; ++i) {
        aux[hi - (i - mid - 1)] = records[i];
    }
    qsizetype left = lo;
    qsizetype right = hi;
    for (qsizetype k = lo; k <= hi; ++k) {
        int result = 0;
        for (const auto& key : comparator) {
            result = comparator.Compare(aux[right], aux[left], key);
            if (result != 0) {
                break;
            }
        }
        if (result == -1) {
            records[k] = aux[right--];
        } else {
            records[k] = aux[left++];
        }
    }
}

} // namespace recordsort

/// The recursive step of `MergeSortRecords`: sorts lo..hi, returning at once for fewer than two
/// elements.
template <class Comparator>
void MergeSortRange(const CVORec** records, const CVORec** aux, const Comparator& comparator,
                    qsizetype lo, qsizetype hi)
{
    if (lo >= hi) {
        return;
    }
    const qsizetype mid = (lo + hi) / 2;
    MergeSortRange(records, aux, comparator, lo, mid);
    MergeSortRange(records, aux, comparator, mid + 1, hi);
    recordsort::Merge(records, aux, comparator, lo, mid, hi);
}

/// Sorts the inclusive index range lo..hi by the comparator's keys with a top-down merge sort
/// and one auxiliary array of hi + 1 pointers. Records equal on every key do not keep their
/// input order. A range outside the array, or an auxiliary array that cannot be had, leaves the
/// records unsorted. A comparator that packs its keys has them computed once per record and the
/// merge compares numbers; the order is the same as comparing the records pair by pair.
template <class Comparator>
void MergeSortRecords(SortableRecCol& records, const Comparator& comparator, qsizetype lo,
                      qsizetype hi)
{
    if (lo < 0 || hi >= records.size() || lo >= hi) {
        return;
    }
    if constexpr (recordsort::PacksKeys<Comparator>) {
        if (recordsort::SortByPackedKeys(records.data() + lo, hi - lo + 1, comparator)) {
            return;
        }
    }
    const std::unique_ptr<const CVORec*[]> aux(new (std::nothrow) const CVORec*[hi + 1]);
    if (!aux) {
        return;
    }
    MergeSortRange(records.data(), aux.get(), comparator, lo, hi);
}
