#include "core/document/record_sort.h"

#include <algorithm>

namespace recordsort {
namespace {

/// Merges the sorted runs from[lo..mid] and from[mid+1..hi] into to[lo..hi] with the outcome
/// of `Merge`, whose right half lies reversed behind the left: while both runs last, the right
/// element goes first only when its key is smaller. When the right run outlasts the left, its
/// rest comes in order except the records with its largest key, which come last and reversed.
void mergeKeyed(const KeyedRecord* from, KeyedRecord* to, qsizetype lo, qsizetype mid, qsizetype hi)
{
    qsizetype left = lo;
    qsizetype right = mid + 1;
    qsizetype k = lo;
    // Which run gives the next record is data, not a branch: on unordered input a branch
    // mispredicts about every other step.
    while (left <= mid && right <= hi) {
        const qsizetype takeRight = from[right].key < from[left].key ? 1 : 0;
        to[k++] = from[left + (right - left) * takeRight];
        right += takeRight;
        left += 1 - takeRight;
    }
    if (left <= mid) {
        std::copy(from + left, from + mid + 1, to + k);
        return;
    }
    qsizetype largest = hi;
    while (largest > right && from[largest - 1].key == from[hi].key) {
        --largest;
    }
    k = std::copy(from + right, from + largest, to + k) - to;
    std::reverse_copy(from + largest, from + hi + 1, to + k);
}

/// Sorts from[lo..hi] into to[lo..hi], splitting as `MergeSortRange` does. Both hold the same
/// records in lo..hi on entry; each level merges from one array into the other, so no level
/// copies its halves first.
void mergeSortKeyedRange(KeyedRecord* from, KeyedRecord* to, qsizetype lo, qsizetype hi)
{
    if (lo >= hi) {
        return;
    }
    const qsizetype mid = (lo + hi) / 2;
    mergeSortKeyedRange(to, from, lo, mid);
    mergeSortKeyedRange(to, from, mid + 1, hi);
    mergeKeyed(from, to, lo, mid, hi);
}

} // namespace

void MergeSortKeyed(KeyedRecord* items, KeyedRecord* aux, qsizetype count)
{
    std::copy(items, items + count, aux);
    mergeSortKeyedRange(aux, items, 0, count - 1);
}

} // namespace recordsort
