// The QuickDraw port a view lends its plug-in around each event: the window's port moved and
// clipped to the view, or an off-screen world over the bitmap being drawn into. Also the owner of
// the view's last off-screen world.
//
// Set-ups nest (an event sent from inside a plug-in call): a world lent by an outer set-up is
// never disposed of while it is lent; one replaced meanwhile goes when its set-up is restored.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/NPAPI.h>
#include <Vantorel/System/CoreGraphics.h>

#include "host/PluginPortState.h"

#include <memory>
#include <vector>

class PluginQuickDrawPort {
public:
    struct Lending {
        WindowRef windowRef = nullptr;
        // The window's backing store, flushed before the port is lent and marked dirty after.
        cairo_surface_t* backingStore = nullptr;
        // The view in flipped window coordinates, the pixel-map offset applied.
        NSRect viewInPort{};
        // The view's own bounds and orientation.
        NSRect bounds{};
        bool flipped = true;
        bool forUpdate = false;
        // For an update: the rectangles being drawn, in the view's coordinates, in order.
        std::vector<NSRect> rectsBeingDrawn;
    };

    PluginQuickDrawPort() = default;
    PluginQuickDrawPort(const PluginQuickDrawPort&) = delete;
    PluginQuickDrawPort& operator=(const PluginQuickDrawPort&) = delete;
    // Disposes of the last off-screen world.
    ~PluginQuickDrawPort();

    // The world format for a bitmap context's info and bits per pixel; 0 for none.
    static uint32_t pixelFormatForBitmap(CGBitmapInfo info, size_t bitsPerPixel);
    // Places the window's port over the content rectangle (window coordinates, y up) of a
    // window frame of that height.
    static void fixWindowPort(WindowRef windowRef, double frameHeight, const NSRect& content);

    // Lends the port: writes the port record and, off screen, the window record's x, y and clip.
    // No record when the window has no port.
    std::unique_ptr<PluginPortState> setUp(const Lending& lending, NPWindow& window, NP_Port& port);
    // Puts back what the record's set-up changed, on the port it changed.
    void restore(PluginPortState& state);

    GWorldPtr offscreenGWorld() const { return offscreenGWorld_; }

private:
    bool lendOffscreenWorld(const Lending& lending, NPWindow& window, NP_Port& port, PluginPortState& state);
    void adopt(GWorldPtr world);
    void giveBack(GWorldPtr world);
    bool isLent(GWorldPtr world) const;

    GWorldPtr offscreenGWorld_ = nullptr;
    // One entry per set-up not restored yet that lent a world.
    std::vector<GWorldPtr> lent_;
    // Replaced while lent: disposed of when the last set-up lending it is restored.
    std::vector<GWorldPtr> retired_;
};
