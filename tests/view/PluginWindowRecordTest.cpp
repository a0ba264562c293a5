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
            std::numeric_limits<int32_t>::max(), uint32_t(std::numeric_limits<int32_t>::max()), 50, {5, 8, 5, 8}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        NPWindow previous{};
        previous.clipRect = previousClip;
        const NPWindow record = PluginWindowRecord::compute({c.boundsInWindow, c.windowSize, c.canBeShown}, previous);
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
    const NPWindow record = PluginWindowRecord::compute({NSMakeRect(0, 0, 10, 10), {10, 10}, true}, previous);
    EXPECT_EQ(record.window, &port);
    EXPECT_EQ(record.type, NPWindowTypeDrawable);
}

} // namespace
