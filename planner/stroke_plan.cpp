#include "planner/stroke_plan.h"

#include <algorithm>
#include <cmath>

#include "planner/ball_motion.h"
#include "planner/cut_angle.h"
#include "planner/path_blocking.h"

namespace {

using physics::Vec2;

bool Finite(PlanPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }
Vec2 ToVec(PlanPoint p) { return {p.x, p.y}; }

// Events and seconds of one stroke's run at most: a hard stroke rolls for about a minute on
// this cloth and meets a cushion some dozens of times.
constexpr int kStrokeMaxEvents = 4000;
constexpr double kStrokeMaxTime = 300.0;

// The mean over three independent normal errors (speed, aim, tip): nodes ±2σ on each axis
// weighted 1/8, the stroke itself the rest, 1/4. Exact for every polynomial of the errors up
// to the third degree (the variances come out right: 2·(1/8)·4σ² = σ²), and the centre keeps
// a weight of its own (the three-point rule's ±√3σ would leave it none with three axes).
constexpr double kSideNode = 2.0;
constexpr double kSideWeight = 1.0 / (2.0 * kSideNode * kSideNode);
constexpr double kCentreWeight = 1.0 - 6.0 * kSideWeight;
constexpr int kSpreadSamples = 6;
constexpr double kPi = 3.14159265358979323846;

// The first contact of the cue ball (ball 0) in a run, and how much of its path led there.
struct FirstContact {
    const physics::SimResult* result = nullptr;
    int other = -1;
    std::size_t pathPoints = 0;

    static void Call(void* context, const physics::SimEvent& event, const physics::BallState*, int)
    {
        auto* self = static_cast<FirstContact*>(context);
        if (self->other >= 0 || event.kind != physics::EventKind::BallBall) return;
        if (event.ball != 0 && event.other != 0) return;
        self->other = event.ball == 0 ? event.other : event.ball;
        self->pathPoints = self->result->path.size();
    }
};

// Whether the polyline points[from .. to) comes within `reach` of any of the centres.
bool PolylineMeets(const std::vector<Vec2>& points, std::size_t from, std::size_t to, const PlanPoint* centres,
                   int count, double reach)
{
    if (to > points.size()) to = points.size();
    if (from >= to || count == 0) return false;
    // The centres near the polyline's box first: most are far from a short path.
    double xMin = points[from].x, xMax = xMin, yMin = points[from].y, yMax = yMin;
    for (std::size_t k = from + 1; k < to; ++k) {
        xMin = std::min(xMin, points[k].x);
        xMax = std::max(xMax, points[k].x);
        yMin = std::min(yMin, points[k].y);
        yMax = std::max(yMax, points[k].y);
    }
    for (int i = 0; i < count; ++i) {
        const double x = centres[i].x, y = centres[i].y;
        if (x < xMin - reach || x > xMax + reach || y < yMin - reach || y > yMax + reach) continue;
        if (to - from == 1) {
            const double dx = x - points[from].x, dy = y - points[from].y;
            if (dx * dx + dy * dy <= reach * reach) return true;
            continue;
        }
        for (std::size_t k = from; k + 1 < to; ++k) {
            const PlanPoint a{static_cast<float>(points[k].x), static_cast<float>(points[k].y)};
            const PlanPoint b{static_cast<float>(points[k + 1].x), static_cast<float>(points[k + 1].y)};
            if (WithinReach(x, y, a, b, reach)) return true;
        }
    }
    return false;
}

// The sample key that orders strokes of equal value: more working samples, then a wider
// working range, then a smaller tip.
struct Choice {
    double speed = 0.0, tip = 0.0;
    double value = -1.0, potShare = 0.0;
    double scatter = 0.0;  // m: how far the samples' stops lie from the stroke's own, root mean square
    int margin = 0;
};

bool Better(const Choice& a, const Choice& b)
{
    if (a.value != b.value) return a.value > b.value;
    if (a.potShare != b.potShare) return a.potShare > b.potShare;
    if (a.margin != b.margin) return a.margin > b.margin;
    return std::fabs(a.tip) < std::fabs(b.tip);
}

bool ValidStrokeSettings(const StrokeSettings& s)
{
    return std::isfinite(s.speedSpread) && s.speedSpread >= 0.0 && s.speedSpread <= 0.5 && std::isfinite(s.minSpeed) &&
           std::isfinite(s.maxSpeed) && s.minSpeed > 0.0 && s.minSpeed < s.maxSpeed && s.maxSpeed <= physics::kMaxSpeed &&
           std::isfinite(s.tipSpread) && s.tipSpread >= 0.0 && s.tipSpread <= physics::kMaxTip &&
           s.speedCount >= 2 && s.speedCount <= kMaxStrokeSpeeds && std::isfinite(s.tipStep) && s.tipStep >= 0.01 &&
           s.tipStep <= 1.0 && s.refine >= 1 && s.refine <= 64 && physics::ValidPhysics(s.physics);
}

}  // namespace

double SpeedSpreadForSigma(double sigmaDegrees)
{
    if (!(sigmaDegrees > 0.0) || !std::isfinite(sigmaDegrees)) return kSkilledSpeedSpread;
    // Between two levels' aiming spreads, the nearer one by their ratio (a geometric middle).
    if (sigmaDegrees >= std::sqrt(kBeginnerSigmaDegrees * kSkilledSigmaDegrees)) return kBeginnerSpeedSpread;
    if (sigmaDegrees >= std::sqrt(kSkilledSigmaDegrees * kExpertSigmaDegrees)) return kSkilledSpeedSpread;
    return kExpertSpeedSpread;
}

