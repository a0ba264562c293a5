#include "host/PluginWindowRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Geometry is computed in doubles; NaN and values beyond the record's range must not reach an
// integer conversion.
int32_t toInt32(double value)
{
    if (!(value == value))
        return 0;
    value = std::trunc(value);
    value = std::clamp(value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(value);
}

uint16_t low16(double value)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(toInt32(value)));
}

// Plug-ins take a record this far off to the left for one that is hidden.
constexpr int32_t farLeft = -100000;

} // namespace

NPWindow PluginWindowRecord::compute(const Geometry& geometry, const NPWindow& previous)
{
    NPWindow record = previous;
    const NSRect& inWindow = geometry.boundsInWindow;
    const double windowHeight = geometry.windowSize.height;
    const double windowWidth = geometry.windowSize.width;
    const double top = windowHeight - NSMaxY(inWindow);
    record.x = toInt32(inWindow.origin.x);
    record.y = toInt32(top);
    record.width = static_cast<uint32_t>(std::max(0, toInt32(inWindow.size.width)));
    record.height = static_cast<uint32_t>(std::max(0, toInt32(inWindow.size.height)));
    const bool visible = record.width != 0 && record.height != 0 && record.x >= farLeft && geometry.canBeShown;
    if (!visible) {
        if (record.width == 0)
            record.width = 100;
        if (record.height == 0)
            record.height = 100;
        record.clipRect.bottom = record.clipRect.top;
        record.clipRect.left = record.clipRect.right;
        return record;
    }
    const NSRect flipped = NSMakeRect(inWindow.origin.x, top, inWindow.size.width, inWindow.size.height);
    const NSRect shown = NSIntersectionRect(flipped, NSMakeRect(0, 0, windowWidth, windowHeight));
    record.clipRect.top = low16(NSMinY(shown));
    record.clipRect.left = low16(NSMinX(shown));
    record.clipRect.bottom = low16(NSMaxY(shown));
    record.clipRect.right = low16(NSMaxX(shown));
    return record;
}
