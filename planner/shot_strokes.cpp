/*
 * Turns the whole table's best shots into strokes through a metre-scale planner held in m_planner,
 * and remembers each pass so that a table that has not moved is answered without a new search.
 * Choose converts pixels to metres from the play corner, has the planner rank the shots, maps the
 * results back onto the incoming pixel shots in the new order, and can build a thinned next-shot
 * terrain. AimBank, AimKick and CuePathsAfter work only after a successful Choose, since they
 * reuse its corner and scale, and Choose empties their caches on every fresh search.
 */
#include "planner/shot_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "planner/cut_angle.h"
#include "planner/next_shot_map.h"

namespace {

// Each axis is tested alone, so the tolerance is a square of kStillPixels either way, and a still
// ball's jitter keeps the caches matching.
bool Near(PlanPoint a, PlanPoint b) { return std::fabs(a.x - b.x) <= kStillPixels && std::fabs(a.y - b.y) <= kStillPixels; }

// Aim, contact and chance are left out, so a shot the model re-aimed still matches the one it came
// from.
bool SameShot(const TableShot& a, const TableShot& b)
{
    return a.ball == b.ball && a.pocket == b.pocket && a.kind == b.kind && a.firstBall == b.firstBall &&
           a.cushion == b.cushion;
}

// The polyline cut to `most` points by dropping, one at a time, the inner point whose triangle
// with its neighbours is smallest: the cushions' corners and the curve's bend stay.
std::vector<physics::Vec2> Thinned(std::vector<physics::Vec2> points, int most)
{
    // Only indices 1..size-2 are ever dropped, so both ends stay. Example with most 3:
    // (0,0),(1,0.1),(2,0),(2,2) gives doubled areas 0.2 at index 1 and 2.0 at index 2, so (1,0.1)
    // goes and the corner (2,0) stays.
    while (static_cast<int>(points.size()) > most && points.size() > 2) {
        std::size_t drop = 1;
        double least = -1.0;
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            const physics::Vec2 a = points[i - 1], b = points[i], c = points[i + 1];
            const double area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
            if (least < 0.0 || area < least) {
                least = area;
                drop = i;
            }
        }
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    return points;
}

}  // namespace

double PowerShare(double speed, double fullStroke)
{
    // NaN fails the `> 0` test too, so zero, negative or non-finite strokes give 0; otherwise
    // speed 2.5 of a full stroke 4 gives 0.625, and anything above full gives 1.
    if (!(fullStroke > 0.0) || !std::isfinite(fullStroke) || !std::isfinite(speed)) return 0.0;
    return std::clamp(speed / fullStroke, 0.0, 1.0);
}

void FormatStrokeLabel(const PlannedStroke& stroke, double fullStroke, char* text, std::size_t size)
{
    if (text == nullptr || size == 0) return;
    text[0] = '\0';
    if (!stroke.valid) return;
    // A valid stroke never shows below 1 percent: a share of 0.004 rounds to 0 and is shown as 1.
    const int percent = std::max(1, static_cast<int>(std::lround(PowerShare(stroke.speed, fullStroke) * 100.0)));
    // Tip in tenths: 0.26 gives 3, printed as the high label with 0.3; -0.14 gives the low label
    // with 0.1; under 0.05 either way, or a non-finite tip, prints the centre label.
    const int tenths = std::isfinite(stroke.tip) ? static_cast<int>(std::lround(stroke.tip * 10.0f)) : 0;
    char power[24];
    std::snprintf(power, sizeof power, kFmtStrokePower, percent);
    if (tenths == 0) {
        std::snprintf(text, size, "%s %s", power, kStrokeTipCentre);
    } else {
        const int amount = std::abs(tenths);
        std::snprintf(text, size, "%s %s %d.%d", power, tenths > 0 ? kStrokeTipHigh : kStrokeTipLow, amount / 10,
                      amount % 10);
    }
}

