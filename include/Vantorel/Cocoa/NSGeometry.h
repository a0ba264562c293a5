// Points, sizes and rectangles in view coordinates (doubles, y up unless a view is flipped).
#pragma once

struct NSPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const NSPoint&, const NSPoint&) = default;
};

struct NSSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const NSSize&, const NSSize&) = default;
};

struct NSRect {
    NSPoint origin;
    NSSize size;
    friend bool operator==(const NSRect&, const NSRect&) = default;
};

inline constexpr NSRect NSZeroRect{};

inline constexpr NSPoint NSMakePoint(double x, double y) { return {x, y}; }
inline constexpr NSSize NSMakeSize(double width, double height) { return {width, height}; }
inline constexpr NSRect NSMakeRect(double x, double y, double width, double height) { return {{x, y}, {width, height}}; }

inline constexpr double NSMinX(const NSRect& r) { return r.origin.x; }
inline constexpr double NSMinY(const NSRect& r) { return r.origin.y; }
inline constexpr double NSMaxX(const NSRect& r) { return r.origin.x + r.size.width; }
inline constexpr double NSMaxY(const NSRect& r) { return r.origin.y + r.size.height; }
inline constexpr double NSWidth(const NSRect& r) { return r.size.width; }
inline constexpr double NSHeight(const NSRect& r) { return r.size.height; }

inline constexpr bool NSIsEmptyRect(const NSRect& r) { return !(r.size.width > 0 && r.size.height > 0); }

// The smallest rectangle holding both; an empty rectangle adds nothing.
NSRect NSUnionRect(const NSRect& a, const NSRect& b);
// The overlap of both, NSZeroRect when they do not overlap.
NSRect NSIntersectionRect(const NSRect& a, const NSRect& b);
bool NSPointInRect(const NSPoint& p, const NSRect& r);
// The smallest rectangle of whole numbers holding r (origin rounded down, far edges up);
// NSZeroRect for an empty rectangle.
NSRect NSIntegralRect(const NSRect& r);
