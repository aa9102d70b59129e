#pragma once
// The element index of an XML document: fixed-size records in segments of 65,536 records.
// Full segments never move, so growing a large index copies at most the last segment.
#include <cstdint>

// One element, eight 32-bit words.
struct ElemRecord {
    std::int32_t start;        // offset of the "<" of the start tag
    std::int32_t length;       // from the "<" to the end of the end tag (start tag only if empty)
    std::uint32_t tagLengths;  // low 22 bits start-tag length, high 10 bits end-tag length
    std::uint32_t flags;       // low 16 bits depth level, then the ElemFlag bits
    std::int32_t parent;       // 0 for a top-level element
    std::int32_t firstChild;   // 0 = none
    std::int32_t next;         // next sibling; 0 = last
    std::int32_t prev;         // previous sibling; a first child holds its LAST sibling here

    int StartTagLength() const { return static_cast<int>(tagLengths & 0x3FFFFF); }
    int EndTagLength() const { return static_cast<int>(tagLengths >> 22); }
    int Level() const { return static_cast<int>(flags & 0xFFFF); }
};
static_assert(sizeof(ElemRecord) == 32, "an element record is eight 32-bit words");

namespace ElemFlag {
inline constexpr std::uint32_t kLevelMask = 0xFFFF;
inline constexpr std::uint32_t kFirstChild = 0x80000;     // first child of its parent
inline constexpr std::uint32_t kUnended = 0x100000;       // no end tag was found
inline constexpr std::uint32_t kContentError = 0x200000;  // a parse error occurred in its content
inline constexpr std::uint32_t kIllFormed = 0x800000;     // document ill-formed (record 0 only)
}  // namespace ElemFlag

inline constexpr int kMaxStartTagLength = 0x3FFFFF;  // what the 22-bit field holds
inline constexpr int kMaxEndTagLength = 0x3FF;       // what the 10-bit field holds
inline constexpr int kMaxElementLevel = 0xFFFF;      // what the 16-bit level holds

class ElementIndex {
public:
    static constexpr int kSegmentBits = 16;
    static constexpr int kSegmentRecords = 1 << kSegmentBits;

    ElementIndex() = default;
    ~ElementIndex();
    ElementIndex(const ElementIndex&) = delete;
    ElementIndex& operator=(const ElementIndex&) = delete;

    ElemRecord& operator[](int i) { return segments_[i >> kSegmentBits][i & (kSegmentRecords - 1)]; }
    const ElemRecord& operator[](int i) const
    {
        return segments_[i >> kSegmentBits][i & (kSegmentRecords - 1)];
    }

    int Capacity() const { return capacity_; }             // records usable now
    int SegmentCount() const { return segmentCount_; }
    int SegmentTableSize() const { return tableSize_; }     // entries of the segment table
    const ElemRecord* Segment(int s) const { return s < segmentCount_ ? segments_[s] : nullptr; }

    // Makes at least `records` records usable; earlier segments are filled up to full size
    // first and only the last one is sized to need. False when memory runs out (the records
    // usable before stay usable).
    bool Reserve(int records);
    // Growth when every record is in use: one and a half times the records in use, but at
    // most one new segment at a time.
    bool Grow(int inUse);
    // Frees every segment and the segment table.
    void Release();

private:
    ElemRecord** segments_ = nullptr;
    int tableSize_ = 0;
    int segmentCount_ = 0;
    int capacity_ = 0;
};
