// An OpenGL plug-in's context in both forms, checked where its picture lands: the probe paints its
// pattern with scissored clears through the viewport it finds, and what the window shows (its
// backing store with its child windows over it) must hold the pattern over the view's visible
// part and the host's background everywhere else.
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/QZNetscapePluginView.h>
#include <Vantorel/System/CGL.h>
#include <Vantorel/System/OpenGLLibrary.h>

#include "ProbeHost.h"
#include "ProbePattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using testing::HasSubstr;

constexpr int titleBar = 22;
constexpr int contentWidth = 240, contentHeight = 160;

ProbeHost::Attributes openGL(bool windowless, ProbeHost::Attributes more = {})
{
    ProbeHost::Attributes attributes{{"drawing-model", "2"}, {"paint", "updates"}};
    // NPN_SetValue(NPPVpluginWindowBool, false) during NPP_New makes the window record drawable.
    if (windowless)
        attributes.emplace_back("new-calls", "setvalue:3:0");
    attributes.insert(attributes.end(), more.begin(), more.end());
    return attributes;
}

// A titled 240 x 160 window at the screen's origin with a plain content view; the probe's view
// goes in as a subview.
class OpenGLViewTest : public testing::Test {
protected:
    void TearDown() override
    {
        NSGraphicsContext::setCurrentContext(nullptr);
        VNLSetOpenGLLibraryPath(nullptr);
    }

    std::shared_ptr<QZNetscapePluginView> started(const ProbeHost::Attributes& attributes, const NSRect& frame)
    {
        auto view = host.makeView(attributes, false);
        view->setFrame(frame);
        content->addSubview(view);
        EXPECT_TRUE(view->start());
        host.log.clear();
        return view;
    }

    // The first pixel of the window's content, as shown, that is not what it should be: the
    // pattern of a view whose top-left corner is pixel (left, top) where the painted pixel
    // rectangle is, the background elsewhere. Empty when all match.
    std::string mismatch(int left, int top, int width, int height, const NSRect& painted) const
    {
        cairo_surface_t* shown = window->copyPresentation();
        if (!shown)
            return "no presentation";
        std::string found;
        for (int y = titleBar; y < titleBar + contentHeight && found.empty(); ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shown) + y * cairo_image_surface_get_stride(shown));
            for (int x = 0; x < contentWidth; ++x) {
                const bool inside = NSPointInRect(NSMakePoint(x + 0.5, y + 0.5), painted);
                const uint32_t expected = inside
                    ? probepattern::pixel(probepattern::colourAt(x - left, y - top, width, height))
                    : NSWindow::backgroundPixel;
                if (row[x] != expected) {
                    char line[96];
                    std::snprintf(line, sizeof line, "pixel (%d, %d) is %08X, not %08X", x, y, row[x], expected);
                    found = line;
                    break;
                }
            }
        }
        cairo_surface_destroy(shown);
        return found;
    }

    std::string lastPortLine() const
    {
        const auto lines = host.lines({"port "});
        return lines.empty() ? "" : lines.back();
    }

    ProbeHost host;
    std::shared_ptr<NSWindow> window
        = NSWindow::windowWithContentRectStyleMask(NSMakeRect(0, 0, contentWidth, contentHeight), NSTitledWindowMask);
    std::shared_ptr<NSView> content = [this] {
        auto view = NSView::viewWithFrame(NSZeroRect);
        window->setContentView(view);
        return view;
    }();
};

// At content (20, 30) y up, 200 x 100: pixel columns 20 to 219, rows 52 to 151.
const NSRect viewFrame = NSMakeRect(20, 30, 200, 100);
const NSRect viewPixels = NSMakeRect(20, 52, 200, 100);

// ---- Both forms: the pattern lands exactly over the view.

struct FormCase {
    const char* name;
    bool windowless;
};

class OpenGLFormTest : public OpenGLViewTest, public testing::WithParamInterface<FormCase> { };

