#pragma once

#include "core/document/working_memory.h"

#include <QList>
#include <QString>

#include <concepts>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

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

/// For each place of a sorted list, the place its record had in the list as given.
using SortOrder = std::vector<qsizetype, workingmemory::Allocator<qsizetype>>;

/// What a caller does with each record in the pass that packs a sort's keys. That pass reads
/// every record in the list's own order; a later pass in sorted order reads them scattered, so
/// whatever it needs is cheaper to take here.
class RecordVisitor {
public:
    virtual ~RecordVisitor() = default;
    /// The record at `index` of the list as it was given to the sort.
    virtual void Visit(qsizetype index, const CVORec& record) = 0;
    /// Where, counted from a record's start, the visitor reads in records of the kind of
    /// `record`: the pass asks for those bytes of the records it will come to. None by default.
    virtual std::vector<std::ptrdiff_t> ReadOffsets(const CVORec& record) const
    {
        Q_UNUSED(record);
        return {};
    }
};

/// A comparator that can compute its keys once per record: `PackKeys` writes for each of `count`
/// records one number whose unsigned order is the comparator's order (the first key in the
/// highest bits, each direction already applied), and gives false when the records' values
/// cannot be packed so that comparing the numbers gives exactly what `Compare` gives (the caller
/// then compares records pair by pair). A `visitor` sees every record in that pass.
template <class Comparator>
concept PacksKeys = requires(const Comparator& comparator, const CVORec* const* records,
                             quint64* keys, qsizetype count, RecordVisitor* visitor)
{
    {
        comparator.PackKeys(records, keys, count)
        } -> std::same_as<bool>;
    {
        comparator.PackKeys(records, keys, count, visitor)
        } -> std::same_as<bool>;
};

/// Sorts `count` records by their packed `keys`, split as `MergeSortRecords` splits and each
/// merge with the outcome of its merge, so records with equal keys come out exactly where the
/// pairwise sort puts them. `keys` holds 2 * `count` numbers, the keys first; the rest is the
/// sort's working space. A non-null `order` of `count` places takes, for each place of the
/// sorted records, the place its record had before. False, with the records untouched, when
/// memory cannot be had.
bool MergeSortByKeys(const CVORec** records, quint64* keys, qsizetype count,
                     qsizetype* order = nullptr);

/// Sorts `count` records by keys computed once per record, with `visitor` (if any) seeing each
/// record in the pass that computes them and `order` (if any) as `MergeSortByKeys` gives it.
/// False, with the records untouched, when the keys cannot be packed or the memory for them
/// cannot be had.
template <class Comparator>
bool SortByPackedKeys(const CVORec** records, qsizetype count, const Comparator& comparator,
                      RecordVisitor* visitor = nullptr, qsizetype* order = nullptr)
{
    // Left uninitialised: every key is written before it is read, and memory a sort never
    // touches costs it nothing.
    const workingmemory::Array<quint64> keys(2 * size_t(count));
    if (!keys || !comparator.PackKeys(records, keys.get(), count, visitor)) {
        return false;
    }
    return MergeSortByKeys(records, keys.get(), count, order);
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

/// Sorts the whole list as `MergeSortRecords` does. When the comparator packs its keys for these
/// records, `visitor` sees every record, in the list's order, in the pass that packs them, and
/// `order` gives for each place of the sorted list the place its record had in the list as
/// given; true then. Otherwise false with `order` empty: the records are sorted pair by pair
/// (or, with fewer than two, left as they are), and the visitor may have seen some or none.
template <recordsort::PacksKeys Comparator>
bool MergeSortRecordsWithOrder(SortableRecCol& records, const Comparator& comparator,
                               recordsort::RecordVisitor& visitor, recordsort::SortOrder& order)
{
    order.clear();
    if (records.size() < 2) {
        return false;
    }
    order.resize(size_t(records.size()));
    if (recordsort::SortByPackedKeys(records.data(), records.size(), comparator, &visitor,
                                     order.data())) {
        return true;
    }
    order.clear();
    MergeSortRecords(records, comparator, 0, records.size() - 1);
    return false;
}
