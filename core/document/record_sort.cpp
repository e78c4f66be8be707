#include "core/document/record_sort.h"

namespace recordsort {
namespace {

/// The merge of `Merge` on keys: the right half reversed behind the left, the right-hand element
/// taken only when its key is smaller.
void mergeKeyed(KeyedRecord* items, KeyedRecord* aux, qsizetype lo, qsizetype mid, qsizetype hi)
{
    for (qsizetype i = lo; i <= mid; ++i) {
        aux[i] = items[i];
    }
    for (qsizetype i = mid + 1; i <= hi; ++i) {
        aux[hi + mid + 1 - i] = items[i];
    }
    qsizetype left = lo;
    qsizetype right = hi;
    // Which side gives the next element is data, not a branch: sorted input mispredicts at
    // every other step, so the index is picked arithmetically.
    for (qsizetype k = lo; k <= hi; ++k) {
        const qsizetype takeRight = aux[right].key < aux[left].key ? 1 : 0;
        items[k] = aux[left + (right - left) * takeRight];
        right -= takeRight;
        left += 1 - takeRight;
    }
}

void mergeSortKeyedRange(KeyedRecord* items, KeyedRecord* aux, qsizetype lo, qsizetype hi)
{
    if (lo >= hi) {
        return;
    }
    const qsizetype mid = (lo + hi) / 2;
    mergeSortKeyedRange(items, aux, lo, mid);
    mergeSortKeyedRange(items, aux, mid + 1, hi);
    mergeKeyed(items, aux, lo, mid, hi);
}

} // namespace

void MergeSortKeyed(KeyedRecord* items, KeyedRecord* aux, qsizetype count)
{
    mergeSortKeyedRange(items, aux, 0, count - 1);
}

} // namespace recordsort
