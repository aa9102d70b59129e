#include "tools/simgame/sim_commands.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

bool ParseInt(const std::string& text, int* value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < -100000 || v > 100000) return false;
    *value = static_cast<int>(v);
    return true;
}

bool ParseDouble(const std::string& text, double* value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !(v >= -100000.0 && v <= 100000.0)) return false;
    *value = v;
    return true;
}

bool ParseColour(const std::string& text, std::uint32_t* colour)
{
    if (text == "0") {
        *colour = 0;
        return true;
    }
    if (text.size() != 6) return false;
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0') return false;
    *colour = MakeColour(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                         static_cast<int>(rgb & 0xFF));
    return true;
}

bool Fail(std::string* error, const std::string& why)
{
    if (error != nullptr) *error = why;
    return false;
}

}  // namespace

TableScene SimGameState::Scene() const
{
    return TableScene{layout, cloth, balls};
}

int SimGameState::ScreenWidth() const
{
    return static_cast<int>(std::floor(width * scale + 0.5));
}

int SimGameState::ScreenHeight() const
{
    return static_cast<int>(std::floor(height * scale + 0.5));
}

bool ApplySimCommand(SimGameState& state, std::string_view command, std::string* error)
{
    std::istringstream in{std::string(command)};
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) return true;
    const std::string& verb = words[0];
    const std::size_t args = words.size() - 1;
    SimGameState next = state;
    int a = 0, b = 0, c = 0, d = 0;

    if (verb == "layout" && args == 1 && ParseInt(words[1], &a) && a >= 0 && a <= 2) {
        next.layout = a;
    } else if (verb == "cloth" && args == 1 && ParseColour(words[1], &next.cloth)) {
    } else if (verb == "ball" && args >= 2 && args <= 4) {
        PaintedBall ball;
        ball.radius = next.layout == 2 ? 16.0 : 13.5;
        if (!ParseDouble(words[1], &ball.centreX) || !ParseDouble(words[2], &ball.centreY) ||
            (args >= 3 && (!ParseDouble(words[3], &ball.radius) || ball.radius <= 0 || ball.radius > 200)) ||
            (args == 4 && !ParseColour(words[4], &ball.colour)))
            return Fail(error, "bad ball: " + std::string(command));
        next.balls.push_back(ball);
    } else if (verb == "move" && args == 3 && ParseInt(words[1], &a)) {
        if (a < 0 || static_cast<std::size_t>(a) >= next.balls.size()) return Fail(error, "no such ball");
        if (!ParseDouble(words[2], &next.balls[a].centreX) || !ParseDouble(words[3], &next.balls[a].centreY))
            return Fail(error, "bad move: " + std::string(command));
    } else if (verb == "clear" && args == 0) {
        next.balls.clear();
    } else if (verb == "pos" && args == 2 && ParseInt(words[1], &a) && ParseInt(words[2], &b)) {
        next.x = a;
        next.y = b;
    } else if (verb == "size" && args == 2 && ParseInt(words[1], &a) && ParseInt(words[2], &b) && a > 0 && b > 0) {
        next.width = a;
        next.height = b;
    } else if (verb == "scale" && args == 1 && ParseDouble(words[1], &next.scale) && next.scale >= 1.0 &&
               next.scale <= 5.0) {
    } else if (verb == "hide" && args == 0) {
        next.shown = false;
    } else if (verb == "show" && args == 0) {
        next.shown = true;
    } else if (verb == "minimise" && args == 0) {
        next.minimised = true;
    } else if (verb == "restore" && args == 0) {
        next.minimised = false;
    } else if (verb == "cover" && args == 4 && ParseInt(words[1], &a) && ParseInt(words[2], &b) &&
               ParseInt(words[3], &c) && ParseInt(words[4], &d) && a < c && b < d) {
        next.covered = true;
        next.cover = SimRect{a, b, c, d};
    } else if (verb == "uncover" && args == 0) {
        next.covered = false;
    } else if (verb == "close" && args == 0) {
        next.closed = true;
    } else {
        return Fail(error, "unknown command: " + std::string(command));
    }
    if (next.ScreenWidth() > kMaxScreenSide || next.ScreenHeight() > kMaxScreenSide)
        return Fail(error, "window larger than the screen can be: " + std::string(command));
    state = next;
    return true;
}

std::vector<std::string> SplitSimScript(std::string_view script)
{
    std::vector<std::string> lines;
    std::string current;
    for (char ch : script) {
        if (ch == ';' || ch == '\n' || ch == '\r') {
            lines.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    lines.push_back(current);
    return lines;
}
