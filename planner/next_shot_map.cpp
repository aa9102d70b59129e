/*
 * Builds and caches maps of the best next shot from any cue ball position on a table measured in
 * metres. LayoutMetreTable turns a layout's pixel rules into a physics::Table, and MetreTableOf
 * adds plan pockets and cushion lines. NextShotMap::Build first lists candidates (a legal ball, a
 * pocket with a clear way, an open window), then samples a grid over the cushion lines and stores,
 * for each usable point, what Best finds there. ChanceAt interpolates that grid, and From
 * evaluates one exact point. NextShotMaps keeps one map for each removed ball plus one with none
 * removed. It clears them all when its inputs change and builds each one on first request.
 */
#include "planner/next_shot_map.h"

#include <cfloat>
#include <cmath>

#include "planner/cut_angle.h"
#include "planner/path_blocking.h"
#include "planner/pot_chance.h"
#include "vision/table_layout.h"

namespace {

bool Finite(PlanPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool OnTableScale(double v) { return std::isfinite(v) && std::fabs(v) <= physics::kMaxCoordinate; }

// The simulation's own checks of a table, and six pockets for the chooser's numbering.
bool ValidTable(const physics::Table& t)
{
    const double r = t.radius;
    if (!std::isfinite(r) || r < physics::kMinRadius || r > physics::kMaxRadius) return false;
    if (!OnTableScale(t.xMin) || !OnTableScale(t.xMax) || !OnTableScale(t.yMin) || !OnTableScale(t.yMax)) return false;
    const double length = t.xMax - t.xMin, width = t.yMax - t.yMin;
    // Written as !(a > b) so that a NaN length or width is rejected too; the table must be longer
    // and wider than one ball diameter.
    if (!(length > 2.0 * r) || !(width > 2.0 * r) || length > physics::kMaxTableSize || width > physics::kMaxTableSize)
        return false;
    if (t.pocketCount != kPockets) return false;
    for (int k = 0; k < kPockets; ++k)
        if (!OnTableScale(t.pockets[k].x) || !OnTableScale(t.pockets[k].y)) return false;
    return true;
}

PlanPoint ToPlan(physics::Vec2 v) { return {static_cast<float>(v.x), static_cast<float>(v.y)}; }

constexpr double kPi = 3.14159265358979323846;

}  // namespace

bool LayoutMetreTable(int layout, MetreTable* out)
{
    const LayoutRules* rules = RulesOf(layout);
    if (rules == nullptr || out == nullptr) return false;
    const double radius = layout == 1 ? physics::kPoolBallRadius : physics::kSnookerBallRadius;
    // Metres per pixel is the real radius over the pixel radius; for example, a pixel radius of 10
    // and a ball radius of 0.03 m give 0.003 m per pixel.
    const double scale = radius / rules->radius;  // metres per pixel
    // Pixel offsets from the play area's top-left corner; the middle pockets' x as the table
    // search sets it (half-way between the play area's edges, rounded down, plus one).
    const int left = rules->playLeft, top = rules->playTop;
    const double length = rules->playRight - left, width = rules->playBottom - top;
    const double middleX = (rules->playLeft + rules->playRight) / 2 + 1 - left;
    // Pocket order: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, 4 top middle, 5 bottom
    // middle.
    const double xs[kPockets] = {static_cast<double>(rules->pocketLeftX - left), static_cast<double>(rules->pocketRightX - left),
                                 static_cast<double>(rules->pocketLeftX - left), static_cast<double>(rules->pocketRightX - left),
                                 middleX,                                         middleX};
    const double ys[kPockets] = {static_cast<double>(rules->pocketTopY - top),    static_cast<double>(rules->pocketTopY - top),
                                 static_cast<double>(rules->pocketBottomY - top), static_cast<double>(rules->pocketBottomY - top),
                                 static_cast<double>(rules->pocketTopMiddleY - top),
                                 static_cast<double>(rules->pocketBottomMiddleY - top)};
    physics::Table sim;
    sim.xMin = 0.0;
    sim.yMin = 0.0;
    sim.xMax = length * scale;
    sim.yMax = width * scale;
    sim.radius = radius;
    sim.pocketCount = kPockets;
    for (int k = 0; k < kPockets; ++k) sim.pockets[k] = {xs[k] * scale, ys[k] * scale};
    *out = MetreTableOf(sim);
    // Set after MetreTableOf, which zeroes it.
    out->metresPerPixel = scale;
    return true;
}

MetreTable MetreTableOf(const physics::Table& sim)
{
    MetreTable t;
    t.sim = sim;
    // Pocket slots beyond the table's pocketCount get a default point.
    for (int k = 0; k < kPockets; ++k) t.pockets[k] = k < sim.pocketCount ? ToPlan(sim.pockets[k]) : PlanPoint{};
    const double r = sim.radius;
    // The cushion lines lie one radius in from the table's edges, where a touching ball's centre
    // is.
    const float top = static_cast<float>(sim.yMin + r), bottom = static_cast<float>(sim.yMax - r);
    const float left = static_cast<float>(sim.xMin + r), right = static_cast<float>(sim.xMax - r);
    const PlanPoint* p = t.pockets;
    // As the chooser's cushions of a snapshot (planner/pockets_and_cushions.h).
    t.cushions[0] = {1, CushionSide::Top, top, p[0].x, p[4].x, 1, 5};
    t.cushions[1] = {2, CushionSide::Top, top, p[4].x, p[1].x, 5, 2};
    t.cushions[2] = {3, CushionSide::Bottom, bottom, p[2].x, p[5].x, 3, 6};
    t.cushions[3] = {4, CushionSide::Bottom, bottom, p[5].x, p[3].x, 6, 4};
    t.cushions[4] = {5, CushionSide::Left, left, p[0].y, p[2].y, 1, 3};
    t.cushions[5] = {6, CushionSide::Right, right, p[1].y, p[3].y, 2, 4};
    // 0 marks a table that was not converted from pixels.
    t.metresPerPixel = 0.0;
    return t;
}

TableShotSettings MetreShotSettings(const MetreTable& table, double sigmaDegrees, bool banks, bool combinations)
{
    // Only these four fields come from the table and the arguments; the rest keep
    // TableShotSettings' defaults.
    TableShotSettings s;
    s.radius = static_cast<float>(table.sim.radius);
    s.chance.sigmaDegrees = sigmaDegrees;
    s.banks = banks;
    s.combinations = combinations;
    return s;
}

bool CueBallFits(const MetreTable& table, const TableBall* balls, int count, PlanPoint at)
{
    const physics::Table& t = table.sim;
    const double r = t.radius;
    if (!Finite(at) || !(r > 0.0)) return false;
    // A centre may lie up to kContactSlop beyond a cushion line and still fit.
    const double in = r - physics::kContactSlop;  // the simulation's own slop at a cushion
    if (at.x < t.xMin + in || at.x > t.xMax - in || at.y < t.yMin + in || at.y > t.yMax - in) return false;
    // A centre within kDropRadii radii of any pocket point counts as dropped.
    const double drop = physics::kDropRadii * r;
    for (int k = 0; k < t.pocketCount && k < physics::kMaxSimPockets; ++k) {
        const double dx = at.x - t.pockets[k].x, dy = at.y - t.pockets[k].y;
        if (dx * dx + dy * dy <= drop * drop) return false;
    }
    const double apart = 2.0 * r;
    for (int i = 0; i < count && balls != nullptr; ++i) {
        const double dx = static_cast<double>(at.x) - balls[i].centre.x, dy = static_cast<double>(at.y) - balls[i].centre.y;
        // The test is strict, so a ball exactly two radii away (touching) still fits.
        if (dx * dx + dy * dy < apart * apart) return false;
    }
    return true;
}

bool NextShotMap::Build(const MetreTable& table, const TableBall* balls, int count, int without,
                        const TableShotSettings& settings, double step)
{
    // Clears the state first, so any early return leaves an unbuilt, empty map.
    m_built = false;
    m_legalLeft = false;
    m_without = without;
    m_columns = m_rows = 0;
    m_ballCount = 0;
    m_candidates.count = 0;
    m_cells.clear();
    const physics::Table& t = table.sim;
    if (!ValidTable(t) || count < 0 || count > kMaxTableBalls || (count > 0 && balls == nullptr)) return false;
    const double r = t.radius;
    // The settings' radius must match the table's to within a millionth of it.
    if (!(std::fabs(settings.radius - r) <= 1e-6 * r)) return false;
    for (int i = 0; i < count; ++i)
        if (!OnTableScale(balls[i].centre.x) || !OnTableScale(balls[i].centre.y)) return false;
    m_sim = t;
    m_radius = settings.radius;  // the chooser's own (float) radius, so that the map agrees with it exactly
    m_settings = settings;
    for (int k = 0; k < kPockets; ++k) m_mouths[k] = TableMouth(k + 1, table.pockets[k], settings);
    // Packs every ball but `without` into slots; m_index maps a slot back to its index in `balls`.
    // When `without` matches no index, every ball is kept.
    for (int i = 0; i < count; ++i) {
        if (i == without) continue;
        m_centres[m_ballCount] = balls[i].centre;
        m_index[m_ballCount++] = i;
        // Records whether any kept ball is legal.
        m_legalLeft = m_legalLeft || balls[i].legal;
    }

    // Every legal ball into every pocket whose way is clear and whose mouth it fits.
    const double reach = 2.0 * m_radius;
    Candidates& c = m_candidates;
    for (int s = 0; s < m_ballCount; ++s) {
        if (!balls[m_index[s]].legal) continue;
        const PlanPoint centre = m_centres[s];
        for (int k = 0; k < kPockets; ++k) {
            const PlanPoint hole = table.pockets[k];
            bool clear = true;
            for (int o = 0; o < m_ballCount && clear; ++o)
                clear = o == s || !WithinReach(m_centres[o].x, m_centres[o].y, centre, hole, reach);
            if (!clear) continue;
            const double dx = static_cast<double>(hole.x) - centre.x, dy = static_cast<double>(hole.y) - centre.y;
            const double travel = std::hypot(dx, dy);
            const double window = ObjectBallWindow(m_mouths[k], centre, travel, m_radius);
            // No open window (0, negative or NaN) means the ball does not fit the mouth from here,
            // so the pocket is not a candidate.
            if (!(window > 0.0)) continue;
            const PlanPoint aim = GhostBallAim(centre, hole, settings.radius + settings.radius);
            const int n = c.count++;
            c.aimX[n] = aim.x;
            c.aimY[n] = aim.y;
            // The unit direction from the ball to the pocket; Best projects the cue ball's
            // approach onto it.
            c.wayX[n] = static_cast<float>(dx / travel);
            c.wayY[n] = static_cast<float>(dy / travel);
            c.window[n] = static_cast<float>(window);
            c.slot[n] = s;
            c.pocket[n] = k + 1;
        }
    }

    // The grid over the cushion lines, its steps near the one asked and within kMaxMapPoints.
    const double spanX = t.xMax - t.xMin - 2.0 * r, spanY = t.yMax - t.yMin - 2.0 * r;
    // The step defaults to one radius and is never finer than a quarter radius.
    double want = std::isfinite(step) && step > 0.0 ? step : r;
    if (want < 0.25 * r) want = 0.25 * r;
    for (;;) {
        m_columns = static_cast<int>(std::lround(spanX / want)) + 1;
        m_rows = static_cast<int>(std::lround(spanY / want)) + 1;
        // At least two points each way, so the steps below never divide by zero.
        if (m_columns < 2) m_columns = 2;
        if (m_rows < 2) m_rows = 2;
        // A grid too large for kMaxMapPoints is retried with a step 1.25 times larger until it
        // fits.
        if (static_cast<long long>(m_columns) * m_rows <= kMaxMapPoints) break;
        want *= 1.25;
    }
    m_x0 = t.xMin + r;
    m_y0 = t.yMin + r;
    // The steps are recomputed so that the first and last points lie exactly on the cushion lines.
    m_stepX = spanX / (m_columns - 1);
    m_stepY = spanY / (m_rows - 1);
    m_cells.resize(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows));
    for (int row = 0; row < m_rows; ++row)
        for (int column = 0; column < m_columns; ++column) {
            const PlanPoint at = Point(column, row);
            Cell& cell = m_cells[static_cast<std::size_t>(row) * m_columns + column];
            // The fields in order are chance, ball slot (-1 for none), pocket (0 for none) and
            // usable; an unusable cell keeps these empty values.
            cell = Cell{0.0f, -1, 0, Fits(at)};
            if (!cell.usable) continue;
            const NextShot best = Best(at);
            cell.chance = best.chance;
            cell.ball = static_cast<std::int8_t>(best.ball);
            cell.pocket = static_cast<std::int8_t>(best.pocket);
        }
    m_built = true;
    return true;
}

