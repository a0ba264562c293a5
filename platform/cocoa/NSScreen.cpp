/*
 * Describes a single screen and converts between its coordinates, where y grows upward, and global
 * points, where v grows downward from the top edge.
 */
#include <Vantorel/Cocoa/NSScreen.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

int16_t truncatedTo16Bits(double value)
{
    if (std::isnan(value))
        return 0;
    // Converting a double outside the integer's range is undefined, hence the clamp. Only the low
    // 16 bits are then kept, so 40000.7 becomes 40000 and wraps to -25536.
    const double whole = std::trunc(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(whole))));
}

} // namespace

const std::shared_ptr<NSScreen>& NSScreen::mainScreen()
{
    // Never destroyed: views torn down at exit may still ask for it.
    static const auto* const screen = new std::shared_ptr<NSScreen>(new NSScreen);
    return *screen;
}

std::vector<std::shared_ptr<NSScreen>> NSScreen::screens()
{
    return {mainScreen()};
}

void NSScreen::setMainScreenSize(NSSize size)
{
    // Written as negations so that a size that is not a number is refused too.
    if (!(size.width > 0) || !(size.height > 0))
        return;
    mainScreen()->frame_.size = size;
}

// With the top edge at 600, x 100 and y 50 give v 550 and h 100. Fractions are lost, so converting
// back need not give the same point.
Point NSScreen::globalPoint(NSPoint screenPoint)
{
    const NSRect main = screens().front()->frame();
    return {truncatedTo16Bits(NSMaxY(main) - screenPoint.y), truncatedTo16Bits(screenPoint.x)};
}

NSPoint NSScreen::screenPoint(Point globalPoint)
{
    const NSRect main = screens().front()->frame();
    return {static_cast<double>(globalPoint.h), NSMaxY(main) - globalPoint.v};
}