double TipSpreadForSigma(double sigmaDegrees)
{
    const double speed = SpeedSpreadForSigma(sigmaDegrees);
    return speed == kBeginnerSpeedSpread ? kBeginnerTipSpread : speed == kSkilledSpeedSpread ? kSkilledTipSpread : kExpertTipSpread;
}

namespace {

// Secant steps on a way's signed miss from its goal (`run` gives a record with `cushioned` and
// `miss` for a heading), from `guess`: the last heading, its run in *last.
template <class RunFn, class Run>
double SecantHeading(RunFn run, double guess, Run* last)
{
    double h1 = guess, h0 = guess + kBankAimFirstStep;
    Run r0 = run(h0), r1 = run(h1);
    for (int step = 0; step < kBankAimSteps && r0.cushioned && r1.cushioned; ++step) {
        if (std::fabs(r1.miss) <= kBankAimTolerance || r1.miss == r0.miss) break;
        const double move =
            std::min(kBankAimLargestStep, std::max(-kBankAimLargestStep, -r1.miss * (h1 - h0) / (r1.miss - r0.miss)));
        h0 = h1;
        r0 = r1;
        h1 += move;
        r1 = run(h1);
    }
    *last = r1;
    return h1;
}

// The signed distance of `goal` from the polyline points[from .. to), at its nearest: positive
// to the left of the way's direction (y down: clockwise on the screen); HUGE_VAL for no segment.
// `extendLast`: the last segment runs on as a line (a ball that dropped short of a pocket's
// point, which is then measured from the line it was on).
double SignedMiss(const std::vector<Vec2>& path, std::size_t from, std::size_t to, Vec2 goal, bool extendLast = false)
{
    double nearest = HUGE_VAL;
    for (std::size_t k = from; k + 1 < to && k + 1 < path.size(); ++k) {
        const Vec2 a = path[k], d = path[k + 1] - a;
        const double length2 = physics::Dot(d, d);
        if (!(length2 > 0.0)) continue;
        const bool last = extendLast && (k + 2 == to || k + 2 == path.size());
        double t = std::max(0.0, physics::Dot(goal - a, d) / length2);
        if (!last) t = std::min(1.0, t);
        const Vec2 off = goal - (a + t * d);
        const double distance = physics::Length(off);
        if (distance < std::fabs(nearest)) nearest = (d.x * off.y - d.y * off.x) >= 0.0 ? distance : -distance;
    }
    return nearest;
}

}  // namespace

struct StrokePlanner::Outcome {
    bool ran = false;       // the run ended with every ball still
    bool pots = false;
    bool scratch = false;
    bool foul = false;
    bool disturbs = false;
    Vec2 stop;

    bool Works() const { return ran && pots && !scratch && !foul; }
};

physics::SimOptions StrokePlanner::RunOptions(int cueBall) const
{
    physics::SimOptions options;
    options.physics = m_strokes.physics;
    options.cueBall = cueBall;
    options.tracedBall = 0;
    options.maxEvents = kStrokeMaxEvents;
    options.maxTime = kStrokeMaxTime;
    return options;
}

bool StrokePlanner::SetTable(const MetreTable& table, PlanPoint cue, const TableBall* balls, int count,
                             const TableShotSettings& shots, const StrokeSettings& strokes)
{
    m_valid = false;
    if (balls == nullptr || count < 1 || count > kMaxTableBalls || !Finite(cue) || !ValidStrokeSettings(strokes))
        return false;
    if (!m_maps.Reset(table, balls, count, shots)) return false;
    if (!(std::fabs(shots.radius - table.sim.radius) <= 1e-6 * table.sim.radius)) return false;
    if (std::fabs(cue.x) > physics::kMaxCoordinate || std::fabs(cue.y) > physics::kMaxCoordinate) return false;
    m_table = table;
    m_cue = cue;
    m_count = count;
    for (int i = 0; i < count; ++i) m_balls[i] = balls[i];
    m_shots = shots;
    m_strokes = strokes;
    m_valid = true;
    return true;
}

bool StrokePlanner::Simulate(const TableShot& shot, double speed, double tip, double turn, Outcome* out)
{
    *out = Outcome{};
    const double r = m_table.sim.radius;
    const bool combination = shot.kind == ShotKind::Combination;
    // The cue ball, then the balls the shot moves: the object ball, or the first and the second.
    physics::BallState run[3];
    const PlanPoint object = m_balls[shot.ball].centre;
    Vec2 aim = ToVec(shot.aim) - ToVec(m_cue);
    if (!(physics::Length(aim) > 1e-12)) aim = ToVec(combination ? m_balls[shot.firstBall].centre : object) - ToVec(m_cue);
    if (turn != 0.0) {
        const double c = std::cos(turn), s = std::sin(turn);
        aim = {c * aim.x - s * aim.y, s * aim.x + c * aim.y};
    }
    if (physics::StrikeBall(ToVec(m_cue), aim, speed, tip, r, &run[0]) != physics::Refusal::None) return false;
    int count = 1;
    if (combination) run[count++].position = ToVec(m_balls[shot.firstBall].centre);
    const int target = count;
    run[count++].position = ToVec(object);

    PlanPoint others[kMaxTableBalls];
    int otherCount = 0;
    for (int i = 0; i < m_count; ++i)
        if (i != shot.ball && !(combination && i == shot.firstBall)) others[otherCount++] = m_balls[i].centre;

    physics::SimOptions options = RunOptions(0);
    FirstContact first;
    first.result = &m_result;
    options.observer = {FirstContact::Call, &first};
    const physics::SimEnd end = physics::SimulateTable(m_table.sim, run, count, options, &m_result);
    if (end != physics::SimEnd::AllStill) return false;
    out->ran = true;
    const physics::SimBall& cueBall = m_result.balls[0];
    const physics::SimBall& potted = m_result.balls[static_cast<std::size_t>(target)];
    const double spare = std::sqrt(2.0 * m_strokes.physics.rollFriction * m_strokes.physics.gravity * kSpareRoll);
    out->pots = potted.pocket == shot.pocket - 1 && physics::Length(potted.state.velocity) >= spare;
    out->scratch = cueBall.pocket >= 0;
    out->stop = cueBall.state.position;
    const double reach = 2.0 * r;
    const std::vector<Vec2>& path = m_result.path;
    // Its first ball must be the shot's, and its way there clear; after it, any other ball met
    // leaves the rest of the table unforeseen.
    if (first.other != 1 || first.pathPoints == 0) {
        out->foul = true;
        return true;
    }
    out->foul = PolylineMeets(path, 0, first.pathPoints, others, otherCount, reach);
    out->disturbs = PolylineMeets(path, first.pathPoints - 1, path.size(), others, otherCount, reach);
    return true;
}

