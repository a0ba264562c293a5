#include "PlayZoom.h"

#include <Vantorel/Cocoa/NSEvent.h>

#include <algorithm>
#include <cstdint>

namespace {

// The Mac key codes of the arrows.
constexpr unsigned short leftArrow = 123, rightArrow = 124, downArrow = 125, upArrow = 126;

// The zoom keys act on what they type without modifiers, so + and = are one key.
bool zoomKeyActs(QZFlashView& view, const std::string& typed, bool act)
{
    if (typed == "+" || typed == "=") {
        if (act)
            view.zoomIn();
    } else if (typed == "-") {
        if (act)
            view.zoomOut();
    } else if (typed == "0") {
        if (act)
            view.setFitSize();
    } else if (typed == "1") {
        if (act)
            view.setOriginalSize(true);
    } else {
        return false;
    }
    return true;
}

} // namespace

std::optional<NPSignedRect> PlayZoom::pannedRect(const NPSignedRect& rect, unsigned short keyCode)
{
    int64_t dx = 0, dy = 0;
    switch (keyCode) {
    case leftArrow: dx = -rect.width() / 10; break;
    case rightArrow: dx = rect.width() / 10; break;
    case upArrow: dy = -rect.height() / 10; break;
    case downArrow: dy = rect.height() / 10; break;
    default: return std::nullopt;
    }
    // The view clamps the rectangle to the movie's limit; this only keeps the sum in range.
    const auto moved = [](QZTwips edge, int64_t by) {
        return int32_t(std::clamp<int64_t>(edge.wide() + by, INT32_MIN, INT32_MAX));
    };
    return NPSignedRect::make(moved(rect.top, dy), moved(rect.left, dx), moved(rect.bottom, dy), moved(rect.right, dx));
}

bool PlayZoom::takeKey(QZFlashView& view, const NSEvent& event)
{
    if (event.type() != NSKeyDown && event.type() != NSKeyUp)
        return false;
    const bool act = event.type() == NSKeyDown;
    if (zoomKeyActs(view, event.charactersIgnoringModifiers(), act))
        return true;
    const std::optional<NPSignedRect> moved = pannedRect(view.currentRect(), event.keyCode());
    if (!moved)
        return false;
    if (act)
        view.setCurrentRect(*moved);
    return true;
}
