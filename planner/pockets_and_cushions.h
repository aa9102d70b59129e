#pragma once
// Pockets and cushions of the table as the planner sees them.
//
// - Cushions are the lines a ball's centre reaches: each play-area edge moved inward by one
//   ball radius. The long sides are split at the middle pockets, so there are six:
//   1 top left (pockets 1-5), 2 top right (5-2), 3 bottom left (3-6), 4 bottom right (6-4),
//   5 left (1-3), 6 right (2-4).
// - A ball goes off a cushion to a point as if to that point mirrored across the cushion line:
//   the contact is where the straight line to the mirrored point meets the line. It must lie
//   strictly between the cushion's two pocket points (along the line), with start and point
//   strictly on the table's side of the line.
// - Off two cushions of different sides in turn, a ball goes as if to the point mirrored across
//   the second line and that mirror across the first: the first contact is where the straight
//   line to the double mirror meets the first line, the second where the line from the first
//   contact to the single mirror meets the second; each must be one a single cushion gives.
// - A pocket's mouth is the disc of kPocketMouthRadii ball radii (one diameter) around its
//   reference point: a ball whose centre comes that near is in the jaws.
#include <cstdint>

#include "planner/plan_types.h"
#include "vision/table_snapshot.h"

inline constexpr double kPocketMouthRadii = 2.0;

enum class CushionSide : std::int32_t { Top, Bottom, Left, Right };

struct Cushion {
    std::int32_t number = 0;  // 1..6, see above
    CushionSide side = CushionSide::Top;
    float line = 0.0f;       // y of a top or bottom cushion, x of a left or right one
    float spanFrom = 0.0f;   // the two pocket points' coordinates along the line,
    float spanTo = 0.0f;     // spanFrom < spanTo; a contact must lie strictly between
    std::int32_t firstPocket = 0, secondPocket = 0;  // the pockets at the ends
};

// Pocket reference points 1..6 at index 0..5.
void PlanPocketPoints(const TableSnapshot& table, PlanPoint (&pockets)[kPockets]);

// Cushions 1..6 at index 0..5.
void CushionsOf(const TableSnapshot& table, Cushion (&cushions)[kCushions]);

// Whether the pocket (1..6) lies on the cushion's side of the table (then no bank off it).
bool PocketOnSide(const Cushion& cushion, int pocket);

// The point mirrored across the cushion line.
PlanPoint MirrorAcross(const Cushion& cushion, PlanPoint point);

// Contact point of a route from `from` off the cushion to `to` (a bank of the target into a
// pocket, or a kick of the cue ball). False when `from` or `to` is not strictly on the table's
// side of the line, or the contact does not lie strictly between the cushion's pocket points.
bool BankContact(const Cushion& cushion, PlanPoint from, PlanPoint to, PlanPoint* contact);

// Contacts of a route from `from` off `first`, then off `second`, to `to` by the rule above;
// false when the two cushions lie on the same side or either contact is not valid.
bool TwoCushionContacts(const Cushion& first, const Cushion& second, PlanPoint from, PlanPoint to,
                        PlanPoint* firstContact, PlanPoint* secondContact);

// The cushion (1..6) whose line holds the point, when it lies on the line of `side`; on a long
// side the middle pocket's x divides cushions 1 | 2 and 3 | 4 (a point exactly there lies in
// the middle pocket's mouth anyway).
int CushionNumberAt(const Cushion (&cushions)[kCushions], CushionSide side, PlanPoint at);

// Whether (x, y) lies in the mouth of the pocket point, or of any of the six, for a ball of
// `radius` (distance at most kPocketMouthRadii radii, exactly there included).
bool InPocketMouth(PlanPoint pocket, double radius, double x, double y);
bool InAnyPocketMouth(const PlanPoint (&pockets)[kPockets], double radius, double x, double y);