void ShotStrokes::HandOverTerrain(PlannedTerrain* out) const
{
    if (out == nullptr) return;
    // The count is cleared first, so a caller that did not ask for terrain gets an empty one; only
    // when it is wanted is the whole stored terrain copied.
    out->count = 0;
    if (m_terrainWanted) *out = m_terrain;
}

bool ShotStrokes::SameAsLast(int layout, PlanPoint corner, PlanPoint cue, const TableBall* balls, int ballCount,
                             double sigmaDegrees, const TableShot* shots, int count) const
{
    // Layout, counts and aiming spread must match exactly, and balls are compared by index, so the
    // same balls in another order count as a change.
    if (!m_have || layout != m_layout || ballCount != m_ballCount || count != m_count || sigmaDegrees != m_sigma)
        return false;
    // The corner must be identical, while the cue ball and each ball may move up to kStillPixels
    // per axis; shots are compared with the order they came in last time.
    if (corner.x != m_corner.x || corner.y != m_corner.y || !Near(cue, m_cue)) return false;
    for (int i = 0; i < ballCount; ++i)
        if (balls[i].legal != m_balls[i].legal || !Near(balls[i].centre, m_balls[i].centre)) return false;
    for (int k = 0; k < count; ++k)
        if (!SameShot(shots[k], m_shotsIn[k])) return false;
    return true;
}