double StrokePlanner::LeaveWorth(int ball, Vec2 stop)
{
    const NextShotMap& map = m_maps.Without(ball);
    if (!map.Built()) return 0.0;
    return map.LegalLeft() ? map.ChanceAt(stop.x, stop.y) : 1.0;
}

double StrokePlanner::Worth(const TableShot& shot, const Outcome& o)
{
    if (!o.Works()) return 0.0;
    if (o.disturbs) return kUnknownLeave;
    return LeaveWorth(shot.ball, o.stop);
}

// ---- Banks aimed by the model ----------------------------------------------------------
//
// The object ball leaves its contact sliding without spin (smooth balls), along the line of
// centres. Where it goes off the cushion depends on its speed: slow, it rolls into the
// cushion and its spin pulls it along the rail afterwards; fast, it still slides and comes off
// nearer the mirror's angle. So a bank is aimed per stroke: the object ball's speed that the
// stroke gives it (the cue ball run to its first contact), the heading that sends a ball of
// that speed, alone on the table, to the pocket's point (secant steps on the pocket point's
// signed distance from its way after the cushion), kept per speed on a geometric grid of
// object ball speeds and read between them.

void StrokePlanner::BankAims::Reset()
{
    for (unsigned char& s : state) s = kUnknown;
}

StrokePlanner::BankRun StrokePlanner::RunObject(const TableShot& shot, double heading, double speed)
{
    BankRun run;
    const double r = m_table.sim.radius;
    physics::BallState ball;
    if (physics::StrikeBall(ToVec(m_balls[shot.ball].centre), {std::cos(heading), std::sin(heading)}, speed, 0.0, r,
                            &ball) != physics::Refusal::None)
        return run;
    struct Cushioned {
        const physics::SimResult* result;
        std::size_t pathPoints = 0;
        Vec2 at;
        bool seen = false;
        static void Call(void* context, const physics::SimEvent& event, const physics::BallState* balls, int)
        {
            auto* self = static_cast<Cushioned*>(context);
            if (self->seen || event.kind != physics::EventKind::Cushion) return;
            self->seen = true;
            self->at = balls[0].position;
            self->pathPoints = self->result->path.size();
        }
    } cushioned{&m_objectRun};
    physics::SimOptions options = RunOptions(-1);
    options.observer = {Cushioned::Call, &cushioned};
    if (physics::SimulateTable(m_table.sim, &ball, 1, options, &m_objectRun) != physics::SimEnd::AllStill) return run;
    if (!cushioned.seen || cushioned.pathPoints == 0) return run;
    run.cushioned = true;
    run.contact = cushioned.at;
    run.drops = m_objectRun.balls[0].pocket == shot.pocket - 1;
    // The pocket point's signed distance from the way after the cushion, at its nearest.
    const double nearest = SignedMiss(m_objectRun.path, cushioned.pathPoints - 1, m_objectRun.path.size(),
                                      m_table.sim.pockets[shot.pocket - 1]);
    if (nearest == HUGE_VAL) run.cushioned = false;
    run.miss = nearest;
    return run;
}

double StrokePlanner::ObjectSpeed(const TableShot& aimed, double speed, double tip)
{
    physics::BallState run[2];
    if (physics::StrikeBall(ToVec(m_cue), ToVec(aimed.aim) - ToVec(m_cue), speed, tip, m_table.sim.radius, &run[0]) !=
        physics::Refusal::None)
        return 0.0;
    run[1].position = ToVec(m_balls[aimed.ball].centre);
    physics::SimOptions options = RunOptions(0);
    options.tracedBall = -1;
    options.stopAtFirstContact = true;
    if (physics::SimulateTable(m_table.sim, run, 2, options, &m_objectRun) != physics::SimEnd::FirstContact) return 0.0;
    return physics::Length(m_objectRun.balls[1].state.velocity);
}

