/*
 * Parses a text script into commands sorted by time and plays them as virtual fingers. Each update
 * first begins the commands that are due, then advances the holds and drags in progress. A hold
 * ends by lifting its finger, while a finished drag passes to the resting list until a release
 * command names its control. Typed text, keys and screenshots touch no finger: they collect in the
 * requests until the caller takes them.
 */
#include "controls/TouchScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "controls/VirtualTouches.h"
#include "platform/log.h"

namespace iw {

namespace {

/// Commands that are due within this margin of the frame's time run in that frame.
constexpr double kTimeEpsilon = 1e-6;

// The whole token must be a finite number, so "1.5s", "inf" and "nan" are refused. `out` may be
// overwritten even on failure.
bool readNumber(std::istringstream& in, double& out) {
    std::string token;
    if (!(in >> token)) return false;
    char* end = nullptr;
    out = std::strtod(token.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

bool readOffset(std::istringstream& in, Vector2& out) {
    double x = 0, y = 0;
    if (!readNumber(in, x) || !readNumber(in, y)) return false;
    out = Vector2(static_cast<float>(x), static_cast<float>(y));
    return true;
}

bool readWord(std::istringstream& in, const char* word) {
    std::string token;
    return (in >> token) && token == word;
}

bool atEnd(std::istringstream& in) {
    std::string rest;
    return !(in >> rest);
}

/// One command line (comment already removed); false with the reason.
bool parseLine(const std::string& text, TouchScript::Command& c, std::string& reason) {
    std::istringstream in(text);
    if (!readNumber(in, c.time) || c.time < 0) {
        reason = "expected a time in seconds (0 or more) first";
        return false;
    }
    // A line holding only a time leaves `kind` empty; the missing control name then fails further
    // down, where the reason is chosen by that emptiness.
    std::string kind;
    in >> kind;
    using Kind = TouchScript::Command::Kind;
    if (kind == "type" || kind == "key" || kind == "screenshot") {
        std::string rest;
        std::getline(in, rest);
        // Leading blanks are dropped for all three commands. Trailing ones stay for type, where
        // they are part of the text, but are cut from key and file names. Blanks inside stay, so a
        // file name may contain spaces.
        const std::size_t first = rest.find_first_not_of(" \t");
        rest = first == std::string::npos ? "" : rest.substr(first);
        if (kind != "type")
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
        if (rest.empty()) {
            reason = "expected text after " + kind;
            return false;
        }
        c.kind = kind == "type" ? Kind::Type : kind == "key" ? Kind::Key : Kind::Screenshot;
        c.control = rest;
        return true;
    }
    if (!(in >> c.control)) {
        reason =
            kind.empty() ? "expected press, hold, drag or release after the time" : "expected a control name";
        return false;
    }
    if (kind == "press" || kind == "release") {
        c.kind = kind == "press" ? Kind::Press : Kind::Release;
    } else if (kind == "hold") {
        c.kind = Kind::Hold;
        if (!readOffset(in, c.from) || !readWord(in, "for") || !readNumber(in, c.duration) ||
            c.duration < 0) {
            reason = "expected: T hold NAME DX DY for SECONDS";
            return false;
        }
        c.to = c.from;
    } else if (kind == "drag") {
        c.kind = Kind::Drag;
        if (!readOffset(in, c.from) || !readOffset(in, c.to) || !readWord(in, "over") ||
            !readNumber(in, c.duration) || c.duration < 0) {
            reason = "expected: T drag NAME DX1 DY1 DX2 DY2 over SECONDS";
            return false;
        }
    } else {
        reason = "unknown command '" + kind + "' (press, hold, drag, release, type, key, screenshot)";
        return false;
    }
    // Type, key and screenshot returned earlier because they take the rest of the line; every
    // other command must end here, so "1 press Fire now" is refused.
    if (!atEnd(in)) {
        reason = "unexpected text after the command";
        return false;
    }
    return true;
}

} // namespace

namespace {
/// A line as quoted in an error: its start only.
std::string shortened(const std::string& line) {
    constexpr std::size_t kMaxQuoted = 80;
    return line.size() > kMaxQuoted ? line.substr(0, kMaxQuoted) + "..." : line;
}
} // namespace

bool TouchScript::parse(const std::string& text, std::string& error) {
    std::vector<Command> commands;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The cut at '#' comes before parsing and applies to typed text too: "2 type a#b" types
        // only "a".
        std::string body = line.substr(0, line.find('#'));
        if (body.find_first_not_of(" \t\r") == std::string::npos) continue;
        Command c;
        c.line = number;
        std::string reason;
        if (!parseLine(body, c, reason)) {
            error = "line " + std::to_string(number) + ": " + reason + ": " + shortened(line);
            return false;
        }
        commands.push_back(std::move(c));
    }
    // Must stay stable: commands with equal times keep their file order, so a press written before
    // a release at the same second still runs first.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const Command& a, const Command& b) { return a.time < b.time; });
    // Reached only when every line parsed, so a failed parse leaves the current commands and
    // progress untouched. Success restarts from the first command and forgets tracked fingers
    // without lifting them.
    _commands = std::move(commands);
    _next = 0;
    _running.clear();
    _resting.clear();
    return true;
}

bool TouchScript::load(const std::string& path, std::string& error) {
    std::error_code fileError;
    // Checked before opening, since a device could deliver data without end and its size would
    // mean nothing.
    if (!std::filesystem::is_regular_file(path, fileError)) {
        error = path + ": not a script file";
        return false;
    }
    const auto size = std::filesystem::file_size(path, fileError);
    if (fileError || size > maxScriptBytes) {
        error = path + ": a script is at most " + std::to_string(maxScriptBytes) + " bytes";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    // Read at most the limit, whatever the file grew to since it was measured.
    std::string text(maxScriptBytes + 1, '\0');
    // The buffer is one byte longer than the limit. A file that grew past the limit fills that
    // extra byte and is refused below instead of being silently cut.
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxScriptBytes) {
        error = path + ": a script is at most " + std::to_string(maxScriptBytes) + " bytes";
        return false;
    }
    if (!parse(text, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

void TouchScript::update(double now, VirtualTouches& touches) {
    // A long frame may make several commands due; all of them begin here, in order, before any
    // finger is advanced.
    while (_next < _commands.size() && _commands[_next].time <= now + kTimeEpsilon)
        begin(_commands[_next++], touches);

    for (auto it = _running.begin(); it != _running.end();) {
        const Command& c = it->command;
        // Measured from the scripted time, not from the frame that began the command, so a late
        // start does not push back the end.
        double elapsed = now - c.time;
        bool over = elapsed + kTimeEpsilon >= c.duration;
        if (c.kind == Command::Kind::Drag) {
            // A drag at 2 over 4 seconds has share 0.25 when `now` is 3. A duration of 0 is over
            // at once, so the division is never reached with it.
            float share = over ? 1.0f : static_cast<float>(elapsed / c.duration);
            touches.moveTo(it->finger, c.from + (c.to - c.from) * share);
            // The finger stays down at the end point; moving it to this list keeps it findable for
            // releaseControl.
            if (over) _resting.push_back(*it);
        } else if (over) {
            touches.release(it->finger);
        }
        // An entry also goes when its finger is no longer down for another reason. Erasing yields
        // the next iterator, so none is skipped.
        it = over || !touches.isDown(it->finger) ? _running.erase(it) : it + 1;
    }
}

void TouchScript::begin(const Command& c, VirtualTouches& touches) {
    switch (c.kind) {
    case Command::Kind::Type:
        _requests.typed += c.control;
        return;
    case Command::Kind::Key:
        _requests.keys.push_back(c.control);
        return;
    case Command::Kind::Screenshot:
        _requests.screenshots.push_back(c.control);
        return;
    default:
        break;
    }
    if (c.kind == Command::Kind::Release) {
        releaseControl(c.control, touches);
        return;
    }
    int finger = touches.press(c.control, c.from);
    // A missing control costs only this command; the script goes on with the next.
    if (finger < 0) {
        Debug::log("script line " + std::to_string(c.line) + ": no control named " + c.control);
        return;
    }
    // A press lifts its finger at once and is never tracked. A hold or drag joins the list that
    // update walks right after this, so it is already advanced in the frame it begins.
    if (c.kind == Command::Kind::Press)
        touches.release(finger);
    else
        _running.push_back({c, finger});
}

void TouchScript::releaseControl(const std::string& control, VirtualTouches& touches) {
    auto lift = [&](std::vector<Running>& list) {
        // The predicate lifts the finger as it matches, so every tracked finger on the control
        // goes, whether still moving or resting.
        std::erase_if(list, [&](const Running& r) {
            if (r.command.control != control) return false;
            touches.release(r.finger);
            return true;
        });
    };
    lift(_running);
    lift(_resting);
}

bool TouchScript::finished() const {
    // A drag without a later release keeps its finger resting, so such a script does not finish by
    // itself.
    return _next >= _commands.size() && _running.empty() && _resting.empty();
}

} // namespace iw

namespace iw {
// The exchange leaves empty requests behind, so each one is handed out once.
TouchScript::Requests TouchScript::takeRequests() { return std::exchange(_requests, Requests{}); }
} // namespace iw
