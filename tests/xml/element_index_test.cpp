/*
 * Tests ElementIndex, the segmented store of element records that CXmlDoc builds while loading.
 * Reserve fills whole segments of kSegmentRecords and sizes only the last one to need. Grow raises
 * capacity by half, limited to one new segment, and full segments keep their addresses. The last
 * two tests check how LoadFromString first sizes its index and then grows it for a large document.
 */
#include "xml/element_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/xml/xml_index_check.h"
#include "xml/xml_doc.h"

namespace {

constexpr int kSeg = ElementIndex::kSegmentRecords;

// One reservation: the records asked for, and the capacity, segment count and segment table size
// expected afterwards.
struct ReserveStep {
    int records;
    int capacity;
    int segments;
    int tableSize;
};

// One index taken through a sequence of reservations: only the last segment is sized to need,
// and the segment table grows to 2 x (segments needed) + 4 entries when it runs out.
TEST(ElementIndex, ReservationSizesSegmentsAndTable)
{
    // Traced rows: 8 records need one segment and a table of 2 x 1 + 4 = 6. kSeg + 1 needs a
    // second segment holding one record. Six segments still fit in 6 entries. Seven segments make
    // the table 2 x 7 + 4 = 18, and twenty make it 44.
    const ReserveStep steps[] = {
        {8, 8, 1, 6},
        {4, 8, 1, 6},  // never shrinks
        {kSeg, kSeg, 1, 6},
        {kSeg + 1, kSeg + 1, 2, 6},
        {6 * kSeg, 6 * kSeg, 6, 6},
        {6 * kSeg + 10, 6 * kSeg + 10, 7, 18},
        {20 * kSeg, 20 * kSeg, 20, 44},
    };
    ElementIndex index;
    for (const ReserveStep& s : steps) {
        SCOPED_TRACE(s.records);
        ASSERT_TRUE(index.Reserve(s.records));
        EXPECT_EQ(index.Capacity(), s.capacity);
        EXPECT_EQ(index.SegmentCount(), s.segments);
        EXPECT_EQ(index.SegmentTableSize(), s.tableSize);
    }
    // Release frees every segment and the table, leaving capacity 0.
    index.Release();
    EXPECT_EQ(index.Capacity(), 0);
    EXPECT_EQ(index.SegmentTableSize(), 0);
}

struct GrowCase {
    int reserved;  // all of them in use
    int grownTo;
};

// Growth is capacity x 3 / 2 (8 to 12). From 4 x kSeg, 1.5 times would need two new segments, so
// the last segment is filled and exactly one added. From 10 x kSeg + 5 that fills the 5-record
// segment and adds one, giving 12 x kSeg.
TEST(ElementIndex, GrowthIsOneAndAHalfTimesButOneSegmentAtMost)
{
    const GrowCase cases[] = {
        {8, 12},
        {100, 150},
        {kSeg, kSeg + kSeg / 2},
        {3 * kSeg + 100, (3 * kSeg + 100) * 3 / 2},
        {4 * kSeg, 5 * kSeg},      // 1.5 x would need two new segments
        {10 * kSeg + 5, 12 * kSeg},  // fills the last one and adds exactly one
    };
    for (const GrowCase& c : cases) {
        SCOPED_TRACE(c.reserved);
        ElementIndex index;
        ASSERT_TRUE(index.Reserve(c.reserved));
        ASSERT_TRUE(index.Grow(c.reserved));
        EXPECT_EQ(index.Capacity(), c.grownTo);
    }
}

// Records are written one by one, growing whenever all are in use. After each Grow, every segment
// that was already full must sit at the same address, and at the end each record still holds its
// values.
TEST(ElementIndex, FullSegmentsNeverMoveAndRecordsSurviveGrowth)
{
    ElementIndex index;
    ASSERT_TRUE(index.Reserve(100));
    int inUse = 0;
    std::vector<const ElemRecord*> fullSegments;
    while (inUse < 5 * kSeg + 7) {
        if (inUse == index.Capacity()) {
            ASSERT_TRUE(index.Grow(inUse));
            for (std::size_t s = 0; s < fullSegments.size(); ++s) {
                ASSERT_EQ(index.Segment(static_cast<int>(s)), fullSegments[s]) << "segment " << s << " moved";
            }
            // Only segments before the last are recorded, since the last may still be resized by a
            // later Grow.
            while (static_cast<int>(fullSegments.size()) < index.SegmentCount() - 1) {
                fullSegments.push_back(index.Segment(static_cast<int>(fullSegments.size())));
            }
        }
        // start and prev get values that differ for every record, so a record copied to the wrong
        // place is caught below.
        index[inUse] = ElemRecord{inUse, inUse + 1, 0, 0, 0, 0, 0, inUse ^ 0x5A5A};
        ++inUse;
    }
    EXPECT_GE(fullSegments.size(), 5u);
    for (int i = 0; i < inUse; ++i) {
        ASSERT_EQ(index[i].start, i);
        ASSERT_EQ(index[i].prev, i ^ 0x5A5A);
    }
}

// Capacity is text size / 64 + 8. Padding 0 gives 15 bytes and 8 records; padding 64 gives 79
// bytes and 9 records.
TEST(ElementIndex, DocumentReservesOneRecordPer64BytesPlusEight)
{
    for (std::size_t padding : {0u, 63u, 64u, 6400u, 100000u}) {
        const std::string text = "<r>" + std::string(padding, 'x') + "<a/><b/></r>";
        SCOPED_TRACE(text.size());
        CXmlDoc doc;
        ASSERT_TRUE(doc.LoadFromString(text));
        EXPECT_EQ(doc.Index().Capacity(), static_cast<int>(text.size() / 64 + 8));
    }
}

// Far more elements than the first reservation holds, so loading has to grow the index across
// several segments.
TEST(ElementIndex, DocumentIndexGrowsForManyElements)
{
    std::string text = "<r>";
    const int elements = 3 * kSeg + 1000;
    for (int i = 0; i < elements; ++i) {
        text += "<a/>";
    }
    text += "</r>";
    CXmlDoc doc;
    ASSERT_TRUE(doc.LoadFromString(text));
    // Record 0 stands for the document and record 1 for r, so the elements take numbers 2 to
    // elements + 1.
    EXPECT_EQ(doc.PosFree(), elements + 2);
    EXPECT_GE(doc.Index().Capacity(), doc.PosFree());
    // The segment count is the capacity rounded up to whole segments.
    EXPECT_EQ(doc.Index().SegmentCount(), (doc.Index().Capacity() + kSeg - 1) / kSeg);
    EXPECT_EQ(CheckXmlIndex(doc), "");
    // The last "<a/>" starts after "<r>" and the elements - 1 four-byte tags before it.
    EXPECT_EQ(doc.Element(elements + 1).start, 3 + 4 * (elements - 1));
}

}  // namespace