PlanPoint NextShotMap::Point(int column, int row) const
{
    return {static_cast<float>(m_x0 + column * m_stepX), static_cast<float>(m_y0 + row * m_stepY)};
}

bool NextShotMap::Usable(int column, int row) const
{
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows) return false;
    return m_cells[static_cast<std::size_t>(row) * m_columns + column].usable;
}

NextShot NextShotMap::At(int column, int row) const
{
    if (!Usable(column, row)) return {};
    const Cell& cell = m_cells[static_cast<std::size_t>(row) * m_columns + column];
    NextShot shot;
    shot.chance = cell.chance;
    shot.pocket = cell.pocket;
    // The cell holds a slot; it is turned back into the caller's ball index.
    shot.ball = cell.ball >= 0 ? m_index[cell.ball] : kNoBallIndex;
    return shot;
}

double NextShotMap::ChanceAt(double x, double y) const
{
    if (!m_built || !std::isfinite(x) || !std::isfinite(y)) return 0.0;
    // Clamps the position to the grid and keeps the low index at most n - 2, so that low + 1 is
    // valid; at the last point, f = n - 1 gives i = n - 2 and a share of 1.
    const auto place = [](double v, double origin, double stepSize, int n, int* low, double* share) {
        double f = (v - origin) / stepSize;
        f = f < 0.0 ? 0.0 : f > n - 1 ? n - 1 : f;
        int i = static_cast<int>(f);
        if (i > n - 2) i = n - 2;
        *low = i;
        *share = f - i;
    };
    int c0, r0;
    double fx, fy;
    place(x, m_x0, m_stepX, m_columns, &c0, &fx);
    place(y, m_y0, m_stepY, m_rows, &r0, &fy);
    double sum = 0.0, weight = 0.0;
    // Bilinear weights over the four corners (bit 0 selects the column, bit 1 the row); unusable
    // corners drop out and the rest are renormalised, so at fx = fy = 0.5 with one corner unusable
    // the result is the mean of the other three.
    for (int k = 0; k < 4; ++k) {
        const int c = c0 + (k & 1), r = r0 + (k >> 1);
        const Cell& cell = m_cells[static_cast<std::size_t>(r) * m_columns + c];
        if (!cell.usable) continue;
        const double w = ((k & 1) ? fx : 1.0 - fx) * ((k >> 1) ? fy : 1.0 - fy);
        sum += w * cell.chance;
        weight += w;
    }
    // 0 when all four corners are unusable.
    return weight > 0.0 ? sum / weight : 0.0;
}