bool StrokePlanner::HeadingFor(const TableShot& shot, double objectSpeed, double* heading)
{
    if (!(objectSpeed > kBankAimLowestSpeed * 0.999)) return false;
    const double place = std::log(objectSpeed / kBankAimLowestSpeed) / std::log(kBankAimSpeedRatio);
    const int k = std::min(kBankAimNodes - 2, std::max(0, static_cast<int>(std::floor(place))));
    const Vec2 object = ToVec(m_balls[shot.ball].centre);
    const double mirror = std::atan2(shot.contact.y - object.y, shot.contact.x - object.x);
    for (int node = k; node <= k + 1; ++node) {
        if (m_bankAims.state[node] == BankAims::kFailed) return false;
        if (m_bankAims.state[node] == BankAims::kFound) continue;
        m_bankAims.state[node] = BankAims::kFailed;
        const double u = kBankAimLowestSpeed * std::pow(kBankAimSpeedRatio, node);
        // From a neighbour's heading where one is known, else from the mirror's.
        double h1 = mirror;
        if (node > 0 && m_bankAims.state[node - 1] == BankAims::kFound) h1 = m_bankAims.heading[node - 1];
        if (node + 1 < kBankAimNodes && m_bankAims.state[node + 1] == BankAims::kFound) h1 = m_bankAims.heading[node + 1];
        BankRun r1;
        h1 = SecantHeading([&](double h) { return RunObject(shot, h, u); }, h1, &r1);
        if (!r1.cushioned || !r1.drops) return false;
        m_bankAims.heading[node] = h1;
        m_bankAims.state[node] = BankAims::kFound;
    }
    const double share = place - k;  // beyond the grid's ends: the nearest two nodes' line
    *heading = m_bankAims.heading[k] + share * (m_bankAims.heading[k + 1] - m_bankAims.heading[k]);
    return std::isfinite(*heading);
}

TableShot StrokePlanner::AimBank(const TableShot& shot, double speed, double tip, bool* byModel)
{
    if (byModel != nullptr) *byModel = false;
    const double diameter = 2.0 * m_table.sim.radius;
    const Vec2 object = ToVec(m_balls[shot.ball].centre);
    TableShot aimed = shot;
    // The object ball's speed depends a little on the cut, which the aim changes: twice.
    for (int round = 0; round < 2; ++round) {
        double heading = 0.0;
        if (!HeadingFor(shot, ObjectSpeed(aimed, speed, tip), &heading)) return shot;
        const Vec2 aim = object - diameter * Vec2{std::cos(heading), std::sin(heading)};
        aimed.aim = {static_cast<float>(aim.x), static_cast<float>(aim.y)};
    }
    if (byModel != nullptr) *byModel = true;
    return aimed;
}

// ---- Routes off cushions aimed by the model (the locked ball's banks, the kicks) ----------

StrokePlanner::RouteRun StrokePlanner::RunRoute(Vec2 from, double heading, double speed, double tip,
                                                int cushionCount, const int (&cushions)[2], Vec2 goal,
                                                bool toPocket)
{
    RouteRun run;
    physics::BallState ball;
    if (physics::StrikeBall(from, {std::cos(heading), std::sin(heading)}, speed, tip, m_table.sim.radius, &ball) !=
        physics::Refusal::None)
        return run;
    // The cushions met in turn, and the path points up to each (the next one ends the goal's leg).
    struct Cushions {
        const physics::SimResult* result;
        const Cushion (*lines)[kCushions];
        int seen = 0;
        int numbers[3] = {};
        Vec2 at[3];
        std::size_t pathPoints[3] = {};
        static void Call(void* context, const physics::SimEvent& event, const physics::BallState* balls, int)
        {
            auto* self = static_cast<Cushions*>(context);
            if (event.kind != physics::EventKind::Cushion || self->seen >= 3) return;
            static constexpr CushionSide kSides[] = {CushionSide::Left, CushionSide::Right, CushionSide::Top,
                                                     CushionSide::Bottom};
            const Vec2 p = balls[0].position;
            const int side = std::min(3, std::max(0, event.index));
            self->numbers[self->seen] =
                CushionNumberAt(*self->lines, kSides[side], PlanPoint{static_cast<float>(p.x), static_cast<float>(p.y)});
            self->at[self->seen] = p;
            self->pathPoints[self->seen++] = self->result->path.size();
        }
    } met{&m_objectRun, &m_table.cushions};
    physics::SimOptions options = RunOptions(-1);
    options.observer = {Cushions::Call, &met};
    if (physics::SimulateTable(m_table.sim, &ball, 1, options, &m_objectRun) != physics::SimEnd::AllStill) return run;
    run.pocket = m_objectRun.balls[0].pocket;
    if (met.seen < cushionCount) return run;
    for (int i = 0; i < cushionCount; ++i) {
        if (met.numbers[i] != cushions[i] || met.pathPoints[i] == 0) return run;
        const PlanPoint at{static_cast<float>(met.at[i].x), static_cast<float>(met.at[i].y)};
        if (InAnyPocketMouth(m_table.pockets, m_table.sim.radius, at.x, at.y)) return run;
        run.contacts[i] = met.at[i];
    }
    const std::size_t end = met.seen > cushionCount ? met.pathPoints[cushionCount] : m_objectRun.path.size();
    run.miss = SignedMiss(m_objectRun.path, met.pathPoints[cushionCount - 1] - 1, end, goal,
                          toPocket && run.pocket >= 0 && met.seen == cushionCount);
    run.cushioned = run.miss != HUGE_VAL;
    return run;
}

RouteAim StrokePlanner::AimRoute(Vec2 from, double speed, double tip, int cushionCount, const int (&cushions)[2],
                                 Vec2 goal, int pocket, double guess)
{
    RouteAim aim;
    if (!m_valid || cushionCount < 1 || cushionCount > 2 || !std::isfinite(guess) || !std::isfinite(speed) ||
        !(speed > 0.0) || pocket < 0 || pocket > kPockets)
        return aim;
    RouteRun last;
    const double heading = SecantHeading(
        [&](double h) { return RunRoute(from, h, speed, tip, cushionCount, cushions, goal, pocket > 0); }, guess,
        &last);
    // A bank must drop into its pocket (a ball drops a radius short of the point); a kick pass
    // through its goal.
    if (!last.cushioned || (pocket > 0 ? last.pocket != pocket - 1 : !(std::fabs(last.miss) <= kBankAimTolerance)))
        return aim;
    aim.found = true;
    aim.heading = heading;
    aim.contacts[0] = last.contacts[0];
    aim.contacts[1] = last.contacts[1];
    return aim;
}

