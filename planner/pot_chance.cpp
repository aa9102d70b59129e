#include "planner/pot_chance.h"

#include <cmath>
#include <initializer_list>

#include "planner/cut_angle.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Δφmax beyond this is every stroke that reaches the ball (a cue ball touching its aim point).
constexpr double kWidestCueError = kPi / 2.0;

bool Finite(PlanPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double Distance(PlanPoint a, PlanPoint b)
{
    return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

// One contact: the cue (or first) ball from `from` meets `ball` sent towards `goal`.
struct Contact {
    double cutDegrees = 0.0;
    double gain = 0.0;
    double throwAngle = 0.0;
    bool makeable = false;
};

Contact Meet(PlanPoint from, PlanPoint ball, PlanPoint goal, double radius, const PotChanceOptions& options)
{
    Contact contact;
    const PlanPoint aim = GhostBallAim(ball, goal, static_cast<float>(radius + radius));
    contact.cutDegrees = CutAngleDegrees(from, aim, ball, goal);
    contact.makeable = IsMakeableCut(contact.cutDegrees);
    const double cut = contact.cutDegrees * kRadiansPerDegree;
    contact.gain = ContactErrorGain(Distance(from, aim), cut, radius);
    if (options.withThrow) contact.throwAngle = ThrowRadians(cut);
    return contact;
}

// Δφmax and the chance from the object ball's window, what throw takes off it and the gain.
void Finish(double window, double throwLoss, double gain, const PotChanceOptions& options, PotChance* pot)
{
    pot->window = window;
    pot->throwLoss = throwLoss;
    pot->gain = gain;
    const double budget = window - throwLoss;
    if (!pot->makeable || !(budget > 0.0)) return;
    pot->maxCueError = gain > 0.0 ? std::fmin(budget / gain, kWidestCueError) : kWidestCueError;
    pot->chance = ChanceWithin(pot->maxCueError, options.sigmaDegrees * kRadiansPerDegree);
}

bool ValidInput(std::initializer_list<PlanPoint> points, const PocketMouth& mouth, double radius)
{
    if (!(radius > 0.0) || !std::isfinite(radius) || !Finite(mouth.point)) return false;
    for (PlanPoint p : points)
        if (!Finite(p)) return false;
    return true;
}

}  // namespace

PocketMouth MouthOfPocket(int pocket, PlanPoint point, double cornerWidth, double sideWidth)
{
    constexpr float kDiagonal = 0.70710678f;
    // Into the table from pockets 1..6: top left, top right, bottom left, bottom right, top
    // middle, bottom middle (screen y grows downwards).
    static const float axes[kPockets][2] = {{kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal}, {kDiagonal, -kDiagonal},
                                            {-kDiagonal, -kDiagonal}, {0.0f, 1.0f},        {0.0f, -1.0f}};
    PocketMouth mouth;
    mouth.point = point;
    if (pocket < 1 || pocket > kPockets) return mouth;
    mouth.axisX = axes[pocket - 1][0];
    mouth.axisY = axes[pocket - 1][1];
    const double width = pocket <= 4 ? cornerWidth : sideWidth;
    mouth.width = std::isfinite(width) && width > 0.0 ? static_cast<float>(width) : 0.0f;
    return mouth;
}

double ApparentMouthWidth(const PocketMouth& mouth, PlanPoint from)
{
    const double dx = static_cast<double>(from.x) - mouth.point.x, dy = static_cast<double>(from.y) - mouth.point.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0) || !std::isfinite(length)) return 0.0;
    const double cosine = (dx * mouth.axisX + dy * mouth.axisY) / length;
    return cosine > 0.0 ? mouth.width * cosine : 0.0;
}

double ObjectBallWindow(const PocketMouth& mouth, PlanPoint from, double travel, double radius)
{
    if (!(radius > 0.0) || !(travel > 0.0) || !std::isfinite(travel)) return 0.0;
    const double room = ApparentMouthWidth(mouth, from) / 2.0 - radius;
    return room > 0.0 ? std::atan(room / travel) : 0.0;
}