NextShot NextShotMap::From(PlanPoint cue) const
{
    if (!m_built || !Finite(cue)) return {};
    NextShot best = Best(cue);
    // Best returns a slot; it is turned back into the caller's index.
    if (best.ball >= 0) best.ball = m_index[best.ball];
    return best;
}

bool NextShotMap::Fits(PlanPoint at) const
{
    const double r = m_radius;
    // Applies the same pocket and ball tests as CueBallFits; no cushion test is needed because the
    // grid lies on the cushion lines.
    const double drop = physics::kDropRadii * r;
    for (int k = 0; k < kPockets; ++k) {
        const double dx = at.x - m_sim.pockets[k].x, dy = at.y - m_sim.pockets[k].y;
        if (dx * dx + dy * dy <= drop * drop) return false;
    }
    const double apart = 2.0 * r;
    for (int s = 0; s < m_ballCount; ++s) {
        const double dx = static_cast<double>(at.x) - m_centres[s].x, dy = static_cast<double>(at.y) - m_centres[s].y;
        if (dx * dx + dy * dy < apart * apart) return false;
    }
    return true;
}

bool NextShotMap::CueWayClear(PlanPoint cue, int candidate) const
{
    const Candidates& c = m_candidates;
    const PlanPoint aim{c.aimX[candidate], c.aimY[candidate]};
    const double reach = 2.0 * m_radius;
    // The way's box first: most balls lie well away from it.
    const double xLow = std::fmin(cue.x, aim.x) - reach, xHigh = std::fmax(cue.x, aim.x) + reach;
    const double yLow = std::fmin(cue.y, aim.y) - reach, yHigh = std::fmax(cue.y, aim.y) + reach;
    for (int s = 0; s < m_ballCount; ++s) {
        const double x = m_centres[s].x, y = m_centres[s].y;
        // Balls outside the way's box are skipped cheaply; the target's own slot is skipped too,
        // as the cue ball is meant to reach it.
        if (x < xLow || x > xHigh || y < yLow || y > yHigh || s == c.slot[candidate]) continue;
        if (WithinReach(x, y, cue, aim, reach)) return false;
    }
    return true;
}