TEST_P(OpenGLFormTest, AnUpdatePaintsThroughTheContextMadeCurrentForItAlone)
{
    auto view = started(openGL(GetParam().windowless), viewFrame);
    window->display();
    EXPECT_EQ(mismatch(20, 52, 200, 100, viewPixels), "");
    ASSERT_TRUE(view->_cglContext());
    EXPECT_EQ(view->nPort().aglPort.context, view->_cglContext());
    EXPECT_EQ(view->nPort().aglPort.window, window->windowRef());
    EXPECT_THAT(lastPortLine(), HasSubstr("current=yes viewport=0,0,200,100"));
    // The restore put back the context current before the update: none.
    EXPECT_EQ(CGLGetCurrentContext(), nullptr);
    EXPECT_EQ(view->aglWindow() != nullptr, !GetParam().windowless);
}

TEST_P(OpenGLFormTest, APictureRenderedOnceLooksTheSameAtEveryLaterUpdate)
{
    auto view = started(openGL(GetParam().windowless, {{"gl-render", "once"}}), viewFrame);
    for (int pass = 0; pass < 3; ++pass) {
        view->setNeedsDisplay(true);
        window->displayIfNeeded();
        EXPECT_EQ(mismatch(20, 52, 200, 100, viewPixels), "") << "pass " << pass;
    }
    EXPECT_EQ(host.count("NPP_HandleEvent what=6"), 3u);
}

TEST_P(OpenGLFormTest, StopEndsTheContextWithItsBufferAndChildWindowAndARestartMakesThemAnew)
{
    auto view = started(openGL(GetParam().windowless), viewFrame);
    window->display();
    const std::weak_ptr<NSObject> child = view->aglWindow() ? view->aglWindow()->weak_from_this() : std::weak_ptr<NSObject>();
    view->stop();
    EXPECT_EQ(view->aglContext(), nullptr);
    EXPECT_EQ(view->_cglContext(), nullptr);
    EXPECT_EQ(view->aglWindow(), nullptr);
    EXPECT_TRUE(child.expired());
    EXPECT_TRUE(window->childWindows().empty());
    EXPECT_FALSE(view->_getAGLOffscreenBuffer(nullptr, nullptr, nullptr));

    ASSERT_TRUE(view->start());
    window->display();
    EXPECT_NE(view->aglContext(), nullptr);
    EXPECT_EQ(mismatch(20, 52, 200, 100, viewPixels), "");
}

TEST_P(OpenGLFormTest, WithoutItsRendererThePlugInGetsNoContextAndTheNextUpdateTriesAgain)
{
    VNLSetOpenGLLibraryPath("/nonexistent/libOSMesa.so.8");
    auto view = started(openGL(GetParam().windowless), viewFrame);
    window->display();
    EXPECT_EQ(view->aglContext(), nullptr);
    EXPECT_EQ(view->aglWindow(), nullptr);
    EXPECT_EQ(host.count("NPP_SetWindow"), 1u);
    EXPECT_EQ(lastPortLine(), "port none");
    EXPECT_EQ(mismatch(0, 0, 0, 0, NSZeroRect), "");

    VNLSetOpenGLLibraryPath(nullptr);
    view->setNeedsDisplay(true);
    window->displayIfNeeded();
    EXPECT_NE(view->aglContext(), nullptr);
    EXPECT_EQ(mismatch(20, 52, 200, 100, viewPixels), "");
}

