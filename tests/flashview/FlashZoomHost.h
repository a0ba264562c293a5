// A started Flash view of 550 x 400 pixels showing a 550 x 400 movie (frame 0, 0 to 11000, 8000
// twips), inside a superview in its window, with a delegate that records the rectangles shown and
// the drags, and readers of what the fake Flash got.
#pragma once

#include "FlashViewHost.h"
#include "SWFFixture.h"

#include <Vantorel/Cocoa/NSEvent.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::string rectText(const NPSignedRect& r)
{
    return std::to_string(r.top.count()) + " " + std::to_string(r.left.count()) + " " + std::to_string(r.bottom.count())
        + " " + std::to_string(r.right.count());
}

// "SetZoomRect" as the plug-in gets it: left, top, right, bottom.
inline std::string zoomCall(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return "SetZoomRect(int:" + std::to_string(left) + ", int:" + std::to_string(top) + ", int:" + std::to_string(right)
        + ", int:" + std::to_string(bottom) + ")";
}

struct FlashZoomHost : FlashViewHost<> {
    explicit FlashZoomHost(bool start = true)
    {
        window->setFrame(NSMakeRect(0, 0, 800, 600));
        container = NSView::viewWithFrame(NSMakeRect(0, 0, 800, 600));
        window->setContentView(container);
        view->setFrame(NSMakeRect(0, 0, 550, 400));
        container->addSubview(view);
        delegate.flashViewDidDisplayRect = [this](QZFlashView&, const NPSignedRect& rect) {
            shown.push_back(rectText(rect));
        };
        delegate.flashViewWasDraggedFromTo = [this](QZFlashView&, const NSPoint& from, const NSPoint& to) {
            drags.push_back({from, to});
        };
        view->setDelegate(&delegate);
        if (start) {
            EXPECT_TRUE(load(swffixture::plainMovie(swffixture::standardFrame())));
        }
        log.clear();
    }

    // The plug-in's scripting calls and its mouse records, in order.
    std::vector<std::string> sent() const
    {
        std::vector<std::string> out;
        for (const std::string& line : log.lines("")) {
            if (line.rfind("NPO_Invoke ", 0) == 0) {
                const std::string call = line.substr(11);
                out.push_back(call.substr(0, call.find(" -> ")));
            } else if (line == "NPP_HandleEvent what=1" || line == "NPP_HandleEvent what=2"
                || line == "NPP_HandleEvent what=6") {
                out.push_back(line == "NPP_HandleEvent what=1" ? "press" : line == "NPP_HandleEvent what=2" ? "release" : "update");
            }
        }
        return out;
    }

    // A mouse event at a point of the view (converted to the window).
    std::shared_ptr<NSEvent> mouse(NSEventType type, NSPoint inView, NSPoint delta = {}) const
    {
        return NSEvent::mouseEventWithDelta(type, view->convertPointToView(inView, nullptr), 0, 0, window.get(),
            delta.x, delta.y);
    }

    struct Drag {
        NSPoint from, to;
    };
    std::shared_ptr<NSView> container;
    QZFlashViewDelegate delegate;
    std::vector<std::string> shown;
    std::vector<Drag> drags;
};