bool ShotStrokes::Choose(int layout, PlanPoint corner, PlanPoint cue, const TableBall* balls, int ballCount,
                         double sigmaDegrees, TableShot* shots, int count, PlannedStroke* strokes,
                         PlannedTerrain* terrain)
{
    if (balls == nullptr || shots == nullptr || strokes == nullptr || count <= 0 || ballCount <= 0 ||
        ballCount > kMaxTableBalls)
        return false;
    count = std::min(count, kMaxBestShots);
    // A cached pass is reused only if it made terrain or none is wanted now, so asking for terrain
    // after a pass without it forces a new search.
    if (SameAsLast(layout, corner, cue, balls, ballCount, sigmaDegrees, shots, count) &&
        (m_terrainMade || !m_terrainWanted)) {
        std::copy(m_shotsOut, m_shotsOut + count, shots);
        std::copy(m_strokes, m_strokes + count, strokes);
        HandOverTerrain(terrain);
        return true;
    }
    MetreTable table;
    if (!LayoutMetreTable(layout, &table)) return false;
    const double scale = table.metresPerPixel;
    const double r = table.sim.radius;
    // A centre a fraction of a pixel beyond a cushion line (a ball frozen to it) is held on it.
    const auto metres = [&](PlanPoint p) {
        // Pixels become metres by subtracting the play corner and scaling: with 0.002 metres per
        // pixel, a ball 100 pixels right of the corner sits 0.2 m from it before the clamp.
        const double x = std::clamp((static_cast<double>(p.x) - corner.x) * scale, table.sim.xMin + r, table.sim.xMax - r);
        const double y = std::clamp((static_cast<double>(p.y) - corner.y) * scale, table.sim.yMin + r, table.sim.yMax - r);
        return PlanPoint{static_cast<float>(x), static_cast<float>(y)};
    };
    const auto pixels = [&](physics::Vec2 m) {
        return PlanPoint{static_cast<float>(m.x / scale + corner.x), static_cast<float>(m.y / scale + corner.y)};
    };
    if (!std::isfinite(cue.x) || !std::isfinite(cue.y)) return false;
    TableBall inMetres[kMaxTableBalls];
    for (int i = 0; i < ballCount; ++i) {
        if (!std::isfinite(balls[i].centre.x) || !std::isfinite(balls[i].centre.y)) return false;
        inMetres[i] = {metres(balls[i].centre), balls[i].legal};
    }
    TableShot metreShots[kMaxBestShots];
    for (int k = 0; k < count; ++k) {
        TableShot s = shots[k];
        // Aim and contact are shifted and scaled like ball centres but not clamped; the path
        // length is only scaled; ball and pocket indices pass through unchanged.
        s.aim = {static_cast<float>((s.aim.x - corner.x) * scale), static_cast<float>((s.aim.y - corner.y) * scale)};
        s.contact = {static_cast<float>((s.contact.x - corner.x) * scale),
                     static_cast<float>((s.contact.y - corner.y) * scale)};
        s.pathLength = static_cast<float>(s.pathLength * scale);
        metreShots[k] = s;
    }
    const TableShotSettings settings = MetreShotSettings(table, sigmaDegrees);
    StrokeSettings strokeSettings;
    strokeSettings.speedSpread = SpeedSpreadForSigma(sigmaDegrees);
    strokeSettings.tipSpread = TipSpreadForSigma(sigmaDegrees);
    // A failed SetTable returns here, before the route and fan caches are emptied.
    if (!m_planner.SetTable(table, metres(cue), inMetres, ballCount, settings, strokeSettings)) return false;
    TableShot cameIn[kMaxBestShots];
    std::copy(shots, shots + count, cameIn);
    // Kept routes and fans were aimed on the table set before, so a fresh search drops them.
    m_routeCount = 0;
    m_fanCount = 0;
    ValuedShot valued[kMaxBestShots];
    const int n = m_planner.Rank(metreShots, count, valued, count);
    // Every shot must come back valued; a shorter list abandons the pass with the caller's arrays
    // unchanged.
    if (n != count) return false;
    ++m_searches;

    // The pixels of the shots as they came, in the new order: a shot is known by its ball,
    // pocket, kind, first ball and cushion, each once in the list.
    TableShot ordered[kMaxBestShots];
    PlannedStroke planned[kMaxBestShots];
    // Each valued shot is matched back to its pixel original by identity; with duplicates the
    // first wins, and a shot with no match abandons the pass.
    for (int k = 0; k < n; ++k) {
        const ValuedShot& v = valued[k];
        int from = 0;
        while (from < count && !SameShot(shots[from], v.shot)) ++from;
        if (from == count) return false;
        ordered[k] = shots[from];
        PlannedStroke& p = planned[k];
        p = PlannedStroke{};
        const Stroke& s = v.stroke;
        if (!s.valid) continue;
        if (s.aimed) {
            // A bank aimed by the model: its own aim point, cushion contact and chance.
            ordered[k].aim = pixels(s.aim);
            ordered[k].contact = pixels(s.contact);
            ordered[k].chance = static_cast<float>(s.chance);
            // The cut angle is reckoned again in pixels from the cue ball, the new aim point, the
            // ball's centre and the new contact, so it agrees with the moved aim.
            ordered[k].cutDegrees = static_cast<float>(
                CutAngleDegrees(cue, ordered[k].aim, balls[ordered[k].ball].centre, ordered[k].contact));
        }
        p.valid = true;
        p.aimed = s.aimed;
        p.searched = s.searched;
        p.pots = s.pots && !s.scratch && !s.foul;
        p.scratch = s.scratch;
        p.speed = static_cast<float>(s.speed);
        p.tip = static_cast<float>(s.tip);
        p.potShare = static_cast<float>(s.potShare);
        p.value = static_cast<float>(s.value);
        p.stop = pixels(s.stop);
        p.nextBall = s.next.ball;
        p.nextPocket = s.next.pocket;
        p.nextChance = s.next.chance;
        const std::vector<physics::Vec2> path = Thinned(s.path, kStrokePathPoints);
        p.pathCount = static_cast<std::int32_t>(path.size());
        for (std::size_t i = 0; i < path.size(); ++i) p.path[i] = pixels(path[i]);
    }
    // The outputs are written only once every shot has mapped back, so any earlier return leaves
    // them as they were.
    std::copy(ordered, ordered + n, shots);
    std::copy(planned, planned + n, strokes);

    // The best shot's next-shot map, its points worth dotting.
    m_terrain.count = 0;
    // Records whether this search made terrain, which the cache test near the top of Choose reads;
    // the cleared count leaves no terrain when the best stroke is invalid.
    m_terrainMade = m_terrainWanted;
    if (m_terrainWanted && valued[0].stroke.valid) {
        const NextShotMap& map = m_planner.Maps().Without(valued[0].shot.ball);
        const auto levelAt = [&](int column, int row) {
            const float chance = map.At(column, row).chance;
            int level = 0;
            while (level < static_cast<int>(std::size(kTerrainLevels)) && chance >= kTerrainLevels[level]) ++level;
            return level;
        };
        // The stride grows one step at a time until the cells above level 0 on every stride-th row
        // and column number at most kTerrainPoints; with no legal ball left, no terrain is made.
        int stride = 1;
        while (map.LegalLeft()) {
            int points = 0;
            for (int row = 0; row < map.Rows(); row += stride)
                for (int column = 0; column < map.Columns(); column += stride) points += levelAt(column, row) > 0;
            if (points <= kTerrainPoints) break;
            ++stride;
        }
        // Uses the same stride as the last count, so the points written are exactly the ones
        // counted.
        for (int row = 0; row < map.Rows() && map.LegalLeft(); row += stride)
            for (int column = 0; column < map.Columns(); column += stride) {
                const int level = levelAt(column, row);
                if (level == 0) continue;
                const PlanPoint at = map.Point(column, row);
                m_terrain.points[m_terrain.count] = pixels({at.x, at.y});
                m_terrain.level[m_terrain.count++] = static_cast<std::uint8_t>(level);
            }
    }
    HandOverTerrain(terrain);

    // The cache is stored only at the end of a successful search, so every earlier return keeps
    // the last pass for comparison.
    m_have = true;
    m_layout = layout;
    m_corner = corner;
    m_cue = cue;
    m_ballCount = ballCount;
    std::copy(balls, balls + ballCount, m_balls);
    m_sigma = sigmaDegrees;
    m_count = n;
    std::copy(cameIn, cameIn + n, m_shotsIn);  // in the chooser's order: the next pass offers them so
    std::copy(ordered, ordered + n, m_shotsOut);
    std::copy(planned, planned + n, m_strokes);
    return true;
}

