#pragma once
// How the planner orders its candidates.
//
// - Banks: first those the player can play (with a cue ball: its line to the bank's aim point
//   clear and the cut makeable; without a cue ball, every bank), then those off one cushion
//   before those off two, then the smallest cut angle with a cue ball, else the shortest total
//   path; equal keys keep the order found (one-cushion banks by cushion 1..6, then pocket 1..6;
//   then two-cushion banks by first cushion, second cushion, pocket). A two-cushion bank is
//   thus among the kBestBanks shown only when fewer one-cushion banks can be played, and
//   without a cue ball only when fewer one-cushion banks exist.
// - Kicks off one cushion: the angle at the cushion (between the two legs, at the contact)
//   nearest a right angle, counted in whole degrees (KickAngleKey: a player cannot tell a
//   fraction of a degree apart), then the shorter path; equal keys keep the order 1..6.
// - Kicks off two cushions (sought only when no one-cushion kick is clear): the shorter path,
//   since every cushion adds to the error of the line; equal lengths keep the order of first
//   cushion, then second cushion.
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

// Whether a bank can be played by the rule above (withCue: the plan has a cue ball).
bool BankPlayable(const BankShot& bank, bool withCue);

// Whether bank a goes strictly ahead of bank b.
bool BankBefore(const BankShot& a, const BankShot& b, bool withCue);

// The ranking key of a one-cushion kick: |angle at the cushion - 90| rounded to whole degrees
// (halves up).
double KickAngleKey(double cushionDegrees);

// Whether kick a goes strictly ahead of kick b (both off the same number of cushions).
bool KickBefore(const KickShot& a, const KickShot& b);
