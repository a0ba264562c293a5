// The surface lent to a plug-in around its events, checked where it lands: the probe paints its
// pattern into whatever it is lent, and the window's backing store must hold the pattern inside
// the lent clip and the host's background everywhere else. Also the window record's geometry,
// when NPP_SetWindow is sent, and what the restores put back when set-ups nest or the view moves
// during the plug-in's call.
#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/QZNetscapePluginView.h>
#include <Vantorel/System/MacWindows.h>

#include "ProbeHost.h"
#include "ProbePattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using testing::HasSubstr;

constexpr int titleBar = 22;
constexpr int contentWidth = 120, contentHeight = 80;

std::string text(const Rect& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," + std::to_string(r.right);
}

std::string clipText(const NPRect& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," + std::to_string(r.right);
}

// A titled 120 x 80 window with a plain content view; the probe's view goes in as a subview.
class DrawingTest : public testing::Test {
protected:
    void TearDown() override { NSGraphicsContext::setCurrentContext(nullptr); }

    std::shared_ptr<QZNetscapePluginView> place(ProbeHost::Attributes attributes, const NSRect& frame)
    {
        auto view = host.makeView(attributes, false);
        view->setFrame(frame);
        content->addSubview(view);
        host.log.clear();
        return view;
    }

    uint32_t pixel(int x, int y) const
    {
        cairo_surface_t* s = window->backingStore();
        cairo_surface_flush(s);
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
    }

    // The first pixel of the content that is not what it should be: the pattern of a view whose
    // top-left corner is pixel (left, top), where the painted pixel rectangle is, the background
    // elsewhere. Empty when all match.
    std::string mismatch(int left, int top, int width, int height, const NSRect& painted) const
    {
        for (int y = titleBar; y < titleBar + contentHeight; ++y) {
            for (int x = 0; x < contentWidth; ++x) {
                const bool inside = NSPointInRect(NSMakePoint(x + 0.5, y + 0.5), painted);
                const uint32_t expected = inside
                    ? probepattern::pixel(probepattern::colourAt(x - left, y - top, width, height))
                    : NSWindow::backgroundPixel;
                if (pixel(x, y) != expected) {
                    char line[96];
                    std::snprintf(line, sizeof line, "pixel (%d, %d) is %08X, not %08X", x, y, pixel(x, y), expected);
                    return line;
                }
            }
        }
        return "";
    }

    std::vector<std::string> portLines() const { return host.lines({"port "}); }

    ProbeHost host;
    std::shared_ptr<NSWindow> window
        = NSWindow::windowWithContentRectStyleMask(NSMakeRect(0, 0, contentWidth, contentHeight), NSTitledWindowMask);
    std::shared_ptr<NSView> content = [this] {
        auto view = NSView::viewWithFrame(NSZeroRect);
        window->setContentView(view);
        return view;
    }();
};

// ---- Pixels: the pattern lands inside the clip and nowhere else, through either model.

struct ModelCase {
    const char* name;
    const char* model;
};

class PatternTest : public DrawingTest, public testing::WithParamInterface<ModelCase> {
protected:
    std::shared_ptr<QZNetscapePluginView> started(const NSRect& frame)
    {
        auto view = place({{"drawing-model", GetParam().model}, {"paint", "updates"}}, frame);
        EXPECT_TRUE(view->start());
        return view;
    }
};

TEST_P(PatternTest, AnUpdatePaintsTheWholeVisibleView)
{
    // At content (10, 20) y up, 60 x 40: pixel rows 42 to 81.
    auto view = started(NSMakeRect(10, 20, 60, 40));
    window->display();
    EXPECT_EQ(mismatch(10, 42, 60, 40, NSMakeRect(10, 42, 60, 40)), "");
}

TEST_P(PatternTest, AViewCutByTheContentShowsItsPatternAtItsOwnPlace)
{
    // Reaches 15 pixels past the left edge and 5 past the top.
    auto view = started(NSMakeRect(-15, 45, 60, 40));
    window->display();
    EXPECT_EQ(mismatch(-15, 17, 60, 40, NSMakeRect(0, 22, 45, 35)), "");
}

TEST_P(PatternTest, AMarkedPartIsAllThatAnUpdatePaints)
{
    auto view = started(NSMakeRect(10, 20, 60, 40));
    view->setNeedsDisplay(false);
    // The view is flipped: (5, 10) is 10 rows below its top.
    view->setNeedsDisplayInRect(NSMakeRect(5, 10, 20, 8));
    window->displayIfNeeded();
    EXPECT_EQ(mismatch(10, 42, 60, 40, NSMakeRect(15, 52, 20, 8)), "");
}