bool ShotStrokes::Converts() const { return m_have && m_planner.Table().metresPerPixel > 0.0; }

physics::Vec2 ShotStrokes::ToMetres(PlanPoint p) const
{
    const double scale = m_planner.Table().metresPerPixel;
    return {(static_cast<double>(p.x) - m_corner.x) * scale, (static_cast<double>(p.y) - m_corner.y) * scale};
}

PlanPoint ShotStrokes::ToPixels(physics::Vec2 m) const
{
    const double scale = m_planner.Table().metresPerPixel;
    return {static_cast<float>(m.x / scale + m_corner.x), static_cast<float>(m.y / scale + m_corner.y)};
}

PixelRoute ShotStrokes::KeptOrAimed(const KeptRoute& key, PlanPoint firstContact)
{
    // A kept route matches on every key field, the goal within kStillPixels and speed and tip
    // exactly; firstContact is not part of the key, so a kept route is returned even for another
    // first contact.
    for (int i = 0; i < m_routeCount; ++i) {
        const KeptRoute& k = m_routes[i];
        if (k.ball == key.ball && k.pocket == key.pocket && k.cushionCount == key.cushionCount &&
            k.cushions[0] == key.cushions[0] && k.cushions[1] == key.cushions[1] && Near(k.goal, key.goal) &&
            k.speed == key.speed && k.tip == key.tip)
            return k.route;
    }
    PixelRoute out;
    // A route that cannot be converted is returned not found and is not kept.
    if (!Converts() || !std::isfinite(firstContact.x) || !std::isfinite(firstContact.y) || !std::isfinite(key.goal.x) ||
        !std::isfinite(key.goal.y))
        return out;
    RouteAim aimed;
    // A negative ball marks a kick, aimed from the cue ball's metre position along the direction
    // to the first contact.
    if (key.ball < 0) {
        const PlanPoint cue = m_planner.Cue();
        const physics::Vec2 towards = ToMetres(firstContact) - physics::Vec2{cue.x, cue.y};
        aimed = m_planner.AimRoute({cue.x, cue.y}, key.speed, key.tip, key.cushionCount, key.cushions,
                                   ToMetres(key.goal), 0, std::atan2(towards.y, towards.x));
    } else {
        const physics::Vec2 contact = ToMetres(firstContact);
        PlanPoint aim;
        aimed = m_planner.AimBankRoute(key.ball, key.pocket, key.cushionCount, key.cushions,
                                       {static_cast<float>(contact.x), static_cast<float>(contact.y)}, key.speed,
                                       key.tip, &aim);
        out.aim = ToPixels({aim.x, aim.y});
    }
    // Routes not found are kept too, so the same key is not aimed again until Choose empties the
    // cache.
    out.found = aimed.found;
    for (int i = 0; i < 2; ++i) out.contacts[i] = ToPixels(aimed.contacts[i]);
    // Resetting the count hides every kept route, not only the oldest, since lookups scan only the
    // first m_routeCount entries.
    if (m_routeCount == kKeptRoutes) m_routeCount = 0;  // full: another ball is locked; start afresh
    KeptRoute& kept = m_routes[m_routeCount++];
    kept = key;
    kept.route = out;
    return out;
}

