// The command line of vantorel-play: `[--plugin BUNDLE] [--time SECONDS] [--type MIME]
// [--attr KEY=VALUE]... [--window-png FILE] [--snapshot FILE] [--show] [MOVIE]`, or the older form
// with the bundle as the only positional word.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct PlayOptions {
    std::string bundlePath; // empty: the project's probe bundle
    std::string moviePath;  // empty: only report what the bundle check and load found
    std::string MIMEType;   // empty: from the movie's file extension
    double seconds = 1.0;   // how long the run loop runs with the movie
    // The plug-in's attributes, in order; a key may repeat.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string windowPNGPath; // empty: no picture of the window is written
    std::string snapshotPath;  // empty: no snapshot of the plug-in view is written
    bool show = false;         // the window on the X display while the movie plays
    bool help = false;

    // nullopt with `error` set when the words make no sense.
    static std::optional<PlayOptions> parse(const std::vector<std::string>& words, std::string& error);
    static const char* usage();
};