INSTANTIATE_TEST_SUITE_P(BothModels, PatternTest,
    testing::Values(ModelCase{"QuickDraw", "0"}, ModelCase{"CoreGraphics", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingTest, QuickDrawEventsPaintTheVisiblePartAndNothingElse)
{
    auto view = place({{"paint", "events"}}, NSMakeRect(80, -10, 60, 40));
    ASSERT_TRUE(view->start());
    view->sendNullEvent();
    // Cut at the right (content ends at 120) and at the bottom (pixel row 102).
    EXPECT_EQ(mismatch(80, 72, 60, 40, NSMakeRect(80, 72, 40, 30)), "");
}

// ---- What the plug-in is told about its port.

TEST_F(DrawingTest, QuickDrawRecordAndPortAreInThePortsPixelsBelowTheTitleBar)
{
    auto view = place({}, NSMakeRect(10, 20, 60, 40));
    ASSERT_TRUE(view->start());
    const NPWindow& record = view->lastSetWindow();
    EXPECT_EQ(record.x, 10);
    EXPECT_EQ(record.y, 20);
    EXPECT_EQ(record.width, 60u);
    EXPECT_EQ(record.height, 40u);
    EXPECT_EQ(clipText(record.clipRect), "20,10,60,70");
    CGrafPtr port = GetWindowPort(window->windowRef());
    ASSERT_EQ(portLines().size(), 1u);
    char expected[160];
    std::snprintf(expected, sizeof expected, "port qd port=%p portx=-10 porty=-20 current=port bounds=-20,-10,60,110 "
        "clip=0,0,40,60 visible=-20,-10,60,110", static_cast<void*>(port));
    EXPECT_EQ(portLines()[0], expected);
    // Afterwards the port is the window's again.
    Rect bounds;
    EXPECT_EQ(text(*GetPortBounds(port, &bounds)), "0,0,80,120");
}

TEST_F(DrawingTest, CoreGraphicsRecordIsInFrameCoordinatesAndTheContextInTheViews)
{
    auto view = place({{"drawing-model", "1"}}, NSMakeRect(10, 20, 60, 40));
    ASSERT_TRUE(view->start());
    EXPECT_EQ(host.count("NPP_SetWindow"), 0u);
    window->display();
    const NPWindow& record = view->lastSetWindow();
    EXPECT_EQ(record.x, 10);
    EXPECT_EQ(record.y, 42);
    EXPECT_EQ(clipText(record.clipRect), "42,10,82,70");
    const auto* cg = static_cast<const NP_CGContext*>(record.window);
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->context, window->graphicsContext()->graphicsPort());
    EXPECT_EQ(cg->window, window->windowRef());
    EXPECT_THAT(portLines(), testing::Contains(HasSubstr("ctm=1,0,0,-1,10,60 clip=0,0,60,40")));
}

TEST_F(DrawingTest, OpenGLGetsItsContextAndWindowRecordAtTheUpdate)
{
    auto view = place({{"drawing-model", "2"}}, NSMakeRect(10, 20, 60, 40));
    ASSERT_TRUE(view->start());
    window->display();
    EXPECT_EQ(host.count("NPP_SetWindow"), 1u);
    EXPECT_EQ(host.count("NPP_HandleEvent what=6"), 1u);
    EXPECT_NE(view->nPort().aglPort.context, nullptr);
    EXPECT_EQ(view->nPort().aglPort.window, window->windowRef());
}

// ---- When NPP_SetWindow is sent.

TEST_F(DrawingTest, OnlyAChangeTheSameOrAnotherInstanceCouldSeeSendsTheWindowAgain)
{
    auto container = NSView::viewWithFrame(NSMakeRect(0, 0, 120, 80));
    content->addSubview(container);
    auto view = host.makeView({}, false);
    view->setFrame(NSMakeRect(10, 20, 60, 40));
    container->addSubview(view);
    ASSERT_TRUE(view->start());
    EXPECT_EQ(host.count("NPP_SetWindow"), 1u);
    view->sendNullEvent();
    view->updateAndSetWindow();
    EXPECT_EQ(host.count("NPP_SetWindow"), 1u);
    // Only the clip changes: the container now ends 30 pixels into the view.
    container->setFrameSize(NSMakeSize(40, 80));
    view->sendNullEvent();
    EXPECT_EQ(host.count("NPP_SetWindow"), 2u);
    EXPECT_EQ(clipText(view->lastSetWindow().clipRect), "20,10,60,40");
    EXPECT_EQ(view->lastSetWindow().width, 60u);
    // A new instance with the same geometry is told again.
    view->stop();
    ASSERT_TRUE(view->start());
    EXPECT_EQ(host.count("NPP_SetWindow"), 3u);
}

TEST_F(DrawingTest, ANewContextIsANewWindowForCoreGraphics)
{
    auto view = place({{"drawing-model", "1"}}, NSMakeRect(10, 20, 60, 40));
    ASSERT_TRUE(view->start());
    window->display();
    window->display();
    EXPECT_EQ(host.count("NPP_SetWindow"), 1u);
    // Another context over the same pixels, as drawing into another destination would give.
    cairo_t* other = cairo_create(window->backingStore());
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPortFlipped(other, true));
    cairo_destroy(other);
    view->drawRect(view->bounds());
    EXPECT_EQ(host.count("NPP_SetWindow"), 2u);
}

