// The command line of vantorel-play. Options come first; the positional words that follow are
// the bundle now, and the movie as the player grows.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct PlayOptions {
    std::string bundlePath; // empty: the project's probe bundle
    bool help = false;

    // nullopt with `error` set when the words make no sense.
    static std::optional<PlayOptions> parse(const std::vector<std::string>& words, std::string& error);
    static const char* usage();
};
