#pragma once
// How well the ball map, the lock and the planner see a frame of a table in play, against the
// frame's known truth: shared by the corpus tests and the bench that reports the figures.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "planner/shot_planner.h"
#include "tests/vision/ball_fixtures.h"
#include "tools/painter/in_play.h"
#include "vision/ball_map.h"
#include "vision/recognition.h"
#if __has_include("vision/ball_finder.h")
#include "vision/ball_finder.h"
#define STARDUST_HAS_SHAPE_LOCK 1
#endif

namespace in_play {

struct FrameScore {
    int truth = 0;        // balls painted
    int found = 0;        // of them, a map ball within half a radius
    int falseBalls = 0;   // map balls near no painted ball
    int obstacles = 0;    // map areas without a centre
    double worstError = 0.0;  // the largest distance of a found ball's centre from the truth
    bool cueExpected = false, cueFound = false;
    bool planChecked = false, planUnchanged = false;  // against the clean twin
    int lockTried = 0, locked = 0;  // the pointer on each ball's centre: locked on that ball
    int lockedOther = 0;            // locked, but another ball (one the designed lock measures)
    double worstLockError = 0.0;
    double worstFinderError = 0.0;  // the shape finder's own centres (where this build has it)
    std::string misses;             // what went wrong, for a report
};

// The plan of the object ball on one picture, as a pass with that ball locked would make it.
inline bool PlanOn(const PixelImage& image, const TruthBall& object, ShotPlan* plan)
{
    TableSnapshot table;
    if (!ball_fixtures::FindTable(table, image)) return false;
    BallMap map;
    if (!map.Build(table, image.View())) return false;
    table.targetLocked = 1;
    table.targetX = static_cast<float>(object.x);
    table.targetY = static_cast<float>(object.y);
    PlanShots(table, map, plan);
    return true;
}

// Same verdicts pocket by pocket: which are blocked, for the object ball and the cue ball.
inline bool SamePockets(const ShotPlan& a, const ShotPlan& b)
{
    if (a.status != b.status || a.cue != b.cue) return false;
    if (a.status != PlanStatus::Planned) return true;
    for (int k = 0; k < kPockets; ++k)
        if (a.pockets[k].blocked != b.pockets[k].blocked || a.pockets[k].cue.blocked != b.pockets[k].cue.blocked)
            return false;
    return a.pocketable == b.pocketable;
}

// `shapeLock`: the lock by shape after the designed lock (where this build has it); `locks`:
// try the lock with the pointer on every ball (the slow part).
inline FrameScore ScoreFrame(const InPlayFrame& frame, bool shapeLock, bool locks = true)
{
    FrameScore score;
    TableSnapshot table;
    if (!ball_fixtures::FindTable(table, frame.image)) return score;
    BallMap map;
    map.Build(table, frame.image.View());
    score.truth = static_cast<int>(frame.balls.size());
    std::vector<bool> matched(static_cast<std::size_t>(map.AreaCount()), false);
    for (const TruthBall& ball : frame.balls) {
        double best = std::numeric_limits<double>::infinity();
        int bestArea = -1;
        for (int i = 0; i < map.AreaCount(); ++i) {
            const MapArea& area = map.Area(i);
            if (area.kind != MapAreaKind::Ball) continue;
            const double d = std::hypot(area.centreX - ball.x, area.centreY - ball.y);
            if (d < best) {
                best = d;
                bestArea = i;
            }
        }
        if (bestArea >= 0 && best <= ball.radius * 0.5) {
            ++score.found;
            matched[static_cast<std::size_t>(bestArea)] = true;
            score.worstError = std::max(score.worstError, best);
        } else {
            score.misses += " missed(" + std::to_string(ball.x) + "," + std::to_string(ball.y) + ")";
        }
    }
#ifdef STARDUST_HAS_SHAPE_LOCK
    BallFinder finder;
    finder.Find(PixelTests::From(table, frame.image.View()), PixelSpan{0, 0, frame.image.width - 1, frame.image.height - 1});
    for (const TruthBall& ball : frame.balls) {
        double best = std::numeric_limits<double>::infinity();
        for (const FoundBall& found : finder.Balls()) best = std::min(best, std::hypot(found.x - ball.x, found.y - ball.y));
        if (best <= ball.radius * 0.5) score.worstFinderError = std::max(score.worstFinderError, best);
    }
#endif
    for (int i = 0; i < map.AreaCount(); ++i) {
        const MapArea& area = map.Area(i);
        if (area.kind != MapAreaKind::Ball) {
            ++score.obstacles;
            score.misses += " obstacle[" + std::to_string(area.left) + "," + std::to_string(area.top) + "-" +
                            std::to_string(area.right) + "," + std::to_string(area.bottom) + "]";
        } else if (!matched[static_cast<std::size_t>(i)]) {
            ++score.falseBalls;
            score.misses += " false(" + std::to_string(area.centreX) + "," + std::to_string(area.centreY) + ")";
        }
    }
    score.cueExpected = frame.cueIndex >= 0;
    if (score.cueExpected && map.CueBall() >= 0) {
        const TruthBall& cue = frame.balls[static_cast<std::size_t>(frame.cueIndex)];
        const MapArea& area = map.Area(map.CueBall());
        score.cueFound = std::hypot(area.centreX - cue.x, area.centreY - cue.y) <= cue.radius * 0.5;
    }

    if (frame.objectIndex >= 0) {
        const TruthBall& object = frame.balls[static_cast<std::size_t>(frame.objectIndex)];
        ShotPlan inPlay, clean;
        score.planChecked = PlanOn(frame.image, object, &inPlay) && PlanOn(frame.clean, object, &clean);
        score.planUnchanged = score.planChecked && SamePockets(inPlay, clean);
        if (!score.planUnchanged) score.misses += " plan-changed";
    }

    for (const TruthBall& ball : frame.balls) {
        if (!locks) break;
        ++score.lockTried;
        TableSnapshot lockTable;
        ball_fixtures::FindTable(lockTable, frame.image);
        const int px = static_cast<int>(std::lround(ball.x)), py = static_cast<int>(std::lround(ball.y));
#ifdef STARDUST_HAS_SHAPE_LOCK
        BallFinder finder;
        const PassVerdict verdict = RecognizeCapture(lockTable, frame.image.View(), px, py, shapeLock ? &finder : nullptr);
#else
        (void)shapeLock;
        const PassVerdict verdict = RecognizeCapture(lockTable, frame.image.View(), px, py);
#endif
        const double d = std::hypot(lockTable.targetX.Get() - ball.x, lockTable.targetY.Get() - ball.y);
        if (verdict.locked && d > ball.radius * 0.5) ++score.lockedOther;
        if (!verdict.locked || d > ball.radius * 0.5) {
            score.misses += " unlocked(" + std::to_string(ball.x) + "," + std::to_string(ball.y) + (verdict.locked ? ":other" : "") + ")";
            continue;
        }
        ++score.locked;
        score.worstLockError = std::max(score.worstLockError, d);
    }
    return score;
}

}  // namespace in_play
