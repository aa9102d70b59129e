// Tables in play, against their painted truth: every ball found with its centre and nothing
// else, the cue ball, the plan of the object ball the same as on the same table without the
// stick, lines, outline and markings, and the lock on balls that touch something.
#include <gtest/gtest.h>

#include <string>

#include "tests/helpers/in_play_score.h"

namespace {

struct CorpusCase {
    ClutterKind kind;
    int layout;
    BallStyle style;
    int variant;
};

std::string Name(const testing::TestParamInfo<CorpusCase>& info)
{
    const CorpusCase& c = info.param;
    return std::string(ClutterKindName(c.kind)) + "_L" + std::to_string(c.layout) +
           (c.style == BallStyle::Flat ? "_Flat_v" : "_Lit_v") + std::to_string(c.variant);
}

std::vector<CorpusCase> Cases()
{
    std::vector<CorpusCase> cases;
    for (ClutterKind kind : kClutterKinds)
        for (int layout : {1, 2})
            for (BallStyle style : {BallStyle::Flat, BallStyle::Lit})
                for (int variant : {0, 1}) cases.push_back(CorpusCase{kind, layout, style, variant});
    return cases;
}

class InPlay : public testing::TestWithParam<CorpusCase> {};

TEST_P(InPlay, EveryBallFoundNothingElseAndThePlanAsOnTheCleanTable)
{
    const CorpusCase c = GetParam();
    const InPlayFrame frame = MakeInPlayFrame(c.kind, c.layout, c.style, c.variant);
    ASSERT_FALSE(frame.balls.empty());
    // The lock on every ball of the frames whose balls touch something (the slow part).
    const bool locks = c.variant == 0 && c.style == BallStyle::Lit;
    const in_play::FrameScore score = in_play::ScoreFrame(frame, true, locks);
    SCOPED_TRACE(frame.name + ":" + score.misses);
    EXPECT_EQ(score.found, score.truth);
    EXPECT_EQ(score.falseBalls, 0);
    EXPECT_EQ(score.obstacles, 0);
    // The finder's own centres: within half a pixel on flat discs, a pixel on lit balls.
    EXPECT_LE(score.worstFinderError, c.style == BallStyle::Flat ? 0.5 : 1.0);
    // The map's centres: the lock's where the lock measures the ball (its rule rounds to half
    // pixels on both axes), else the finder's.
    EXPECT_LE(score.worstError, 1.0);
    EXPECT_TRUE(score.cueExpected);
    EXPECT_TRUE(score.cueFound);
    if (score.planChecked || frame.objectIndex >= 0) {
        EXPECT_TRUE(score.planChecked);
        EXPECT_TRUE(score.planUnchanged);
    }
    // Every ball under the pointer is locked: itself, or a ball that the designed lock measures
    // and takes first, as designed.
    EXPECT_EQ(score.locked + score.lockedOther, score.lockTried);
}

INSTANTIATE_TEST_SUITE_P(Corpus, InPlay, testing::ValuesIn(Cases()), Name);

TEST(InPlayDesigned, WithoutTheLockByShapeFrozenBallsStayUnlocked)
{
    // The switch off gives the designed lock exactly: the ball of a frozen pair under the pointer
    // is not locked when no other ball the lock measures lies within its reach.
    const InPlayFrame frame = MakeInPlayFrame(ClutterKind::Rack, 1, BallStyle::Flat, 0);
    const in_play::FrameScore off = in_play::ScoreFrame(frame, false);
    const in_play::FrameScore on = in_play::ScoreFrame(frame, true);
    EXPECT_LT(off.locked, on.locked);
    EXPECT_EQ(on.locked + on.lockedOther, on.lockTried);
    EXPECT_EQ(off.lockedOther, on.lockedOther);  // where the designed lock locks, nothing changes
}

}  // namespace