double ContactErrorGain(double distanceToAim, double cutRadians, double radius)
{
    if (!(radius > 0.0) || !(distanceToAim >= 0.0) || !std::isfinite(distanceToAim) || !std::isfinite(cutRadians))
        return 0.0;
    if (std::fabs(cutRadians) >= kPi / 2.0) return HUGE_VAL;
    return distanceToAim / (2.0 * radius * std::cos(cutRadians));
}

double ThrowRadians(double cutRadians, double friction)
{
    if (!(cutRadians > 0.0) || !(cutRadians < kPi / 2.0) || !(friction > 0.0)) return 0.0;
    return std::atan(std::fmin(friction, std::tan(cutRadians) / 7.0));
}

int ChancePercent(double chance)
{
    if (!(chance > 0.0)) return 0;
    return static_cast<int>(std::lround(std::fmin(chance, 1.0) * 100.0));
}

double ChanceWithin(double maxCueError, double sigmaRadians)
{
    if (!(maxCueError > 0.0) || !(sigmaRadians > 0.0) || !std::isfinite(sigmaRadians)) return 0.0;
    return std::erf(maxCueError / (sigmaRadians * std::sqrt(2.0)));
}

PotChance StraightPotChance(PlanPoint cue, PlanPoint ball, const PocketMouth& mouth, double radius,
                            const PotChanceOptions& options)
{
    PotChance pot;
    if (!ValidInput({cue, ball}, mouth, radius)) return pot;
    const Contact contact = Meet(cue, ball, mouth.point, radius, options);
    pot.makeable = contact.makeable;
    pot.cutDegrees = contact.cutDegrees;
    Finish(ObjectBallWindow(mouth, ball, Distance(ball, mouth.point), radius), contact.throwAngle, contact.gain,
           options, &pot);
    return pot;
}

PotChance BankPotChance(PlanPoint cue, PlanPoint ball, PlanPoint contact, const PocketMouth& mouth, double radius,
                        const PotChanceOptions& options)
{
    PotChance pot;
    if (!ValidInput({cue, ball, contact}, mouth, radius)) return pot;
    const Contact hit = Meet(cue, ball, contact, radius, options);
    pot.makeable = hit.makeable;
    pot.cutDegrees = hit.cutDegrees;
    const double firstLeg = Distance(ball, contact), lastLeg = Distance(contact, mouth.point);
    Finish(ObjectBallWindow(mouth, contact, firstLeg + lastLeg, radius), hit.throwAngle, hit.gain, options, &pot);
    const double sigma = options.sigmaDegrees * kRadiansPerDegree;
    const double cushion = BankCushionSpread(sigma, firstLeg, lastLeg, options.cushionSpreadPerSigma);
    if (pot.chance > 0.0 && cushion > 0.0 && sigma > 0.0) {
        const double budget = pot.window - pot.throwLoss;
        const double spread = std::hypot(pot.gain * sigma, cushion);
        pot.maxCueError = std::fmin(budget * sigma / spread, kWidestCueError);
        pot.chance = ChanceWithin(pot.maxCueError, sigma);
    }
    return pot;
}

PotChance CombinationPotChance(PlanPoint cue, PlanPoint first, PlanPoint second, const PocketMouth& mouth,
                               double radius, const PotChanceOptions& options)
{
    PotChance pot;
    if (!ValidInput({cue, first, second}, mouth, radius)) return pot;
    const PlanPoint secondAim = GhostBallAim(second, mouth.point, static_cast<float>(radius + radius));
    const Contact one = Meet(cue, first, secondAim, radius, options);
    const Contact two = Meet(first, second, mouth.point, radius, options);
    pot.makeable = one.makeable && two.makeable;
    pot.cutDegrees = one.cutDegrees;
    pot.secondCutDegrees = two.cutDegrees;
    // The first ball's throw is carried on to the second by the second contact's gain.
    const double carried = one.throwAngle > 0.0 ? two.gain * one.throwAngle : 0.0;
    Finish(ObjectBallWindow(mouth, second, Distance(second, mouth.point), radius), two.throwAngle + carried,
           one.gain * two.gain, options, &pot);
    return pot;
}