TEST_F(DrawingTest, AStopDuringSetWindowStillSendsTheWindowToTheNextInstance)
{
    auto view = place({{"setwindow-calls", "useragent"}}, NSMakeRect(10, 20, 60, 40));
    host.onUserAgent = [](QZNetscapePluginView& v) { v.stop(); };
    view->start();
    EXPECT_FALSE(view->isStarted());
    ASSERT_EQ(host.count("NPP_SetWindow"), 1u);
    ASSERT_TRUE(view->start());
    EXPECT_EQ(host.count("NPP_SetWindow"), 2u);
}

TEST_F(DrawingTest, AnEventDuringSetWindowIsRefused)
{
    auto view = place({{"setwindow-calls", "useragent"}}, NSMakeRect(10, 20, 60, 40));
    bool answered = true;
    host.onUserAgent = [&answered](QZNetscapePluginView& v) {
        EventRecord event;
        QZNetscapePluginView::getCarbonEvent(&event);
        answered = v.sendEvent(&event);
    };
    ASSERT_TRUE(view->start());
    EXPECT_FALSE(answered);
    EXPECT_EQ(host.count("NPP_HandleEvent what=0"), 0u);
}

TEST_F(DrawingTest, HidingAnAncestorEmptiesTheClipAtItsRightEdge)
{
    auto borderless = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 300, 200));
    auto ancestor = NSView::viewWithFrame(NSZeroRect);
    borderless->setContentView(ancestor);
    auto middle = NSView::viewWithFrame(NSMakeRect(0, 0, 300, 200));
    ancestor->addSubview(middle);
    auto view = host.makeView({}, false);
    view->setFrame(NSMakeRect(20, 90, 200, 100));
    middle->addSubview(view);
    ASSERT_TRUE(view->start());
    EXPECT_EQ(clipText(view->lastSetWindow().clipRect), "10,20,110,220");
    middle->setHidden(true);
    view->updateAndSetWindow();
    EXPECT_EQ(clipText(view->lastSetWindow().clipRect), "10,220,10,220");
    EXPECT_EQ(view->lastSetWindow().width, 200u);
}

// ---- Redraw requests.

TEST_F(DrawingTest, InvalidateRegionRedisplaysTheRegionsBounds)
{
    for (const char* model : {"0", "1"}) {
        auto view = place({{"drawing-model", model}, {"event-calls", "invalidateregion:10:5:50:25"}}, NSMakeRect(0, 0, 100, 60));
        ASSERT_TRUE(view->start());
        window->display();
        view->setNeedsDisplay(false);
        view->sendNullEvent();
        EXPECT_TRUE(view->needsDisplay()) << model;
        EXPECT_EQ(view->dirtyRect(), NSMakeRect(10, 5, 40, 20)) << model;
        view->removeFromSuperview();
    }
}

// ---- Set-ups that nest, and views that move during the call.

