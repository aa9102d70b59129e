/*
 * Manages the memory behind ElementIndex with malloc and realloc: a table of segment pointers,
 * each segment a block of ElemRecord. Reserve sizes segments so that every one but the last is
 * full, and Grow picks the next size when every record is in use. Release returns everything to
 * the empty state, which Reserve can build on again.
 */
#include "xml/element_index.h"

#include <climits>
#include <cstdlib>

ElementIndex::~ElementIndex()
{
    Release();
}

void ElementIndex::Release()
{
    for (int s = 0; s < segmentCount_; ++s) {
        std::free(segments_[s]);
    }
    std::free(segments_);
    segments_ = nullptr;
    tableSize_ = segmentCount_ = capacity_ = 0;
}

bool ElementIndex::Reserve(int records)
{
    if (records <= capacity_) {
        return true;
    }
    // The number of segments needed, rounded up and computed in 64 bits: 100000 records need 2,
    // the first of 65536 records and the second of 34464.
    const int needed = static_cast<int>((static_cast<std::int64_t>(records) + kSegmentRecords - 1) >> kSegmentBits);
    if (needed > tableSize_) {
        const int newSize = 2 * needed + 4;
        auto* table = static_cast<ElemRecord**>(std::realloc(segments_, sizeof(ElemRecord*) * newSize));
        if (table == nullptr) {
            return false;
        }
        // New entries start null, so the realloc below allocates their segment from nothing.
        for (int s = tableSize_; s < newSize; ++s) {
            table[s] = nullptr;
        }
        segments_ = table;
        tableSize_ = newSize;
    }
    // Segments before the last that are already full stay where they are.
    for (int s = segmentCount_ > 0 ? segmentCount_ - 1 : 0; s < needed; ++s) {
        const int want = s < needed - 1 ? kSegmentRecords : records - s * kSegmentRecords;
        const int have = s < segmentCount_ ? capacity_ - s * kSegmentRecords : 0;
        if (want <= have) {
            continue;
        }
        void* grown = std::realloc(segments_[s], sizeof(ElemRecord) * static_cast<std::size_t>(want));
        if (grown == nullptr) {
            return false;
        }
        segments_[s] = static_cast<ElemRecord*>(grown);
        // Count and capacity follow each segment that succeeded, so a later failure leaves the
        // records gained so far usable.
        segmentCount_ = s + 1;
        capacity_ = s * kSegmentRecords + want;
    }
    return true;
}

bool ElementIndex::Grow(int inUse)
{
    // Example: inUse 1000 in one segment gives a target of 1500, well under the cap of 131072.
    std::int64_t target = static_cast<std::int64_t>(inUse) + inUse / 2;
    const std::int64_t oneMoreSegment = static_cast<std::int64_t>(segmentCount_ + 1) * kSegmentRecords;
    if (target > oneMoreSegment) {
        target = oneMoreSegment;
    }
    if (target > INT_MAX) {
        target = INT_MAX;
    }
    if (target <= capacity_) {
        return false;  // cannot grow further
    }
    return Reserve(static_cast<int>(target));
}
