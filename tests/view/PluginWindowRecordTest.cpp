// The window record's geometry, computed without a plug-in or a window: flipped coordinates,
// the clip rectangle of the part inside the window, the record of a view that cannot be seen,
// and values that do not fit the record's fields.
#include "host/PluginWindowRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct RecordCase {
    const char* name;
    NSRect boundsInWindow;
    NSSize windowSize;
    bool canBeShown;
    int32_t x, y;
    uint32_t width, height;
    NPRect clip; // top, left, bottom, right
};

// The clip rectangle the record had before: a view that cannot be seen collapses it.
constexpr NPRect previousClip{5, 6, 7, 8};

// A view straight in a window of that size: its visible part is what lies inside the window.
PluginWindowRecord::Geometry geometryOf(const NSRect& boundsInWindow, const NSSize& windowSize, bool canBeShown)
{
    PluginWindowRecord::Geometry g;
    g.boundsInWindow = boundsInWindow;
    g.visibleInWindow = NSIntersectionRect(boundsInWindow, NSMakeRect(0, 0, windowSize.width, windowSize.height));
    g.frameHeight = windowSize.height;
    g.hasWindow = canBeShown;
    g.inContentView = canBeShown;
    return g;
}

TEST(PluginWindowRecord, FollowsTheViewsGeometry)
{
    const double nan = std::nan("");
    const RecordCase cases[] = {
        {"inside the window", NSMakeRect(10, 20, 100, 50), {400, 300}, true, 10, 230, 100, 50, {230, 10, 280, 110}},
        {"over the top left corner", NSMakeRect(-20, 280, 100, 50), {400, 300}, true, -20, -30, 100, 50, {0, 0, 20, 80}},
        {"cannot be shown", NSMakeRect(10, 20, 100, 50), {400, 300}, false, 10, 230, 100, 50, {5, 8, 5, 8}},
        {"empty", NSMakeRect(10, 20, 0, 0), {400, 300}, true, 10, 280, 100, 100, {5, 8, 5, 8}},
        {"negative size", NSMakeRect(10, 20, -5, 40), {400, 300}, true, 10, 240, 100, 40, {5, 8, 5, 8}},
        {"far off to the left", NSMakeRect(-200000, 20, 100, 50), {400, 300}, true, -200000, 230, 100, 50,
            {5, 8, 5, 8}},
        {"no window", NSMakeRect(10, 20, 100, 50), {0, 0}, false, 10, -70, 100, 50, {5, 8, 5, 8}},
        {"clip edges keep their low 16 bits", NSMakeRect(66000, 0, 100, 10), {70000, 10}, true, 66000, 0, 100, 10,
            {0, 464, 10, 564}},
        {"NaN origin", NSMakeRect(nan, 20, 100, 50), {400, 300}, false, 0, 230, 100, 50, {5, 8, 5, 8}},
        {"beyond 32 bits", NSMakeRect(1e12, -1e12, 1e12, 50), {400, 300}, false, std::numeric_limits<int32_t>::max(),
            std::numeric_limits<int32_t>::max(), std::numeric_limits<uint32_t>::max(), 50, {5, 8, 5, 8}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        NPWindow previous{};
        previous.clipRect = previousClip;
        const NPWindow record = PluginWindowRecord::compute(geometryOf(c.boundsInWindow, c.windowSize, c.canBeShown), previous);
        EXPECT_EQ(record.x, c.x);
        EXPECT_EQ(record.y, c.y);
        EXPECT_EQ(record.width, c.width);
        EXPECT_EQ(record.height, c.height);
        EXPECT_EQ(record.clipRect.top, c.clip.top);
        EXPECT_EQ(record.clipRect.left, c.clip.left);
        EXPECT_EQ(record.clipRect.bottom, c.clip.bottom);
        EXPECT_EQ(record.clipRect.right, c.clip.right);
    }
}

TEST(PluginWindowRecord, KeepsTheFieldsGeometryDoesNotSet)
{
    int port = 0;
    NPWindow previous{};
    previous.window = &port;
    previous.type = NPWindowTypeDrawable;
    const NPWindow record = PluginWindowRecord::compute(geometryOf(NSMakeRect(0, 0, 10, 10), {10, 10}, true), previous);
    EXPECT_EQ(record.window, &port);
    EXPECT_EQ(record.type, NPWindowTypeDrawable);
}

// The cases the view's own geometry leads to, one change from a visible view each.
TEST(PluginWindowRecord, VisibilityTestsAndTruncations)
{
    struct Case {
        const char* name;
        void (*change)(PluginWindowRecord::Geometry&);
        int32_t x;
        uint32_t width;
        NPRect clip;
    };
    // A 200 x 100 view at (20, 10) of a 300 x 200 frame, fully visible; the clip it had before
    // was the visible one.
    const NPRect visibleClip{10, 20, 110, 220};
    const Case cases[] = {
        {"visible", [](PluginWindowRecord::Geometry&) { }, 20, 200, visibleClip},
        {"half a pixel wide", [](PluginWindowRecord::Geometry& g) { g.boundsInWindow.size.width = g.visibleInWindow.size.width = 0.5; },
            20, 100, {10, 220, 10, 220}},
        {"at -100000 still counts", [](PluginWindowRecord::Geometry& g) { g.boundsInWindow.origin.x = -100000; },
            -100000, 200, visibleClip},
        {"at -100001 is far off", [](PluginWindowRecord::Geometry& g) { g.boundsInWindow.origin.x = -100001; },
            -100001, 200, {10, 220, 10, 220}},
        {"miniaturized", [](PluginWindowRecord::Geometry& g) { g.miniaturized = true; }, 20, 200, {10, 220, 10, 220}},
        {"application hidden", [](PluginWindowRecord::Geometry& g) { g.applicationHidden = true; }, 20, 200,
            {10, 220, 10, 220}},
        {"outside the content view", [](PluginWindowRecord::Geometry& g) { g.inContentView = false; }, 20, 200,
            {10, 220, 10, 220}},
        {"hidden ancestor", [](PluginWindowRecord::Geometry& g) { g.hiddenOrHasHiddenAncestor = true; }, 20, 200,
            {10, 220, 10, 220}},
        {"width truncated toward zero", [](PluginWindowRecord::Geometry& g) { g.boundsInWindow.size.width = 199.9; }, 20,
            199, visibleClip},
        {"clip from the visible part only", [](PluginWindowRecord::Geometry& g) { g.visibleInWindow.size.width = 50.7; },
            20, 200, {10, 20, 110, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluginWindowRecord::Geometry g;
        g.boundsInWindow = g.visibleInWindow = NSMakeRect(20, 90, 200, 100);
        g.frameHeight = 200;
        g.hasWindow = g.inContentView = true;
        c.change(g);
        NPWindow previous{};
        previous.clipRect = visibleClip;
        const NPWindow record = PluginWindowRecord::compute(g, previous);
        EXPECT_EQ(record.x, c.x);
        EXPECT_EQ(record.y, 10);
        EXPECT_EQ(record.width, c.width);
        EXPECT_EQ(record.height, 100u);
        EXPECT_EQ(record.clipRect.top, c.clip.top);
        EXPECT_EQ(record.clipRect.left, c.clip.left);
        EXPECT_EQ(record.clipRect.bottom, c.clip.bottom);
        EXPECT_EQ(record.clipRect.right, c.clip.right);
    }
}

TEST(PluginWindowRecord, FlipsOverTheWholeFrameAndAddsThePixelMapOffset)
{
    // 60 x 40 at (10, 20) of a content 80 high under a 22-pixel title bar.
    PluginWindowRecord::Geometry g;
    g.boundsInWindow = g.visibleInWindow = NSMakeRect(10, 20, 60, 40);
    g.frameHeight = 102;
    g.hasWindow = g.inContentView = true;
    NPWindow record = PluginWindowRecord::compute(g, NPWindow{});
    EXPECT_EQ(record.y, 42);
    EXPECT_EQ(record.clipRect.top, 42);
    EXPECT_EQ(record.clipRect.bottom, 82);
    // QuickDraw: the port starts below the title bar.
    g.pixelMapOffset = NSMakePoint(0, -22);
    record = PluginWindowRecord::compute(g, NPWindow{});
    EXPECT_EQ(record.x, 10);
    EXPECT_EQ(record.y, 20);
    EXPECT_EQ(record.clipRect.top, 20);
    EXPECT_EQ(record.clipRect.left, 10);
    EXPECT_EQ(record.clipRect.bottom, 60);
    EXPECT_EQ(record.clipRect.right, 70);
    const PluginWindowRecord::Placement placement = PluginWindowRecord::place(g);
    EXPECT_EQ(placement.view, NSMakeRect(10, 20, 60, 40));
}

} // namespace
