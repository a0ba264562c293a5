// The command line of vantorel-play: `[--plugin BUNDLE] [--time SECONDS] [--type MIME]
// [--attr KEY=VALUE]... [--window-png FILE] [--snapshot FILE] [--show] [--drag] [--preview] [--eval SCRIPT]
// [MOVIE | --flv VIDEO] [--call NAME ARGS...]`, or the older form with the bundle as the only
// positional word (--attribute is --attr). A lone word ending in .swf is a movie for the project's
// fake Flash plug-in. --call takes every word after it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct PlayOptions {
    std::string bundlePath; // empty: the project's probe bundle
    std::string moviePath;  // empty: only report what the bundle check and load found
    std::string MIMEType;   // empty: from the movie's file extension
    std::string flvPath;    // an FLV video played through the framework's player movie
    double seconds = 1.0;   // how long the run loop runs with the movie
    std::string windowPNGPath; // empty: no picture of the window is written
    std::string snapshotPath;  // empty: no snapshot of the plug-in view is written
    bool show = false;         // the window on the X display while the movie plays
    bool drag = false;         // a Flash movie pans by dragging
    bool preview = false;      // a Flash view's zoom preview beside it
    bool help = false;
    std::optional<std::string> script;     // evaluated in the view's window after the run
    std::optional<std::string> callName;   // the plug-in's scriptable method called after the run
    std::vector<std::string> callArguments;
    // The host's attributes for the plug-in, in order; a key may repeat (a Flash view merges them
    // into its own).
    std::vector<std::pair<std::string, std::string>> attributes;

    // nullopt with `error` set when the words make no sense.
    static std::optional<PlayOptions> parse(const std::vector<std::string>& words, std::string& error);
    static const char* usage();
};
