// The part of the window record (NPWindow) that follows from the view's geometry: origin, size
// and clip rectangle in flipped window coordinates (x from the left edge of the window's frame,
// y down from its top edge, title bar included), shifted by the window port's pixel-map offset
// for QuickDraw. A pure function, so that its rules hold without a plug-in or a window.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/NPAPI.h>

namespace PluginWindowRecord {

struct Geometry {
    // The view's bounds and its visible rectangle in window coordinates (y up from the bottom).
    NSRect boundsInWindow{};
    NSRect visibleInWindow{};
    // The height of the window's whole frame; 0 without a window.
    double frameHeight = 0;
    // QuickDraw only: the window port's pixel map bounds less its port bounds (top-left).
    NSPoint pixelMapOffset{};
    // What decides whether the plug-in can be seen, besides its size and place.
    bool hasWindow = false;
    bool miniaturized = false;
    bool applicationHidden = false;
    bool inContentView = false; // the superview chain reaches the window's content view
    bool hiddenOrHasHiddenAncestor = false;
};

// The view and its visible rectangle in flipped window coordinates, the offset applied.
struct Placement {
    NSRect view;
    NSRect visible;
};
Placement place(const Geometry& geometry);

// `previous` with x, y, width, height and clipRect recomputed. x and y are truncated toward zero
// (clamped to 32 bits, NaN 0); width and height likewise to unsigned 32 bits (negative 0, 2^32 or
// more 4294967295); the clip edges keep their low 16 bits. A view that cannot be seen (tested in
// this order: no width, no height, x below -100000, no window, a miniaturized window, a hidden
// application, outside the content view, hidden itself or by an ancestor) gets an empty clip
// rectangle (bottom set to top, left to right) and 100 in place of a size of 0.
NPWindow compute(const Geometry& geometry, const NPWindow& previous);

} // namespace PluginWindowRecord