// The best candidate from `cue` (its ball as a slot of m_centres): scored by Δψ·cos θ / d
// (Δψ less the throw when it counts), which orders them as their chances do, then the cue
// ball's way tested best first.
NextShot NextShotMap::Best(PlanPoint cue) const
{
    const Candidates& c = m_candidates;
    const int n = c.count;
    if (n == 0) return {};
    float score[kMaxCandidates];
    // cos 85°, the cut at which a shot is no longer makeable (planner/cut_angle.h), squared.
    const float makeable = static_cast<float>(std::cos(kUnmakeableCutDegrees * kPi / 180.0));
    const float makeable2 = makeable * makeable;
    const float cx = cue.x, cy = cue.y;
    for (int i = 0; i < n; ++i) {
        // d is cue ball to ghost ball; p over |d| is the cosine of the cut, so the score is
        // window·cos θ / d. For example, a window of 0.1, d = 1 and a 60° cut give p = 0.5 and a
        // score of 0.05.
        const float dx = c.aimX[i] - cx, dy = c.aimY[i] - cy;
        const float d2 = dx * dx + dy * dy;
        const float p = dx * c.wayX[i] + dy * c.wayY[i];
        const bool on = d2 <= 0.0f;  // the cue ball at the ghost ball: a cut of 0, no error carried
        // Keeps cuts below 85° by comparing cosines squared, which holds because p > 0 is tested
        // first.
        const bool ok = p > 0.0f && p * p > makeable2 * d2;
        score[i] = on ? FLT_MAX : ok ? c.window[i] * p / d2 : -1.0f;
    }
    if (m_settings.chance.withThrow) {
        for (int i = 0; i < n; ++i) {
            // Skips the rejected candidates and the ones at the ghost ball.
            if (!(score[i] > 0.0f) || score[i] == FLT_MAX) continue;
            const double dx = c.aimX[i] - cx, dy = c.aimY[i] - cy;
            const double d2 = dx * dx + dy * dy;
            const double p = dx * c.wayX[i] + dy * c.wayY[i];
            // fmin keeps rounding from pushing acos's argument above 1.
            const double cut = std::acos(std::fmin(1.0, p / std::sqrt(d2)));
            // The throw at this cut uses up part of the window; with nothing left the candidate is
            // rejected.
            const double budget = c.window[i] - ThrowRadians(cut);
            score[i] = budget > 0.0 ? static_cast<float>(budget * p / d2) : -1.0f;
        }
    }
    // Best first by the open window; the balls the ways pass narrow a chance (PassingClearance),
    // so the first one clear is only the best once no later one could open more than it keeps.
    const double r = m_radius;
    const double sigma = m_settings.chance.sigmaDegrees * kRadiansPerDegree;
    NextShot best;
    // Each try takes the highest score left, so there are at most n tries.
    for (int tries = 0; tries < n; ++tries) {
        int top = -1;
        float most = 0.0f;
        for (int i = 0; i < n; ++i)
            if (score[i] > most) {
                most = score[i];
                top = i;
            }
        if (top < 0) break;
        // The score is Δφmax / 2r (planner/pot_chance.h, 2): its open chance bounds the rest.
        if (best.pocket != 0 && most != FLT_MAX && ChanceWithin(most * 2.0 * r, sigma) <= best.chance) break;
        // Marked as used before the tests, so a candidate that fails is not picked again.
        score[top] = -1.0f;
        if (!CueWayClear(cue, top)) continue;
        const int slot = c.slot[top];
        const PlanPoint hole = m_mouths[c.pocket[top] - 1].point;
        const PotChance pot = StraightPotChance(cue, m_centres[slot], m_mouths[c.pocket[top] - 1], r, m_settings.chance);
        // Only a positive, makeable pot goes on to the clearance check.
        if (!(pot.chance > 0.0) || !pot.makeable) continue;
        const PlanPoint aim{c.aimX[top], c.aimY[top]};
        PassingWay ways[2];
        StraightShotWays(cue, aim, m_centres[slot], hole, pot.gain, slot, ways);
        const double chance = PassingClearance(pot, ways, 2, m_centres, m_ballCount, r, sigma);
        // Only a strictly higher chance replaces the best, so among equal chances the first one
        // found stays.
        if (!(chance > best.chance)) continue;
        best.ball = slot;
        best.pocket = c.pocket[top];
        best.chance = static_cast<float>(chance);
    }
    return best;
}

