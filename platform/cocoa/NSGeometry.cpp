/*
 * Combines, intersects, tests and rounds rectangles by their edges; empty ones add nothing to a
 * union, and empty results come back as NSZeroRect.
 */
#include <Vantorel/Cocoa/NSGeometry.h>

#include <algorithm>
#include <cmath>

NSRect NSUnionRect(const NSRect& a, const NSRect& b)
{
    if (NSIsEmptyRect(a))
        return NSIsEmptyRect(b) ? NSZeroRect : b;
    if (NSIsEmptyRect(b))
        return a;
    const double minX = std::min(NSMinX(a), NSMinX(b));
    const double minY = std::min(NSMinY(a), NSMinY(b));
    return NSMakeRect(minX, minY, std::max(NSMaxX(a), NSMaxX(b)) - minX, std::max(NSMaxY(a), NSMaxY(b)) - minY);
}

NSRect NSIntersectionRect(const NSRect& a, const NSRect& b)
{
    const double minX = std::max(NSMinX(a), NSMinX(b));
    const double minY = std::max(NSMinY(a), NSMinY(b));
    const double maxX = std::min(NSMaxX(a), NSMaxX(b));
    const double maxY = std::min(NSMaxY(a), NSMaxY(b));
    // Rectangles that only touch, such as x 0..10 and 10..20, don't intersect.
    if (maxX <= minX || maxY <= minY)
        return NSZeroRect;
    return NSMakeRect(minX, minY, maxX - minX, maxY - minY);
}

bool NSPointInRect(const NSPoint& p, const NSRect& r)
{
    // Lower edges are inside and upper ones outside, so x = 10 belongs to 10..20 and not to 0..10.
    return p.x >= NSMinX(r) && p.x < NSMaxX(r) && p.y >= NSMinY(r) && p.y < NSMaxY(r);
}

NSRect NSIntegralRect(const NSRect& r)
{
    if (NSIsEmptyRect(r))
        return NSZeroRect;
    // Edges are rounded, not the width: 1.5..3.5 becomes 1..4.
    const double minX = std::floor(NSMinX(r)), minY = std::floor(NSMinY(r));
    return NSMakeRect(minX, minY, std::ceil(NSMaxX(r)) - minX, std::ceil(NSMaxY(r)) - minY);
}
