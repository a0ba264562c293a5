/*
 * Plays an FLV video in the given view and steers it from standard input. After loading, play
 * alternates between collecting ready input, running the complete lines as commands and giving the
 * run loop a short slice, so the video keeps moving while no key arrives. Unfinished text waits in
 * `pending` between rounds. A quit command ends playback at once, whereas the end of input lets
 * the video run on for the given time.
 */
#include "PlayFLV.h"

#include <Vantorel/Cocoa/NSRunLoop.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Run-loop slices between two looks at standard input.
constexpr double slice = 0.02;

const char* yesNo(bool flag)
{
    return flag ? "YES" : "NO";
}

// Reads what standard input has ready, without waiting; false at its end.
bool readReady(std::string& pending)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // The zero timeout makes poll answer at once. POLLHUP counts as ready too, so that a closed
    // pipe reaches read, whose 0 then reports the end.
    while (::poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP))) {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        pending.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

void runFor(double seconds)
{
    NSRunLoop::currentRunLoop().runForTimeInterval(seconds);
}

} // namespace

bool PlayFLV::runLines(std::string& pending)
{
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        // The line is removed before it runs, so `pending` keeps only what follows: "p\nf" runs
        // "p" and leaves "f" for a later round.
        pending.erase(0, end + 1);
        if (!command(line))
            return false;
    }
    return true;
}

std::string PlayFLV::timesText()
{
    char text[96];
    std::snprintf(text, sizeof text, "time %g of %g", view_.currentTime(), view_.totalTime());
    return text;
}

bool PlayFLV::command(const std::string& line)
{
    if (line.empty())
        return true;
    const char key = line[0];
    const std::string rest = line.substr(1);
    bool answer = false;
    switch (key) {
    case 'q':
        return false;
    case 'p': answer = view_.playFlv(); break;
    case 's': answer = view_.stopPlayFlv(); break;
    case 'r': answer = view_.rewindFlv(); break;
    case 'b': answer = view_.backFlv(); break;
    case 'f': answer = view_.forwardFlv(); break;
    // strtod skips the blank after the key, so "g 12.5" seeks to 12.5; without a number it yields
    // 0.
    case 'g': answer = view_.gotoTime(std::strtod(rest.c_str(), nullptr)); break;
    // The flag flips whatever the view answers. It starts true, so the first "l" asks for no
    // repeating.
    case 'l': answer = view_.setRepeatStyle(repeating_ = !repeating_); break;
    case 't': std::printf("%s\n", timesText().c_str()); return true;
    default: std::printf("keys: p play, s stop, r rewind, b back, f forward, g SECONDS seek, l loop, t times, q quit\n");
        return true;
    }
    std::printf("%s -> %s, %s\n", line.c_str(), yesNo(answer), timesText().c_str());
    std::fflush(stdout);
    return true;
}

int PlayFLV::play(const std::string& path, double seconds)
{
    const bool loaded = view_.loadFlvAtPath(path);
    std::printf("player movie loaded: %s\n", loaded ? "yes" : "no");
    if (!loaded)
        return 1;
    float width = 0, height = 0;
    view_.getFlvWidthHeight(width, height);
    std::printf("video: %gx%g, %g seconds\n", static_cast<double>(width), static_cast<double>(height), view_.totalTime());
    std::fflush(stdout);
    std::string pending;
    bool open = true;
    while (open) {
        open = readReady(pending);
        if (!runLines(pending))
            return 0;
        runFor(slice);
    }
    // The added newline completes a last line that came without one; if nothing was left, it makes
    // an empty line, which command ignores.
    if (!runLines(pending.append("\n")))
        return 0;
    runFor(seconds);
    std::printf("%s\n", timesText().c_str());
    return 0;
}
