// The part of the window record (NPWindow) that follows from the view's geometry: origin, size
// and clip rectangle in flipped window coordinates (x from the window's left edge, y down from
// its top edge). A pure function, so that its rules hold without a plug-in or a window.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/NPAPI.h>

namespace PluginWindowRecord {

struct Geometry {
    // The view's bounds in window coordinates (y up from the window's bottom edge).
    NSRect boundsInWindow;
    // The window's frame size; zero without a window.
    NSSize windowSize;
    // The view can be seen at all: it has a window that is not miniaturized, the application
    // is not hidden, and the view stands in the window's content view.
    bool canBeShown = false;
};

// `previous` with x, y, width, height and clipRect recomputed. Coordinates beyond 32 bits are
// clamped (NaN counts as 0), negative sizes become 0, and the clip edges keep their low 16 bits.
// A view that cannot be seen (see Geometry, or one that is empty or far off to the left) gets
// an empty clip rectangle, and a size of 100 in place of 0 so that plug-ins do not divide by it.
NPWindow compute(const Geometry& geometry, const NPWindow& previous);

} // namespace PluginWindowRecord
