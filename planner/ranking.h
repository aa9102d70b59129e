#pragma once
// How the planner orders its candidates.
//
// - Banks are ranked by the smallest cut angle with a cue ball, else by the shortest total
//   path; equal keys keep the order found (cushion 1..6, then pocket 1..6).
// - Kicks are ranked by the angle at the cushion (between the two legs, at the contact)
//   nearest a right angle, counted in whole degrees (KickAngleKey: a player cannot tell a
//   fraction of a degree apart), then by the shorter path; equal keys keep the order 1..6.
#include "planner/banks_and_kicks.h"

// Insertion sort of items[0..count) by `before`(a, b), true when a goes ahead of b: stable,
// and no buffer beyond the fixed array.
template <typename T, typename Before>
void StableSort(T* items, int count, Before before)
{
    for (int i = 1; i < count; ++i) {
        const T moving = items[i];
        int j = i;
        for (; j > 0 && before(moving, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = moving;
    }
}

// Whether bank a goes strictly ahead of bank b (withCue: the plan has a cue ball).
bool BankBefore(const BankShot& a, const BankShot& b, bool withCue);

// The ranking key of a kick: |angle at the cushion - 90| rounded to whole degrees (halves up).
double KickAngleKey(double cushionDegrees);

// Whether kick a goes strictly ahead of kick b.
bool KickBefore(const KickShot& a, const KickShot& b);