INSTANTIATE_TEST_SUITE_P(BothForms, OpenGLFormTest,
    testing::Values(FormCase{"Windowed", false}, FormCase{"Windowless", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Windowed: the child window covers the visible rectangle, and the viewport places the view.

TEST_F(OpenGLViewTest, AWindowedViewportPutsTheViewWhereItIsInItsChildWindow)
{
    struct Case {
        const char* name;
        NSRect frame;     // in the content view, y up
        const char* viewport;
        NSRect visible;   // shown pixels of the window, y down from the frame's top
        int left, top;    // the view's top-left pixel
    };
    const Case cases[] = {
        {"fully visible", NSMakeRect(20, 30, 200, 100), "0,0,200,100", NSMakeRect(20, 52, 200, 100), 20, 52},
        {"upper half", NSMakeRect(20, -50, 200, 100), "0,-50,200,100", NSMakeRect(20, 132, 200, 50), 20, 132},
        {"lower half", NSMakeRect(20, 110, 200, 100), "0,0,200,100", NSMakeRect(20, 22, 200, 50), 20, -28},
        {"left 30 clipped", NSMakeRect(-30, 30, 200, 100), "-30,0,200,100", NSMakeRect(0, 52, 170, 100), -30, 52},
    };
    for (const Case& c : cases) {
        auto view = started(openGL(false), c.frame);
        window->display();
        EXPECT_THAT(lastPortLine(), HasSubstr("current=yes viewport=" + std::string(c.viewport))) << c.name;
        EXPECT_EQ(mismatch(c.left, c.top, 200, 100, c.visible), "") << c.name;
        ASSERT_TRUE(view->aglWindow()) << c.name;
        NSWindow& child = *view->aglWindow();
        // Screen y runs up: the visible pixels' bottom edge is 182 - maxY rows above the screen's.
        const double frameHeight = contentHeight + titleBar;
        EXPECT_EQ(child.frame(), NSMakeRect(c.visible.origin.x, frameHeight - NSMaxY(c.visible), c.visible.size.width,
                                     c.visible.size.height)) << c.name;
        EXPECT_EQ(child.parentWindow(), window.get()) << c.name;
        EXPECT_TRUE(child.ignoresMouseEvents()) << c.name;
        EXPECT_TRUE(child.isOpaque()) << c.name;
        view->removeFromSuperview();
    }
}

TEST_F(OpenGLViewTest, TheChildWindowFollowsTheViewAndItsWindow)
{
    auto view = started(openGL(false), viewFrame);
    window->display();
    view->setFrameOrigin(NSMakePoint(10, 40));
    window->display();
    EXPECT_EQ(mismatch(10, 42, 200, 100, NSMakeRect(10, 42, 200, 100)), "");
    window->setFrame(NSMakeRect(300, 200, contentWidth, contentHeight + titleBar));
    EXPECT_EQ(view->aglWindow()->frame().origin, NSMakePoint(310, 240));
    EXPECT_EQ(mismatch(10, 42, 200, 100, NSMakeRect(10, 42, 200, 100)), "");
}

TEST_F(OpenGLViewTest, AViewScrolledOutOfSightAndBackRendersIntoItsChildWindowAgain)
{
    // Out of sight the child window has no pixels and no port; back in sight it has a new port.
    auto view = started(openGL(false), viewFrame);
    window->display();
    view->setFrameOrigin(NSMakePoint(20, -300));
    EXPECT_EQ(view->aglWindow()->backingStore(), nullptr);
    view->setFrameOrigin(NSMakePoint(20, 30));
    window->display();
    EXPECT_EQ(mismatch(20, 52, 200, 100, viewPixels), "");
}

TEST_F(OpenGLViewTest, AHiddenChildWindowKeepsItsContextAndAReshapeBringsItBack)
{
    auto view = started(openGL(false, {{"gl-render", "once"}}), viewFrame);
    window->display();
    const AGLContext context = view->aglContext();
    view->_hideAGLWindow();
    EXPECT_TRUE(window->childWindows().empty());
    EXPECT_FALSE(view->aglWindow()->isVisible());
    EXPECT_EQ(view->aglContext(), context);
    EXPECT_EQ(mismatch(0, 0, 0, 0, NSZeroRect), "");
    view->_reshapeAGLWindow();
    view->aglWindow()->orderFront();
    EXPECT_EQ(mismatch(20, 52, 200, 100, viewPixels), "");
}

TEST_F(OpenGLViewTest, LeavingTheWindowTakesTheChildWindowOffItAtOnce)
{
    auto view = started(openGL(false), viewFrame);
    window->display();
    ASSERT_EQ(window->childWindows().size(), 1u);
    view->removeFromSuperview();
    EXPECT_TRUE(window->childWindows().empty());
    EXPECT_EQ(mismatch(0, 0, 0, 0, NSZeroRect), "");
}

TEST_F(OpenGLViewTest, TheFormMadeFirstLastsUntilStopWhateverTheTypeBecomes)
{
    // The probe makes itself windowless from inside its first update.
    auto view = started(openGL(false, {{"event-calls", "setvalue:3:0"}, {"event-calls-what", "6"}}), viewFrame);
    window->display();
    const AGLContext context = view->aglContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(view->npWindow().type, NPWindowTypeDrawable);
    window->display();
    EXPECT_EQ(view->aglContext(), context);
    EXPECT_TRUE(view->aglWindow());
    EXPECT_FALSE(view->_getAGLOffscreenBuffer(nullptr, nullptr, nullptr));
    EXPECT_EQ(view->_aglOffscreenImageForDrawingInRect(view->bounds()), nullptr);
}

// ---- Windowless: the buffer, its size and its picture.

TEST_F(OpenGLViewTest, OnlyAWindowlessContextAnswersItsBufferAndZeroesTheAnswersOtherwise)
{
    for (const bool windowless : {false, true}) {
        auto view = started(openGL(windowless), viewFrame);
        window->display();
        int junk = 7;
        void* buffer = &junk;
        int width = 7, height = 7;
        EXPECT_EQ(view->_getAGLOffscreenBuffer(&buffer, &width, &height), windowless);
        EXPECT_EQ(buffer != nullptr, windowless);
        EXPECT_EQ(width, windowless ? 200 : 0);
        EXPECT_EQ(height, windowless ? 100 : 0);
        view->removeFromSuperview();
    }
}

TEST_F(OpenGLViewTest, TheBufferIsReplacedOnlyWhenTheWholePixelSizeChanges)
{
    auto view = started(openGL(true), viewFrame);
    window->display();
    void* first = nullptr;
    ASSERT_TRUE(view->_getAGLOffscreenBuffer(&first, nullptr, nullptr));
    view->setFrame(NSMakeRect(20.25, 30.5, 200.5, 100.75));
    void* same = nullptr;
    view->_getAGLOffscreenBuffer(&same, nullptr, nullptr);
    EXPECT_EQ(same, first);

    view->setFrame(NSMakeRect(20, 60, 150, 70));
    void* replaced = nullptr;
    int width = 0, height = 0;
    ASSERT_TRUE(view->_getAGLOffscreenBuffer(&replaced, &width, &height));
    EXPECT_EQ(width, 150);
    EXPECT_EQ(height, 70);
    // The content view paints no background: the old picture is wiped by hand.
    cairo_t* cr = cairo_create(window->backingStore());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, titleBar, contentWidth, contentHeight);
    cairo_fill(cr);
    cairo_destroy(cr);
    window->display();
    EXPECT_EQ(mismatch(20, 52, 150, 70, NSMakeRect(20, 52, 150, 70)), "");
}

TEST_F(OpenGLViewTest, AWindowlessViewWithoutPixelsOrBeyondTheRenderersLimitGetsNoContext)
{
    auto view = started(openGL(true), viewFrame);
    const NSSize refused[] = {{0, 100}, {100, 0}, {0.9, 50}, {-5, -5}, {16385, 10}, {10, 16385}};
    for (const NSSize& size : refused) {
        view->setFrameSize(size);
        EXPECT_FALSE(view->_createAGLContextIfNeeded()) << size.width << " x " << size.height;
        EXPECT_EQ(view->aglContext(), nullptr);
    }
    view->setFrameSize(NSMakeSize(16384, 1.5));
    EXPECT_TRUE(view->_createAGLContextIfNeeded());
    int width = 0, height = 0;
    EXPECT_TRUE(view->_getAGLOffscreenBuffer(nullptr, &width, &height));
    EXPECT_EQ(width, 16384);
    EXPECT_EQ(height, 1);
}

TEST_F(OpenGLViewTest, ADirtyPartIsAllThatTheWindowlessPictureReplaces)
{
    auto view = started(openGL(true), viewFrame);
    view->setNeedsDisplay(false);
    // The view is flipped: (5, 10) is 10 rows below its top.
    view->setNeedsDisplayInRect(NSMakeRect(5, 10, 20, 8));
    window->displayIfNeeded();
    EXPECT_EQ(mismatch(20, 52, 200, 100, NSMakeRect(25, 62, 20, 8)), "");
}

} // namespace