PixelRoute ShotStrokes::AimKick(PlanPoint goal, int cushionCount, const int (&cushions)[2], PlanPoint firstContact)
{
    KeptRoute key;
    key.ball = -1;
    key.cushionCount = cushionCount;
    key.cushions[0] = cushions[0];
    key.cushions[1] = cushions[1];
    key.goal = goal;
    key.speed = kRouteSpeed;
    key.tip = kRouteTip;
    return KeptOrAimed(key, firstContact);
}

PixelRoute ShotStrokes::AimBank(int ball, int pocket, int cushionCount, const int (&cushions)[2],
                                PlanPoint firstContact, double speed, double tip)
{
    if (ball < 0) return PixelRoute{};  // never a kick's key
    KeptRoute key;
    key.ball = ball;
    key.pocket = pocket;
    key.cushionCount = cushionCount;
    key.cushions[0] = cushions[0];
    key.cushions[1] = cushions[1];
    key.speed = speed;
    key.tip = tip;
    return KeptOrAimed(key, firstContact);
}

void ShotStrokes::CuePathsAfter(int ball, PlanPoint aim, PlannedCuePath (&out)[kFanStrokes])
{
    for (int i = 0; i < m_fanCount; ++i) {
        if (m_fans[i].ball != ball || !Near(m_fans[i].aim, aim)) continue;
        std::copy(std::begin(m_fans[i].paths), std::end(m_fans[i].paths), out);
        return;
    }
    KeptFan fan;
    fan.ball = ball;
    fan.aim = aim;
    if (Converts() && std::isfinite(aim.x) && std::isfinite(aim.y)) {
        const physics::Vec2 at = ToMetres(aim);
        const PlanPoint metres{static_cast<float>(at.x), static_cast<float>(at.y)};
        const physics::Table& t = m_planner.Table().sim;
        for (int s = 0; s < kFanStrokes; ++s) {
            const CueAfter after =
                m_planner.CueAfterContact(ball, metres, kRouteSpeed, kFanTips[s], kFanCushions, t.xMax - t.xMin);
            if (!after.found) continue;
            const std::vector<physics::Vec2> points = Thinned(after.path, kFanPathPoints);
            PlannedCuePath& path = fan.paths[s];
            path.count = static_cast<std::int32_t>(points.size());
            for (std::size_t i = 0; i < points.size(); ++i) path.points[i] = ToPixels(points[i]);
            // Holds the pocket's index plus one, so 0 means the cue ball did not end in a pocket.
            path.scratch = after.end == AfterEnd::Pocket ? after.pocket + 1 : 0;
        }
    }
    std::copy(std::begin(fan.paths), std::end(fan.paths), out);
    if (m_fanCount == kKeptFans) m_fanCount = 0;  // full: another ball is locked; start afresh
    m_fans[m_fanCount++] = fan;
}
