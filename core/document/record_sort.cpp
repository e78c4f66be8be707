#include "core/document/record_sort.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

namespace recordsort {
namespace {

/// Merges the sorted runs from[lo..mid] and from[mid+1..hi] into to[lo..hi] with the outcome
/// of `Merge`, whose right half lies reversed behind the left: while both runs last, the right
/// element goes first only when its key is smaller. When the right run outlasts the left, its
/// rest comes in order except the elements with its largest key, which come last and reversed.
template <class Element, class KeyOf>
void mergeRuns(const Element* from, Element* to, qsizetype lo, qsizetype mid, qsizetype hi,
               KeyOf keyOf)
{
    qsizetype left = lo;
    qsizetype right = mid + 1;
    qsizetype k = lo;
    // Which run gives the next element is data, not a branch: on unordered input a branch
    // mispredicts about every other step.
    while (left <= mid && right <= hi) {
        const qsizetype takeRight = keyOf(from[right]) < keyOf(from[left]) ? 1 : 0;
        to[k++] = from[left + (right - left) * takeRight];
        right += takeRight;
        left += 1 - takeRight;
    }
    if (left <= mid) {
        std::copy(from + left, from + mid + 1, to + k);
        return;
    }
    const quint64 largestKey = keyOf(from[hi]);
    qsizetype largest = hi;
    while (largest > right && keyOf(from[largest - 1]) == largestKey) {
        --largest;
    }
    k = std::copy(from + right, from + largest, to + k) - to;
    std::reverse_copy(from + largest, from + hi + 1, to + k);
}

/// Sorts from[lo..hi] into to[lo..hi], splitting as `MergeSortRange` does. Both hold the same
/// elements in lo..hi on entry; each level merges from one array into the other, so no level
/// copies its halves first.
template <class Element, class KeyOf>
void mergeSortInto(Element* from, Element* to, qsizetype lo, qsizetype hi, KeyOf keyOf)
{
    if (lo >= hi) {
        return;
    }
    const qsizetype mid = (lo + hi) / 2;
    mergeSortInto(to, from, lo, mid, keyOf);
    mergeSortInto(to, from, mid + 1, hi, keyOf);
    mergeRuns(from, to, lo, mid, hi, keyOf);
}

template <class Element, class KeyOf>
void mergeSort(Element* items, Element* aux, qsizetype count, KeyOf keyOf)
{
    std::copy(items, items + count, aux);
    mergeSortInto(aux, items, 0, count - 1, keyOf);
}

/// A record's key with the record's place, for keys that leave no room for the place below
/// them.
struct KeyedPlace {
    quint64 key = 0;
    qsizetype place = 0;
};

/// Sorts records whose keys leave no room for an index, as key/place pairs.
bool sortAsPairs(const CVORec** records, const quint64* keys, qsizetype count, qsizetype* order)
{
    const std::unique_ptr<KeyedPlace[]> items(new (std::nothrow) KeyedPlace[2 * count]);
    const std::unique_ptr<const CVORec*[]> before(new (std::nothrow) const CVORec*[count]);
    if (!items || !before) {
        return false;
    }
    for (qsizetype i = 0; i < count; ++i) {
        items[i] = {keys[i], i};
    }
    mergeSort(items.get(), items.get() + count, count,
              [](const KeyedPlace& item) { return item.key; });
    std::copy(records, records + count, before.get());
    for (qsizetype i = 0; i < count; ++i) {
        records[i] = before[items[i].place];
        if (order) {
            order[i] = items[i].place;
        }
    }
    return true;
}

} // namespace

bool MergeSortByKeys(const CVORec** records, quint64* keys, qsizetype count, qsizetype* order)
{
    if (count < 2) {
        if (order && count == 1) {
            order[0] = 0;
        }
        return true;
    }
    const quint64 largestKey = *std::max_element(keys, keys + count);
    const int indexBits = std::bit_width(quint64(count - 1));
    if (std::bit_width(largestKey) + indexBits > 64) {
        return sortAsPairs(records, keys, count, order);
    }
    // Each key with its record's index below it: the merge moves single numbers, half the
    // memory of key/record pairs, and the second half of `keys` is all the room it needs.
    for (qsizetype i = 0; i < count; ++i) {
        keys[i] = (keys[i] << indexBits) | quint64(i);
    }
    quint64* const aux = keys + count;
    mergeSort(keys, aux, count, [indexBits](quint64 number) { return number >> indexBits; });
    // The working space is free again and takes the records in their new order.
    const quint64 indexMask = (quint64(1) << indexBits) - 1;
    // The records are read in sorted order, anywhere in their list: each is asked for a few
    // places ahead, so that the reads overlap where a large list lies outside the caches.
    constexpr qsizetype kAhead = 16;
    for (qsizetype i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            __builtin_prefetch(&records[keys[i + kAhead] & indexMask]);
        }
        aux[i] = quint64(reinterpret_cast<quintptr>(records[keys[i] & indexMask]));
    }
    if (order) {
        for (qsizetype i = 0; i < count; ++i) {
            order[i] = qsizetype(keys[i] & indexMask);
        }
    }
    for (qsizetype i = 0; i < count; ++i) {
        records[i] = reinterpret_cast<const CVORec*>(quintptr(aux[i]));
    }
    return true;
}

} // namespace recordsort
