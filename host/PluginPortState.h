// What a port set-up changed, kept until its restore puts it back (the design's PortState). One
// record per set-up; set-ups nest like the plug-in calls they surround, and each restore works
// from its own record only: the port, window and context it holds are the ones its set-up
// changed, whatever the view's window or port record says by the time of the restore.
#pragma once

#include <Vantorel/NPAPI.h>
#include <Vantorel/System/QuickDraw.h>

#include <cairo.h>

struct PluginPortState {
    PluginPortState() = default;
    PluginPortState(const PluginPortState&) = delete;
    PluginPortState& operator=(const PluginPortState&) = delete;
    // Gives back what the record still holds (regions, the backing store reference).
    ~PluginPortState();

    NPDrawingModel model = NPDrawingModelQuickDraw;

    // QuickDraw: the graphics world current before the set-up, the window port's origin and
    // copies of its regions, the clip region given to the lent port.
    CGrafPtr oldPort = nullptr;
    GDHandle oldDevice = nullptr;
    Point oldOrigin{};
    RgnHandle oldClipRegion = nullptr;
    RgnHandle oldVisibleRegion = nullptr;
    RgnHandle clipRegion = nullptr;
    bool forUpdate = false;
    // The window port the set-up moved, its window, and the backing store its pixels are in
    // (referenced, so that it can be marked dirty even after the window went away).
    CGrafPtr windowPort = nullptr;
    WindowRef windowRef = nullptr;
    cairo_surface_t* backingStore = nullptr;
    // The off-screen world lent instead of the window port, or null.
    GWorldPtr world = nullptr;

    // CoreGraphics: the context whose state the set-up saved.
    CGContextRef context = nullptr;

    // OpenGL: the context that was current before the set-up.
    void* oldAGLContext = nullptr;
};