CueAfter StrokePlanner::CueAfterContact(int ball, PlanPoint aim, double speed, double tip, int cushions,
                                        double length)
{
    CueAfter after;
    if (!m_valid || ball < 0 || ball >= m_count || !Finite(aim) || cushions < 0) return after;
    physics::BallState run[2];
    if (physics::StrikeBall(ToVec(m_cue), ToVec(aim) - ToVec(m_cue), speed, tip, m_table.sim.radius, &run[0]) !=
        physics::Refusal::None)
        return after;
    run[1].position = ToVec(m_balls[ball].centre);
    // The cue ball's first contact, and the cushion that ends its way after it.
    struct Marks {
        const physics::SimResult* result;
        int limit = 0;
        bool touched = false;
        int cushions = 0;
        std::size_t contactPoints = 0, endPoints = 0;
        static void Call(void* context, const physics::SimEvent& e, const physics::BallState*, int)
        {
            auto* self = static_cast<Marks*>(context);
            if (self->endPoints != 0) return;
            if (e.kind == physics::EventKind::BallBall && !self->touched) {
                self->touched = true;
                self->contactPoints = self->result->path.size();
            } else if (e.kind == physics::EventKind::Cushion && e.ball == 0 && self->touched &&
                       ++self->cushions > self->limit) {
                self->endPoints = self->result->path.size();
            }
        }
    } marks{&m_result, cushions};
    physics::SimOptions options = RunOptions(0);
    options.observer = {Marks::Call, &marks};
    if (physics::SimulateTable(m_table.sim, run, 2, options, &m_result) != physics::SimEnd::AllStill) return after;
    if (!marks.touched || marks.contactPoints == 0) return after;
    PlanPoint others[kMaxTableBalls];
    int otherCount = 0;
    for (int i = 0; i < m_count; ++i)
        if (i != ball) others[otherCount++] = m_balls[i].centre;
    const std::vector<Vec2>& path = m_result.path;
    const double reach = 2.0 * m_table.sim.radius;
    if (PolylineMeets(path, 0, marks.contactPoints, others, otherCount, reach)) return after;
    std::size_t end = marks.endPoints != 0 ? marks.endPoints : path.size();
    after.end = marks.endPoints != 0 ? AfterEnd::Cushions : AfterEnd::Stops;
    if (marks.endPoints == 0 && m_result.balls[0].pocket >= 0) {
        after.end = AfterEnd::Pocket;
        after.pocket = m_result.balls[0].pocket;
    }
    after.path.assign(path.begin() + static_cast<std::ptrdiff_t>(marks.contactPoints - 1),
                      path.begin() + static_cast<std::ptrdiff_t>(end));
    // Cut where it first touches another ball: the point on that segment one diameter from it.
    for (std::size_t k = 0; k + 1 < after.path.size(); ++k) {
        const Vec2 a = after.path[k], d = after.path[k + 1] - a;
        double first = HUGE_VAL;
        for (int i = 0; i < otherCount; ++i) {
            const Vec2 c = ToVec(others[i]) - a;
            const double dd = physics::Dot(d, d), dc = physics::Dot(d, c), cc = physics::Dot(c, c) - reach * reach;
            if (!(dd > 0.0)) continue;
            const double disc = dc * dc - dd * cc;
            if (disc < 0.0) continue;
            const double t = cc <= 0.0 ? 0.0 : (dc - std::sqrt(disc)) / dd;
            if (t >= 0.0 && t <= 1.0) first = std::min(first, t);
        }
        if (first != HUGE_VAL) {
            after.path.resize(k + 2);
            after.path[k + 1] = a + first * d;
            after.end = AfterEnd::Ball;
            after.pocket = -1;
            break;
        }
    }
    // Cut where it has run `length`.
    double gone = 0.0;
    for (std::size_t k = 0; k + 1 < after.path.size(); ++k) {
        const double leg = physics::Length(after.path[k + 1] - after.path[k]);
        if (gone + leg > length && leg > 0.0) {
            after.path[k + 1] = after.path[k] + ((length - gone) / leg) * (after.path[k + 1] - after.path[k]);
            after.path.resize(k + 2);
            after.end = AfterEnd::Length;
            after.pocket = -1;
            break;
        }
        gone += leg;
    }
    after.found = after.path.size() >= 2;
    return after;
}

RouteAim StrokePlanner::AimBankRoute(int ball, int pocket, int cushionCount, const int (&cushions)[2],
                                     PlanPoint firstContact, double speed, double tip, PlanPoint* aim)
{
    RouteAim route;
    if (!m_valid || ball < 0 || ball >= m_count || pocket < 1 || pocket > kPockets || !Finite(firstContact) ||
        aim == nullptr)
        return route;
    const double diameter = 2.0 * m_table.sim.radius;
    const Vec2 object = ToVec(m_balls[ball].centre);
    double heading = std::atan2(firstContact.y - object.y, firstContact.x - object.x);
    TableShot aimed;
    aimed.ball = ball;
    for (int round = 0; round < 2; ++round) {
        const Vec2 at = object - diameter * Vec2{std::cos(heading), std::sin(heading)};
        aimed.aim = {static_cast<float>(at.x), static_cast<float>(at.y)};
        route = AimRoute(object, ObjectSpeed(aimed, speed, tip), 0.0, cushionCount, cushions,
                         m_table.sim.pockets[pocket - 1], pocket, heading);
        if (!route.found) return route;
        heading = route.heading;
    }
    const Vec2 at = object - diameter * Vec2{std::cos(heading), std::sin(heading)};
    *aim = {static_cast<float>(at.x), static_cast<float>(at.y)};
    return route;
}

