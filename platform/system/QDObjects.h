// The records behind QuickDraw's ports and regions, shared by the stand-in's source files.
#pragma once

#include <Vantorel/System/QuickDraw.h>

#include "LiveObjects.h"

#include <pixman.h>

struct OpaqueRgnHandle {
    pixman_region16_t region;
};

struct GrafPort {
    PixMap pixMap;
    PixMapPtr pixMapPointer = &pixMap; // the handle GetPortPixMap answers points here
    Rect portRect{};
    RgnHandle clipRgn = nullptr;
    RgnHandle visRgn = nullptr;
    RGBColor foreColor{0, 0, 0};
    RGBColor backColor{0xFFFF, 0xFFFF, 0xFFFF};
    Point penSize{1, 1};
    bool isWorld = false; // only worlds are disposed of by DisposeGWorld
};

namespace qd {

LiveObjects<OpaqueRgnHandle>& liveRegions();
LiveObjects<GrafPort>& livePorts();

// The port drawing goes to, null when there is none.
GrafPort*& currentPort();

bool isLive(const OpaqueRgnHandle* rgn);
bool isLive(const GrafPort* port);

// Bits per pixel of a drawable format, 0 for any other.
int bitsPerPixel(OSType pixelFormat);

// A port over the pixels with its rectangle and regions set; the caller registers it.
GrafPort* newPort(Ptr pixels, int32_t rowBytes, OSType pixelFormat, const Rect& pixMapBounds, const Rect& portRect);
// Stops the port being current, unregisters it and frees it.
void disposePort(GrafPort* port);

// The region of a rectangle, empty when it is empty or inverted.
void setRect(pixman_region16_t* region, const Rect& r);
void copyRegion(RgnHandle from, RgnHandle to);

} // namespace qd