bool NextShotMaps::Reset(const MetreTable& table, const TableBall* balls, int count, const TableShotSettings& settings,
                         double step)
{
    const bool sane = count >= 0 && count <= kMaxTableBalls && (count == 0 || balls != nullptr);
    // Unchanged only when the previous state is valid and every input compares exactly equal,
    // floats included.
    bool same = m_valid && sane && count == m_count && step == m_step;
    if (same) {
        const physics::Table &a = table.sim, &b = m_table.sim;
        same = a.xMin == b.xMin && a.yMin == b.yMin && a.xMax == b.xMax && a.yMax == b.yMax && a.radius == b.radius &&
               a.pocketCount == b.pocketCount;
        for (int k = 0; k < kPockets && same; ++k)
            same = table.pockets[k].x == m_table.pockets[k].x && table.pockets[k].y == m_table.pockets[k].y;
        for (int i = 0; i < count && same; ++i)
            same = balls[i].centre.x == m_balls[i].centre.x && balls[i].centre.y == m_balls[i].centre.y &&
                   balls[i].legal == m_balls[i].legal;
        same = same && settings.radius == m_settings.radius && settings.cornerWidth == m_settings.cornerWidth &&
               settings.sideWidth == m_settings.sideWidth &&
               settings.chance.sigmaDegrees == m_settings.chance.sigmaDegrees &&
               settings.chance.withThrow == m_settings.chance.withThrow &&
               settings.chance.cushionSpreadPerSigma == m_settings.chance.cushionSpreadPerSigma;
    }
    // Nothing changed, so the maps already built are kept.
    if (same) return true;
    // Every map is cleared before the checks, so a failed reset leaves no map from the old state
    // and m_valid false.
    for (NextShotMap& map : m_maps) map = NextShotMap();
    m_valid = false;
    if (!sane || !ValidTable(table.sim)) return false;
    for (int i = 0; i < count; ++i)
        if (!OnTableScale(balls[i].centre.x) || !OnTableScale(balls[i].centre.y)) return false;
    // The inputs are copied so that later comparisons and lazy builds use them.
    m_table = table;
    m_count = count;
    for (int i = 0; i < count; ++i) m_balls[i] = balls[i];
    m_settings = settings;
    m_step = step;
    m_valid = true;
    return true;
}

const NextShotMap& NextShotMaps::Without(int ball)
{
    // An invalid state, an index out of range or the cue ball gets m_empty, which is never built.
    if (!m_valid || ball < kNoBallIndex || ball >= m_count || ball == kCueBallIndex) return m_empty;
    // Slot 0 holds the map with no ball removed; ball i uses slot i + 1.
    const int slot = ball == kNoBallIndex ? 0 : ball + 1;
    NextShotMap& map = m_maps[slot];
    // Built on first request; a failed Build leaves the map unbuilt, so the next call tries again.
    if (!map.Built()) map.Build(m_table, m_balls, m_count, ball, m_settings, m_step);
    return map;
}

int NextShotMaps::MapsBuilt() const
{
    // Counts the maps built so far, including the one with no ball removed.
    int built = 0;
    for (const NextShotMap& map : m_maps) built += map.Built() ? 1 : 0;
    return built;
}
