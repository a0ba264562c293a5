// Panning the Flash view with the mouse, on a started 550 x 400 view of a 550 x 400 movie: the pan
// and its limit; presses whose routing is fixed at the press while canDrag changes under them;
// the plug-in's press ended once when native drags are off; the delegate's drags in every state;
// right presses; the open-hand cursor.
#include "FlashZoomHost.h"

#include <Vantorel/Cocoa/NSCursor.h>
#include <Vantorel/Cocoa/NSScreen.h>
#include <Vantorel/System/SystemControls.h>

#include <gmock/gmock.h>

#include <functional>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

struct PressCase {
    const char* what;
    bool canDragAtPress;
    bool allowNativeDrag;
    // Runs between the press and the first drag.
    std::function<void(QZFlashView&)> meanwhile;
    std::vector<std::string> sent;
};

const std::string panned = zoomCall(-200, 0, 10800, 8000);
const std::string pannedTwice = zoomCall(-400, 0, 10600, 8000);

const PressCase pressCases[] = {
    {"a pan", true, true, nullptr, {panned, pannedTwice}},
    {"a pan with native drags off", true, false, nullptr, {panned, pannedTwice}},
    {"a native drag", false, true, nullptr, {"press", "release"}},
    // Each drag step used to end the press again, and the real release came on top.
    {"native drags off: the press ends once", false, false, nullptr, {"press", "release"}},
    // Routed by the flag at the release, the plug-in's button stayed down.
    {"canDrag turned on during a plug-in press", false, true, [](QZFlashView& v) { v.setCanDrag(true); },
        {"press", "release"}},
    // Routed by the flag at the release, the plug-in got a release without a press.
    {"canDrag turned off during a pan", true, true, [](QZFlashView& v) { v.setCanDrag(false); },
        {panned, pannedTwice}},
    {"canDrag turned off during a pan, native drags off", true, false,
        [](QZFlashView& v) { v.setCanDrag(false); }, {panned, pannedTwice}},
};

TEST(FlashDrag, APressIsRoutedAsItBeganToItsRelease)
{
    for (const PressCase& row : pressCases) {
        SCOPED_TRACE(row.what);
        FlashZoomHost host;
        host.view->setCanDrag(row.canDragAtPress);
        host.view->setAllowNativeDrag(row.allowNativeDrag);
        host.view->mouseDown(host.mouse(NSLeftMouseDown, NSMakePoint(100, 100)));
        if (row.meanwhile)
            row.meanwhile(*host.view);
        host.view->mouseDragged(host.mouse(NSLeftMouseDragged, NSMakePoint(110, 100), NSMakePoint(10, 0)));
        host.view->mouseDragged(host.mouse(NSLeftMouseDragged, NSMakePoint(120, 100), NSMakePoint(10, 0)));
        host.view->mouseUp(host.mouse(NSLeftMouseUp, NSMakePoint(120, 100)));
        EXPECT_THAT(host.sent(), ElementsAreArray(row.sent));
    }
}

TEST(FlashDrag, APanStopsAtTheLimitWithItsSizeKept)
{
    FlashZoomHost host;
    host.view->setCanDrag(true);
    host.view->mouseDown(host.mouse(NSLeftMouseDown, NSMakePoint(0, 0)));
    // 2000 pixels right is 40000 twips: the left edge stops at -14400.
    host.view->mouseDragged(host.mouse(NSLeftMouseDragged, NSMakePoint(2000, 0), NSMakePoint(2000, 0)));
    EXPECT_EQ(rectText(host.view->currentRect()), "0 -14400 8000 -3400");
    // The movie follows the mouse down as well: top and bottom decrease.
    host.view->mouseDragged(host.mouse(NSLeftMouseDragged, NSMakePoint(2000, 10), NSMakePoint(0, 10)));
    EXPECT_EQ(rectText(host.view->currentRect()), "-200 -14400 7800 -3400");
    EXPECT_EQ(host.shown.back(), "-200 -14400 7800 -3400");
}

TEST(FlashDrag, TheDelegateHearsEveryDragInEveryState)
{
    struct State {
        const char* what;
        bool start;
        bool canDrag;
    };
    for (const State& state : {State{"stopped", false, false}, State{"started", true, false}, State{"panning", true, true}}) {
        SCOPED_TRACE(state.what);
        FlashZoomHost host(state.start);
        host.view->setCanDrag(state.canDrag);
        host.view->mouseDown(host.mouse(NSLeftMouseDown, NSMakePoint(100, 100)));
        host.view->mouseDragged(host.mouse(NSLeftMouseDragged, NSMakePoint(103, 96), NSMakePoint(3, -4)));
        ASSERT_EQ(host.drags.size(), 1u);
        EXPECT_EQ(host.drags[0].from.x, 100);
        EXPECT_EQ(host.drags[0].from.y, 100);
        EXPECT_EQ(host.drags[0].to.x, 103);
        EXPECT_EQ(host.drags[0].to.y, 96);
    }
}

TEST(FlashDrag, ARightPressPansWhileItReachesTheView)
{
    FlashZoomHost host;
    host.view->setCanDrag(true);
    host.view->rightMouseDown(host.mouse(NSRightMouseDown, NSMakePoint(100, 100)));
    host.view->rightMouseUp(host.mouse(NSRightMouseUp, NSMakePoint(100, 100)));
    EXPECT_THAT(host.sent(), IsEmpty());
}

// The global mouse at a point of the view.
void putMouseAt(const FlashZoomHost& host, NSPoint inView)
{
    const NSPoint inWindow = host.view->convertPointToView(inView, nullptr);
    VNLSystemSetGlobalMouse(NSScreen::globalPoint(host.window->convertBaseToScreen(inWindow)));
}

TEST(FlashDrag, TheCursorShowsWhetherTheMovieCanBeDragged)
{
    FlashZoomHost host;
    NSCursor::arrowCursor()->set();
    putMouseAt(host, NSMakePoint(600, 100));
    host.view->setCanDrag(true);
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor()) << "outside the view";
    putMouseAt(host, NSMakePoint(10, 10));
    host.view->setCanDrag(true);
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::openHandCursor());
    host.view->setCanDrag(false);
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());

    host.view->mouseEntered(host.mouse(NSMouseEntered, NSMakePoint(10, 10)));
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::arrowCursor());
    host.view->setCanDrag(true);
    NSCursor::arrowCursor()->set();
    host.log.clear();
    host.view->mouseEntered(host.mouse(NSMouseEntered, NSMakePoint(10, 10)));
    EXPECT_EQ(NSCursor::currentCursor(), NSCursor::openHandCursor());
    EXPECT_THAT(host.log.lines("NPP_HandleEvent what=33"), IsEmpty());
}

} // namespace
