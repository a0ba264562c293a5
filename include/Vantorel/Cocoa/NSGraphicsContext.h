// A drawing destination: a CoreGraphics context (a cairo context here) with the flipped flag it
// was made with, and the current context that view drawing goes to.
//
// Contexts over a window's backing store draw to the screen; every other context (bitmap
// contexts in particular) does not.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/System/CoreGraphics.h>

#include <cairo.h>

#include <memory>

class NSGraphicsContext : public NSObject {
public:
    // Null for a null port. The context holds a reference to the port.
    static std::shared_ptr<NSGraphicsContext> graphicsContextWithGraphicsPortFlipped(CGContextRef port, bool flipped);
    // A context drawing into a window's backing store (an image surface), its user space y-up
    // from the bottom row; it draws to the screen.
    static std::shared_ptr<NSGraphicsContext> graphicsContextWithWindowSurface(cairo_surface_t* surface);
    ~NSGraphicsContext() override;

    static std::shared_ptr<NSGraphicsContext> currentContext();
    static void setCurrentContext(const std::shared_ptr<NSGraphicsContext>& context);
    // Pushes the current context (and its graphics state); the restore makes it current again.
    static void saveGraphicsState();
    // A restore with no save to match does nothing.
    static void restoreGraphicsState();
    // NO when there is no current context.
    static bool currentContextDrawingToScreen();

    CGContextRef graphicsPort() const { return port_; }
    bool isFlipped() const { return flipped_; }
    bool isDrawingToScreen() const;

private:
    NSGraphicsContext(CGContextRef port, bool flipped);

    CGContextRef port_;
    bool flipped_;
};
