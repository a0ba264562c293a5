// The Flash view's zoom, pan and drag geometry as pure functions over twips rectangles. The view
// keeps the rectangles and sends the results to the plug-in; nothing here calls anyone.
//
// Arithmetic: halving and the 700/1000 and 1400/1000 steps are signed integer operations that
// multiply first and truncate toward zero; floating-point steps are single precision unless noted;
// conversions to integers truncate toward zero. Everything is computed in 64 bits (areas in long
// double) and saturated to 32 bits when stored, so a crafted frame near +-2^30 twips or an extreme
// percentage gives the limit instead of undefined behaviour.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/NPSignedRect.h>

#include <cstdint>
#include <optional>

class QZFlashGeometry {
public:
    // How far panning and zooming out may go past the frame on every side (720 pixels).
    static constexpr int32_t kMaxRectMargin = 14400;
    // zoomIn leaves a rectangle whose half sizes multiply to this or less as it is.
    static constexpr int64_t kZoomInThreshold = 10000;

    struct Rects {
        NPSignedRect original;
        NPSignedRect max;
        NPSignedRect current;
    };

    // setOriginalRect(left, top, right, bottom): the frame, its limit and the shown part (= frame).
    static Rects rectsForFrame(int32_t left, int32_t top, int32_t right, int32_t bottom);
    static NPSignedRect maxRectFor(const NPSignedRect& original);

    // One movie pixel per view pixel around the frame's centre; not limited.
    static NPSignedRect oneToOneRect(const NPSignedRect& original, const NSSize& viewSize);
    // One step in around the centre; a rectangle at or below the threshold stays as it is.
    static NPSignedRect zoomedIn(const NPSignedRect& current);
    // One step out around the centre, each edge then limited by max on its own.
    static NPSignedRect zoomedOut(const NPSignedRect& current, const NPSignedRect& max);

    // A linear percentage around the current centre, relative to the view's size (viewSize set)
    // or to the frame's (nullopt); edges limited by max. Nothing for a percentage of 0 or less.
    static std::optional<NPSignedRect> zoomedToPercent(int32_t percent, const NPSignedRect& current,
        const NPSignedRect& original, const NPSignedRect& max, const std::optional<NSSize>& viewSize);
    // The zoom as a ratio of areas in percent, relative to the view (viewSize set) or the frame;
    // 100 when either area is 0; saturated to 32 bits.
    static int32_t zoomPercent(const NPSignedRect& current, const NPSignedRect& original,
        const std::optional<NSSize>& viewSize);

    // The part of the frame given in fractions of it (x, y from the top-left, width, height).
    static NPSignedRect rectForFractions(const NPSignedRect& original, const NSRect& fractions);

    // The shown part after a drag from one view point to another in a plug-in window of the given
    // pixel size: the movie follows the mouse, then is moved (never resized) back inside max.
    // Nothing when the window has no area (no pan).
    static std::optional<NPSignedRect> pannedByDrag(const NPSignedRect& current, const NPSignedRect& max,
        const NSPoint& from, const NSPoint& to, uint32_t windowWidth, uint32_t windowHeight);

    // Each edge limited on its own: the rectangle may lose its centre and proportions.
    static NPSignedRect clampedEdges(const NPSignedRect& rect, const NPSignedRect& max);
    // Moved without resizing, left, top, right, bottom in turn; for a rectangle larger than max
    // the later step wins.
    static NPSignedRect movedInside(const NPSignedRect& rect, const NPSignedRect& max);
};