double BankCushionSpread(double sigmaRadians, double firstLeg, double lastLeg, double cushionSpreadPerSigma)
{
    const double travel = firstLeg + lastLeg;
    return cushionSpreadPerSigma * sigmaRadians * (travel > 0.0 ? lastLeg / travel : 0.0);
}

void StraightShotWays(PlanPoint cue, PlanPoint aim, PlanPoint object, PlanPoint pocket, double gain, int ball,
                      PassingWay (&ways)[2])
{
    ways[0] = {cue, aim, 1.0, 0.0, ball, -1};
    ways[1] = {object, pocket, -gain, 0.0, ball, -1};
}

void BankShotWays(PlanPoint cue, PlanPoint aim, PlanPoint object, PlanPoint contact, PlanPoint pocket, double gain,
                  int ball, PassingWay (&ways)[3])
{
    ways[0] = {cue, aim, 1.0, 0.0, ball, -1};
    ways[1] = {object, contact, -gain, 0.0, ball, -1};
    ways[2] = {contact, pocket, gain, Distance(object, contact), ball, -1};
}

double PassingClearance(const PotChance& pot, const PassingWay* ways, int wayCount, const PlanPoint* balls,
                        int ballCount, double radius, double sigmaRadians)
{
    if (!(pot.chance > 0.0) || !(pot.maxCueError > 0.0)) return 0.0;
    if (ways == nullptr || balls == nullptr || wayCount <= 0 || ballCount <= 0)
        return sigmaRadians > 0.0 && std::isfinite(sigmaRadians) && radius > 0.0 ? pot.chance : 0.0;
    return std::fmin(pot.chance, ClearanceWithin(-pot.maxCueError, pot.maxCueError, ways, wayCount, balls, ballCount,
                                                 radius, sigmaRadians));
}

double ClearanceWithin(double lowest, double highest, const PassingWay* ways, int wayCount, const PlanPoint* balls,
                       int ballCount, double radius, double sigmaRadians)
{
    if (!(highest > lowest) || !(sigmaRadians > 0.0) || !std::isfinite(sigmaRadians) || !(radius > 0.0)) return 0.0;
    double lo = lowest, hi = highest;
    if (ways == nullptr || balls == nullptr) wayCount = 0;
    const double reach = 2.0 * radius;
    for (int w = 0; w < wayCount; ++w) {
        const PassingWay& way = ways[w];
        const double ux = static_cast<double>(way.to.x) - way.from.x, uy = static_cast<double>(way.to.y) - way.from.y;
        const double length = std::hypot(ux, uy);
        if (!(length > 0.0) || !std::isfinite(length) || !(std::fabs(way.gain) > 0.0) || !std::isfinite(way.gain))
            continue;
        for (int b = 0; b < ballCount; ++b) {
            if (b == way.skipA || b == way.skipB) continue;
            const double bx = static_cast<double>(balls[b].x) - way.from.x, by = static_cast<double>(balls[b].y) - way.from.y;
            const double along = (bx * ux + by * uy) / length;
            if (!(along > 0.0) || !(along <= length)) continue;  // not beside this way
            const double side = (ux * by - uy * bx) / length;     // left of the way positive
            const double room = std::fmax(0.0, std::fabs(side) - reach) / ((along + way.before) * std::fabs(way.gain));
            // The cue's error that moves this ball's way towards the ball.
            if ((side > 0.0) == (way.gain > 0.0))
                hi = std::fmin(hi, room);
            else
                lo = std::fmax(lo, -room);
        }
    }
    const double scale = sigmaRadians * std::sqrt(2.0);
    return std::fmax(0.0, 0.5 * (std::erf(hi / scale) - std::erf(lo / scale)));
}
