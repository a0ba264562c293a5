// The screens of the display. There is one, the main screen, with its origin at (0, 0) and y up;
// its size is whatever the host (or a test) says, 1024 x 768 until then.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/System/Events.h>

#include <memory>
#include <vector>

class NSScreen : public NSObject {
public:
    // The main screen first.
    static std::vector<std::shared_ptr<NSScreen>> screens();
    static const std::shared_ptr<NSScreen>& mainScreen();
    // Resizes the main screen (sizes that are not positive numbers are ignored).
    static void setMainScreenSize(NSSize size);

    NSRect frame() const { return frame_; }

    // A screen point in the system's global coordinates (origin at the top left of the main
    // screen, y down): h = x, v = the main screen's top - y, each truncated toward zero to 16
    // bits (values beyond the 32-bit range count as its ends, a NaN as 0).
    static Point globalPoint(NSPoint screenPoint);
    // The other way: a global point as a screen point.
    static NSPoint screenPoint(Point globalPoint);

private:
    NSScreen() = default;

    NSRect frame_ = NSMakeRect(0, 0, 1024, 768);
};
