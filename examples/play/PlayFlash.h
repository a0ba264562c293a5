// The Flash part of vantorel-play: a Flash view for a SWF movie, with a delegate that prints the
// movie's FSCommands and its calls of functions the page lacks, and a report of the movie's header.
#pragma once

#include <Vantorel/QZFlashView.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class PlayFlash {
public:
    // A Flash view on the package with the host's attributes, the delegate set; null when the
    // view cannot be made.
    std::shared_ptr<QZFlashView> makeView(const NSRect& frame, const std::shared_ptr<QZNetscapePlugin>& package,
        const std::vector<std::pair<std::string, std::string>>& attributes);
    // Version, frame, rate and colour read from the loaded movie.
    static std::string headerText(const QZFlashView& view);

    QZFlashViewDelegate delegate;
};