TEST_F(DrawingTest, ANestedQuickDrawEventLeavesTheOuterPortAsItsRestoreExpects)
{
    auto view = place({{"paint", "updates"}, {"event-calls", "useragent"}}, NSMakeRect(10, 20, 60, 40));
    ASSERT_TRUE(view->start());
    host.onUserAgent = [](QZNetscapePluginView& v) { v.sendNullEvent(); };
    GrafPtr before = nullptr;
    GetPort(&before);
    window->display();
    EXPECT_EQ(host.count("NPP_HandleEvent what=0"), 1u);
    EXPECT_EQ(mismatch(10, 42, 60, 40, NSMakeRect(10, 42, 60, 40)), "");
    CGrafPtr port = GetWindowPort(window->windowRef());
    Rect bounds;
    EXPECT_EQ(text(*GetPortBounds(port, &bounds)), "0,0,80,120");
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, before);
    RgnHandle update = NewRgn();
    VNLCopyWindowUpdateRegion(window->windowRef(), update);
    EXPECT_EQ(text(*GetRegionBounds(update, &bounds)), "0,0,0,0");
    DisposeRgn(update);
}

TEST_F(DrawingTest, CoreGraphicsRestoresPopTheContextTheirOwnSetUpSaved)
{
    auto view = place({{"drawing-model", "1"}, {"paint", "updates"}, {"event-calls", "useragent"}}, NSMakeRect(10, 20, 60, 40));
    ASSERT_TRUE(view->start());
    // Inside the update, the plug-in's call leads to another update into another context.
    cairo_t* other = cairo_create(window->backingStore());
    auto otherContext = NSGraphicsContext::graphicsContextWithGraphicsPortFlipped(other, true);
    host.onUserAgent = [otherContext](QZNetscapePluginView& v) {
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::setCurrentContext(otherContext);
        v.sendUpdateEvent();
        NSGraphicsContext::restoreGraphicsState();
    };
    const CGContextRef contexts[] = {window->graphicsContext()->graphicsPort(), other};
    CGAffineTransform before[2];
    for (int i = 0; i < 2; ++i)
        before[i] = CGContextGetCTM(contexts[i]);
    window->display();
    EXPECT_EQ(host.count("NPP_HandleEvent what=6"), 2u);
    // Both contexts are back in the state they were in: no save of a set-up left over.
    for (int i = 0; i < 2; ++i) {
        const CGAffineTransform m = CGContextGetCTM(contexts[i]);
        EXPECT_EQ(m.tx, before[i].tx) << i;
        EXPECT_EQ(m.ty, before[i].ty) << i;
        EXPECT_EQ(m.d, before[i].d) << i;
        EXPECT_EQ(CGContextGetClipBoundingBox(contexts[i]).size.width, contentWidth) << i;
        EXPECT_EQ(cairo_status(contexts[i]), CAIRO_STATUS_SUCCESS) << i;
    }
    cairo_destroy(other);
}

TEST_F(DrawingTest, TheRestoreWorksOnThePortItsSetUpMovedAfterTheViewChangedWindows)
{
    auto other = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 200, 100));
    other->setContentView(NSView::viewWithFrame(NSZeroRect));
    auto view = place({{"event-calls", "useragent"}}, NSMakeRect(10, 20, 60, 40));
    ASSERT_TRUE(view->start());
    host.onUserAgent = [&other](QZNetscapePluginView& v) { other->contentView()->addSubview(v.retained<NSView>()); };
    view->sendNullEvent();
    Rect bounds;
    EXPECT_EQ(text(*GetPortBounds(GetWindowPort(window->windowRef()), &bounds)), "0,0,80,120");
    EXPECT_EQ(text(*GetPortBounds(GetWindowPort(other->windowRef()), &bounds)), "0,0,100,200");
    RgnHandle clip = NewRgn();
    GetPortClipRegion(GetWindowPort(window->windowRef()), clip);
    EXPECT_EQ(text(*GetRegionBounds(clip, &bounds)), "-32768,-32768,32767,32767");
    DisposeRgn(clip);
}

TEST_F(DrawingTest, AViewThatLosesItsWindowDuringTheCallStillPutsBackThePreviousPort)
{
    char memory[16];
    const Rect worldBounds{0, 0, 2, 2};
    GWorldPtr own = nullptr;
    ASSERT_EQ(NewGWorldFromPtr(&own, k32BGRAPixelFormat, &worldBounds, nullptr, nullptr, 0, memory, 8), noErr);
    auto view = place({{"event-calls", "useragent"}}, NSMakeRect(10, 20, 60, 40));
    ASSERT_TRUE(view->start());
    SetGWorld(own, nullptr);
    host.onUserAgent = [](QZNetscapePluginView& v) { v.removeFromSuperview(); };
    view->sendNullEvent();
    GrafPtr current = nullptr;
    GetPort(&current);
    EXPECT_EQ(current, own);
    Rect bounds;
    EXPECT_EQ(text(*GetPortBounds(GetWindowPort(window->windowRef()), &bounds)), "0,0,80,120");
    DisposeGWorld(own);
}