double StrokePlanner::BankChance(const TableShot& shot, double speed, double tip, TableShot* aimed)
{
    const Vec2 object = ToVec(m_balls[shot.ball].centre);
    const double u = ObjectSpeed(*aimed, speed, tip);
    const double heading = std::atan2(object.y - aimed->aim.y, object.x - aimed->aim.x);
    const BankRun centre = RunObject(shot, heading, u);
    if (!centre.cushioned || !centre.drops) return 0.0;
    aimed->contact = {static_cast<float>(centre.contact.x), static_cast<float>(centre.contact.y)};
    // The window: how far the object ball's heading may turn either way and still drop, by
    // doubling steps out to the first miss, then halving.
    double windows[2] = {0.0, 0.0};  // turned clockwise, anticlockwise (the heading's sense)
    for (int side = -1; side <= 1; side += 2) {
        double inside = 0.0, outside = 0.0;
        for (double turn = kBankWindowStep; turn <= kBankWindowWidest; turn *= 2.0) {
            if (!RunObject(shot, heading + side * turn, u).drops) {
                outside = turn;
                break;
            }
            inside = turn;
        }
        if (outside == 0.0) outside = inside;  // drops all the way out: as wide as was looked
        for (int k = 0; k < kBankWindowHalvings && outside > inside; ++k) {
            const double middle = 0.5 * (inside + outside);
            (RunObject(shot, heading + side * middle, u).drops ? inside : outside) = middle;
        }
        windows[side > 0 ? 1 : 0] = inside;
    }
    // The cue's error through the contact (planner/pot_chance.h), the cushion's own spread over
    // the last leg as the mirror's chance takes it, and the balls the ways pass.
    const PlanPoint cue = m_cue, aim = aimed->aim, ball = m_balls[shot.ball].centre, contact = aimed->contact;
    const double cut = CutAngleDegrees(cue, aim, ball, contact);
    if (!IsMakeableCut(cut)) return 0.0;
    const double r = m_table.sim.radius;
    const double sigma = m_shots.chance.sigmaDegrees * kRadiansPerDegree;
    const double toAim = physics::Length(ToVec(aim) - ToVec(cue));
    const double firstLeg = physics::Length(centre.contact - object);
    const double lastLeg = physics::Length(m_table.sim.pockets[shot.pocket - 1] - centre.contact);
    const double gain = ContactErrorGain(toAim, cut * kRadiansPerDegree, r);
    const double spread =
        std::hypot(gain * sigma, BankCushionSpread(sigma, firstLeg, lastLeg, m_shots.chance.cushionSpreadPerSigma));
    if (!(spread > 0.0) || !(windows[0] > 0.0) || !(windows[1] > 0.0)) return 0.0;
    // The object ball turns against the cue's error: its anticlockwise room bounds the cue's
    // clockwise error and the other way round; the cushion's spread widens the heading's
    // spread, which comes back to the cue's error as σ / spread.
    const double lowest = -std::min(windows[1] * sigma / spread, kPi / 2.0);
    const double highest = std::min(windows[0] * sigma / spread, kPi / 2.0);
    PlanPoint centres[kMaxTableBalls];
    for (int i = 0; i < m_count; ++i) centres[i] = m_balls[i].centre;
    const PlanPoint hole{static_cast<float>(m_table.sim.pockets[shot.pocket - 1].x),
                         static_cast<float>(m_table.sim.pockets[shot.pocket - 1].y)};
    PassingWay ways[3];
    BankShotWays(cue, aim, ball, contact, hole, gain, shot.ball, ways);
    return ClearanceWithin(lowest, highest, ways, 3, centres, m_count, r, sigma);
}

