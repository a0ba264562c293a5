// The FLV part of vantorel-play: an FLV video played in a Flash view through the framework's
// player movie, steered by keys read from standard input, one command a line:
//   p play   s stop   r rewind   b back   f forward   g SECONDS seek   l loop on/off   t times   q quit
// Every command prints its answer and the times. Without more input the video plays on for the
// run time given, then the times are printed once more.
#pragma once

#include <Vantorel/QZFlashView.h>

#include <string>

class PlayFLV {
public:
    explicit PlayFLV(QZFlashView& view) : view_(view) { }
    // 0 when the player movie loaded, else 1.
    int play(const std::string& path, double seconds);
    // One command line; NO for "q". Prints what it did.
    bool command(const std::string& line);
    std::string timesText();

private:
    // The lines of `pending` that are complete; NO once "q" came.
    bool runLines(std::string& pending);

    QZFlashView& view_;
    // Loading switches repeating on.
    bool repeating_ = true;
};