TEST_F(DrawingTest, AWindowDestroyedDuringAnUpdateLeavesNothingBehind)
{
    for (const char* model : {"0", "1"}) {
        auto shown = NSWindow::windowWithContentRectStyleMask(NSMakeRect(0, 0, 50, 50), NSTitledWindowMask);
        auto view = host.makeView({{"drawing-model", model}, {"paint", "updates"}, {"event-calls", "useragent"}}, false);
        shown->setContentView(view);
        ASSERT_TRUE(view->start());
        GrafPtr before = nullptr;
        GetPort(&before);
        host.onUserAgent = [&shown](QZNetscapePluginView&) { shown.reset(); };
        NSWindow* const raw = shown.get();
        raw->display();
        EXPECT_EQ(shown, nullptr) << model;
        EXPECT_EQ(view->window(), nullptr) << model;
        EXPECT_FALSE(view->isStarted()) << model;
        GrafPtr after = nullptr;
        GetPort(&after);
        EXPECT_EQ(after, before) << model;
    }
}

TEST_F(DrawingTest, AWindowResizedDuringTheCallGetsItsNewPortLeftAlone)
{
    for (const char* model : {"0", "1"}) {
        auto view = place({{"drawing-model", model}, {"paint", "updates"}, {"event-calls", "useragent"}},
            NSMakeRect(10, 20, 60, 40));
        ASSERT_TRUE(view->start());
        window->display();
        GrafPtr before = nullptr;
        GetPort(&before);
        // New pixels, a new port and a new context while the plug-in draws into the old ones.
        host.onUserAgent = [this](QZNetscapePluginView&) { window->setFrame(NSMakeRect(0, 0, 150, 102)); };
        view->setNeedsDisplay(true);
        window->displayIfNeeded();
        GrafPtr after = nullptr;
        GetPort(&after);
        EXPECT_EQ(after, before) << model;
        Rect bounds;
        EXPECT_EQ(text(*GetPortBounds(GetWindowPort(window->windowRef()), &bounds)), "0,0,80,150") << model;
        CGContextRef context = window->graphicsContext()->graphicsPort();
        EXPECT_EQ(CGContextGetCTM(context).tx, 0) << model;
        EXPECT_EQ(cairo_status(context), CAIRO_STATUS_SUCCESS) << model;
        view->removeFromSuperview();
        window->setFrame(NSMakeRect(0, 0, contentWidth, contentHeight + titleBar));
    }
}

// ---- Off screen: a bitmap context current while the view draws.

TEST_F(DrawingTest, OffScreenTheQuickDrawPlugInIsLentAWorldOverTheBitmap)
{
    auto view = place({{"paint", "events"}, {"event-calls", "useragent"}}, NSMakeRect(10, 20, 60, 40));
    ASSERT_TRUE(view->start());
    std::vector<uint32_t> memory(60 * 40, 0);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef bitmap = CGBitmapContextCreate(memory.data(), 60, 40, 8, 240, rgb, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    // Upright, as a flipped view is drawn into a bitmap.
    CGContextTranslateCTM(bitmap, 0, 40);
    CGContextScaleCTM(bitmap, 1, -1);
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPortFlipped(bitmap, true));
    // A nested event inside the call is lent a world of its own; the outer one stays usable.
    host.onUserAgent = [](QZNetscapePluginView& v) { v.sendNullEvent(); };
    GrafPtr before = nullptr;
    GetPort(&before);
    view->sendNullEvent();
    NSGraphicsContext::setCurrentContext(nullptr);
    EXPECT_EQ(host.count("NPP_HandleEvent what=0"), 2u);
    EXPECT_EQ(memory[0], probepattern::pixel(probepattern::border));
    EXPECT_EQ(memory[41 + 60 * 11], probepattern::pixel(probepattern::cellColour(4, 1)));
    EXPECT_EQ(view->lastSetWindow().x, 0);
    EXPECT_EQ(view->lastSetWindow().y, 0);
    EXPECT_EQ(clipText(view->lastSetWindow().clipRect), "0,0,40,60");
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, before);
    // The window itself was not drawn into.
    EXPECT_EQ(mismatch(0, 0, 0, 0, NSZeroRect), "");
    CGContextRelease(bitmap);
}

} // namespace
