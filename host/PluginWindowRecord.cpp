/*
 * Computes a plug-in's window record from the view's geometry. compute flips the rectangles
 * through place, converts origin and size, and only then decides from the converted values whether
 * the clip is real or empty.
 */
#include "host/PluginWindowRecord.h"

#include "host/PluginCoordinates.h"

using PluginCoordinates::low16;
using PluginCoordinates::toInt32;
using PluginCoordinates::toUInt32;

namespace {

// Plug-ins take a record this far off to the left for one that is hidden.
constexpr int32_t farLeft = -100000;

// In a frame 622 high, a rectangle at y 100 and 50 high has its top edge at 150, so its flipped y
// is 472 before the offset.
NSRect flipped(const NSRect& r, double frameHeight, const NSPoint& offset)
{
    return NSMakeRect(r.origin.x + offset.x, frameHeight - NSMaxY(r) + offset.y, r.size.width, r.size.height);
}

bool canBeSeen(const NPWindow& record, const PluginWindowRecord::Geometry& g)
{
    return record.width != 0 && record.height != 0 && record.x >= farLeft && g.hasWindow && !g.miniaturized
        && !g.applicationHidden && g.inContentView && !g.hiddenOrHasHiddenAncestor;
}

} // namespace

PluginWindowRecord::Placement PluginWindowRecord::place(const Geometry& geometry)
{
    return {flipped(geometry.boundsInWindow, geometry.frameHeight, geometry.pixelMapOffset),
        flipped(geometry.visibleInWindow, geometry.frameHeight, geometry.pixelMapOffset)};
}

NPWindow PluginWindowRecord::compute(const Geometry& geometry, const NPWindow& previous)
{
    NPWindow record = previous;
    const Placement placement = place(geometry);
    const NSRect& b = placement.view;
    record.x = toInt32(b.origin.x);
    record.y = toInt32(b.origin.y);
    record.width = toUInt32(b.size.width);
    record.height = toUInt32(b.size.height);
    if (!canBeSeen(record, geometry)) {
        // Replaced only after the visibility test, which needs to see the 0.
        if (record.width == 0)
            record.width = 100;
        if (record.height == 0)
            record.height = 100;
        // Top and right are still the previous record's: top 10, left 20, bottom 200, right 300
        // becomes 10, 300, 10, 300.
        record.clipRect.bottom = record.clipRect.top;
        record.clipRect.left = record.clipRect.right;
        return record;
    }
    const NSRect& v = placement.visible;
    record.clipRect = NPRect{low16(v.origin.y), low16(v.origin.x), low16(v.origin.y + v.size.height),
        low16(v.origin.x + v.size.width)};
    return record;
}