Stroke StrokePlanner::Plan(const TableShot& shot)
{
    Stroke stroke;
    const bool combination = shot.kind == ShotKind::Combination;
    if (!m_valid || shot.ball < 0 || shot.ball >= m_count || shot.pocket < 1 || shot.pocket > kPockets ||
        !Finite(shot.aim) || !std::isfinite(shot.chance) ||
        (combination && (shot.firstBall < 0 || shot.firstBall >= m_count || shot.firstBall == shot.ball)))
        return stroke;
    stroke.valid = true;
    const double chance = std::min(1.0, std::max(0.0, static_cast<double>(shot.chance)));
    const double spread = m_strokes.speedSpread;
    Outcome o;

    // The mean worth and the working share over the player's spreads of speed, aim and tip
    // around a stroke, given its own sample: the centre weighted 1/4, v·(1 ± 2σv), the aim
    // turned by ±2σ and the tip ± 2σt 1/8 each. The aim's samples judge the leave only (the chance already
    // holds the pot's dependence on the aim): their object ball counts as potted when the
    // stroke's own does, and they are worth nothing when it does not.
    const double aimSpread = m_shots.chance.sigmaDegrees * kRadiansPerDegree;
    const bool nextShot = m_maps.Without(shot.ball).LegalLeft();
    const double tipSpread = m_strokes.tipSpread;
    const auto spreadOf = [&](const TableShot& aimed, double speed, double tip, double centreWorth, bool centreWorks,
                              Vec2 centreStop, Choice* choice) {
        double worth = kCentreWeight * centreWorth, works = centreWorks ? kCentreWeight : 0.0;
        double scatter = 0.0;
        int stops = 0;
        for (int k = 0; k < kSpreadSamples; ++k) {
            const int side = k % 2 == 0 ? -1 : 1;
            const int axis = k / 2;  // 0 speed, 1 aim, 2 tip
            const bool aimSample = axis == 1;
            const double spreadOfSample = axis == 0 ? spread : axis == 1 ? aimSpread : tipSpread;
            if (!(spreadOfSample > 0.0)) {  // no spread: the stroke's own sample
                worth += kSideWeight * centreWorth;
                works += centreWorks ? kSideWeight : 0.0;
                continue;
            }
            const double v = axis == 0 ? std::min(physics::kMaxSpeed, speed * (1.0 + side * kSideNode * spread)) : speed;
            const double turn = aimSample ? side * kSideNode * aimSpread : 0.0;
            const double t =
                axis == 2 ? std::min(physics::kMaxTip, std::max(-physics::kMaxTip, tip + side * kSideNode * tipSpread)) : tip;
            if (aimSample && !centreWorks) continue;  // no leave to judge: the stroke itself does not pot
            if (!(v > 0.0) || !Simulate(aimed, v, t, turn, &o)) continue;
            if (aimSample) o.pots = true;
            worth += kSideWeight * Worth(shot, o);
            works += o.Works() ? kSideWeight : 0.0;
            if (!o.scratch) {
                const Vec2 d = o.stop - centreStop;
                scatter += physics::Dot(d, d);
                ++stops;
            }
        }
        choice->scatter = stops > 0 ? std::sqrt(scatter / stops) : 0.0;
        choice->speed = speed;
        choice->tip = tip;
        choice->value = chance * worth * (nextShot ? std::exp(-choice->scatter / kScatterLength) : 1.0);
        choice->potShare = works;
    };

    // A bank is aimed by the model for each stroke (the object ball's speed decides its
    // rebound); a straight shot keeps the chooser's aim.
    const bool bank = shot.kind == ShotKind::Bank;
    if (bank) m_bankAims.Reset();
    const auto aimFor = [&](double speed, double tip) { return bank ? AimBank(shot, speed, tip, nullptr) : shot; };

    Choice best;
    if (combination) {
        const bool ran = Simulate(shot, kMediumSpeed, 0.0, 0.0, &o);
        spreadOf(shot, kMediumSpeed, 0.0, ran ? Worth(shot, o) : 0.0, ran && o.Works(), o.stop, &best);
    } else {
        stroke.searched = true;
        // A bank's grid is coarser: each of its strokes is aimed of its own.
        const int speeds = bank ? std::max(2, (m_strokes.speedCount + 1) / 2) : m_strokes.speedCount;
        const double lowest = m_strokes.minSpeed, highest = m_strokes.maxSpeed;
        const double ratio = std::pow(highest / lowest, 1.0 / (speeds - 1));
        const double tipStep = bank ? std::max(m_strokes.tipStep, kBankTipStep) : m_strokes.tipStep;
        int tips = static_cast<int>(std::floor(1.0 / tipStep + 1e-9)) + 1;
        if (tips > kMaxStrokeTips) tips = kMaxStrokeTips;
        double speedAt[kMaxStrokeSpeeds];
        for (int i = 0; i < speeds; ++i) speedAt[i] = lowest * std::pow(ratio, i);
        speedAt[speeds - 1] = highest;
        // Rounded to a billionth, so that the centre and the tenths come out exact.
        const auto tipAt = [&](int j) {
            return std::min(physics::kMaxTip, std::round((-physics::kMaxTip + j * tipStep) * 1e9) / 1e9);
        };

        // Every grid stroke at its own speed.
        m_worth.assign(static_cast<std::size_t>(tips) * speeds, 0.0);
        m_works.assign(static_cast<std::size_t>(tips) * speeds, 0);
        m_stops.assign(static_cast<std::size_t>(tips) * speeds, Vec2{});
        const auto at = [&](int j, int i) { return static_cast<std::size_t>(j) * speeds + i; };
        for (int j = 0; j < tips; ++j)
            for (int i = 0; i < speeds; ++i) {
                const bool ran = Simulate(aimFor(speedAt[i], tipAt(j)), speedAt[i], tipAt(j), 0.0, &o);
                m_works[at(j, i)] = ran && o.Works();
                m_worth[at(j, i)] = ran ? Worth(shot, o) : 0.0;
                m_stops[at(j, i)] = o.stop;
            }
        // How many grid speeds on either side of each also work (the fewer of the two sides).
        const auto marginOf = [&](int j, int i) {
            int below = 0, above = 0;
            while (i - below - 1 >= 0 && m_works[at(j, i - below - 1)]) ++below;
            while (i + above + 1 < speeds && m_works[at(j, i + above + 1)]) ++above;
            return std::min(below, above);
        };
        // How far a grid stroke's stop strays by the player's spreads of speed and tip, judged
        // from its neighbours on the grid (the stop's change per ln v and per radius of tip):
        // the refined strokes are taken by their worth with this discount, so that a stroke
        // whose leave holds is among them even where a wilder one reaches a better spot.
        const auto gridScatter = [&](int j, int i) {
            const int i0 = std::max(0, i - 1), i1 = std::min(speeds - 1, i + 1);
            const int j0 = std::max(0, j - 1), j1 = std::min(tips - 1, j + 1);
            const double bySpeed =
                physics::Length(m_stops[at(j, i1)] - m_stops[at(j, i0)]) / ((i1 - i0) * std::log(ratio)) * spread;
            const double byTip =
                j1 > j0 ? physics::Length(m_stops[at(j1, i)] - m_stops[at(j0, i)]) / ((j1 - j0) * tipStep) * tipSpread
                        : 0.0;
            return std::sqrt(bySpeed * bySpeed + byTip * byTip);
        };
        // The `refine` best grid strokes by their own sample (discounted as above when a next
        // shot is to be played), then their margin.
        struct Grid {
            double worth;
            int margin, tip, speed;
        };
        Grid top[64];
        int kept = 0;
        const int room = m_strokes.refine;
        for (int j = 0; j < tips; ++j)
            for (int i = 0; i < speeds; ++i) {
                if (!m_works[at(j, i)]) continue;
                const double worth = m_worth[at(j, i)];
                const Grid g{nextShot ? worth * std::exp(-gridScatter(j, i) / kScatterLength) : worth, marginOf(j, i), j, i};
                const auto ahead = [&](const Grid& a, const Grid& b) {
                    if (a.worth != b.worth) return a.worth > b.worth;
                    if (a.margin != b.margin) return a.margin > b.margin;
                    return std::fabs(tipAt(a.tip)) < std::fabs(tipAt(b.tip));
                };
                int place = kept;
                while (place > 0 && ahead(g, top[place - 1])) --place;
                if (place >= room) continue;
                const int last = kept < room ? kept : room - 1;
                for (int k = last; k > place; --k) top[k] = top[k - 1];
                top[place] = g;
                if (kept < room) ++kept;
            }
        for (int k = 0; k < kept; ++k) {
            Choice c;
            const double v = speedAt[top[k].speed], t = tipAt(top[k].tip);
            spreadOf(aimFor(v, t), v, t, top[k].worth, true, m_stops[at(top[k].tip, top[k].speed)], &c);
            c.margin = top[k].margin;
            if (Better(c, best)) best = c;
        }
        if (kept == 0) {
            // Nothing on the grid pots: the medium stroke, for what it shows.
            const TableShot aimed = aimFor(kMediumSpeed, 0.0);
            const bool ran = Simulate(aimed, kMediumSpeed, 0.0, 0.0, &o);
            spreadOf(aimed, kMediumSpeed, 0.0, ran ? Worth(shot, o) : 0.0, ran && o.Works(), o.stop, &best);
        } else {
            // Half a grid step either way of the best, at its tip.
            const Choice found = best;
            for (int side = -1; side <= 1; side += 2) {
                const double v = found.speed * std::pow(ratio, 0.5 * side);
                const TableShot aimed = aimFor(v, found.tip);
                if (v < lowest || v > highest || !Simulate(aimed, v, found.tip, 0.0, &o)) continue;
                Choice c;
                spreadOf(aimed, v, found.tip, Worth(shot, o), o.Works(), o.stop, &c);
                c.margin = found.margin;
                if (c.value > best.value || (c.value == best.value && c.potShare > best.potShare)) best = c;
            }
        }
    }

    // The chosen stroke at its own speed, for its stop, its next shot and its path.
    stroke.speed = best.speed;
    stroke.tip = best.tip;
    stroke.value = best.value > 0.0 ? best.value : 0.0;
    stroke.potShare = best.potShare;
    stroke.scatter = best.scatter;
    stroke.chance = chance;
    bool byModel = false;
    TableShot aimed = bank ? AimBank(shot, stroke.speed, stroke.tip, &byModel) : shot;
    if (byModel) {
        // Aimed by the model: where the object ball meets the cushion, and the chance from the
        // model's window at this stroke (the value was reckoned with the mirror's chance, the
        // same for every stroke of the shot, so only its scale changes).
        stroke.aimed = true;
        stroke.chance = BankChance(shot, stroke.speed, stroke.tip, &aimed);
        stroke.value = chance > 0.0 ? stroke.value * stroke.chance / chance : 0.0;
    }
    stroke.aim = ToVec(aimed.aim);
    stroke.contact = ToVec(aimed.contact);
    if (Simulate(aimed, stroke.speed, stroke.tip, 0.0, &o)) {
        stroke.pots = o.pots;
        stroke.scratch = o.scratch;
        stroke.foul = o.foul;
        stroke.disturbs = o.disturbs;
        stroke.stop = o.stop;
        stroke.worth = Worth(shot, o);
        stroke.path = m_result.path;
        if (o.Works() && !o.disturbs) {
            const NextShotMap& map = m_maps.Without(shot.ball);
            if (map.LegalLeft()) stroke.next = map.From({static_cast<float>(o.stop.x), static_cast<float>(o.stop.y)});
        }
    }
    return stroke;
}

int StrokePlanner::Rank(const TableShot* shots, int count, ValuedShot* out, int capacity)
{
    if (shots == nullptr || out == nullptr || count <= 0 || capacity <= 0) return 0;
    if (count > kMaxBestShots) count = kMaxBestShots;
    std::vector<ValuedShot> all;
    all.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) all.push_back({shots[k], Plan(shots[k])});
    std::stable_sort(all.begin(), all.end(), [](const ValuedShot& a, const ValuedShot& b) {
        if (a.stroke.value != b.stroke.value) return a.stroke.value > b.stroke.value;
        const double pa = a.shot.chance * a.stroke.potShare, pb = b.shot.chance * b.stroke.potShare;
        if (pa != pb) return pa > pb;
        return a.shot.chance > b.shot.chance;
    });
    const int n = std::min(count, capacity);
    for (int k = 0; k < n; ++k) out[k] = std::move(all[static_cast<std::size_t>(k)]);
    return n;
}
