/*
 * Checks how a plug-in's OpenGL viewport is worked out from its window type and geometry. A
 * windowed plug-in gets a viewport of the full view size, shifted so that the visible part falls
 * inside the child window. A windowless one gets the size of its off-screen buffer. Other window
 * types get neither a context form nor a viewport.
 */
#include "host/GLViewport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GLViewport;

namespace {

TEST(GLViewport, WindowedViewportFollowsTheVisibleRectangle)
{
    // A 200 x 100 view at (50, 80) of its window, flipped window coordinates.
    const NSRect bounds = NSMakeRect(50, 80, 200, 100);
    struct Case {
        const char* name;
        NSRect visible;
        GLPixelRect viewport;
    };
    // x is the view's left edge minus the visible one: 50 - 80 = -30. y compares bottom edges,
    // since GL counts from the bottom: with the upper half visible, 130 - 180 = -50 pushes the
    // hidden half below the child window.
    const Case cases[] = {
        {"fully visible", bounds, {0, 0, 200, 100}},
        {"upper half visible", NSMakeRect(50, 80, 200, 50), {0, -50, 200, 100}},
        {"lower half visible", NSMakeRect(50, 130, 200, 50), {0, 0, 200, 100}},
        {"left 30 pixels clipped", NSMakeRect(80, 80, 170, 100), {-30, 0, 200, 100}},
        {"fractions truncate toward zero", NSMakeRect(80.7, 80, 169.3, 100.5), {-30, 0, 200, 100}},
        {"not a number", NSMakeRect(NAN, 80, 200, 100), {0, 0, 200, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windowedViewport(bounds, c.visible, 200, 100), c.viewport) << c.name;
    EXPECT_EQ(windowedViewport(NSMakeRect(-1e12, 0, 1, 1), NSMakeRect(0, 0, 1, 1), 4294967295u, 1),
              (GLPixelRect{INT32_MIN, 0, INT32_MAX, 1}))
        << "out of range saturates";
}

TEST(GLViewport, WindowTypeDecidesTheContextFormAndTheViewport)
{
    const NSRect bounds = NSMakeRect(0, 0, 200, 100);
    const NSRect upperHalf = NSMakeRect(0, 0, 200, 50);
    struct Case {
        NPWindowType type;
        std::optional<NSSize> buffer;
        ContextForm form;
        std::optional<GLPixelRect> viewport;
    };
    // The windowless row expects the buffer's 120 x 60, not the view's 200 x 100, and without a
    // buffer there is no viewport.
    const Case cases[] = {
        {0, std::nullopt, ContextForm::none, std::nullopt},
        {NPWindowTypeWindow, std::nullopt, ContextForm::windowed, GLPixelRect{0, -50, 200, 100}},
        {NPWindowTypeDrawable, NSSize{120, 60}, ContextForm::windowless, GLPixelRect{0, 0, 120, 60}},
        {NPWindowTypeDrawable, std::nullopt, ContextForm::windowless, std::nullopt},
        {3, NSSize{120, 60}, ContextForm::none, std::nullopt},
        {-1, std::nullopt, ContextForm::none, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contextFormForWindowType(c.type), c.form) << c.type;
        EXPECT_EQ(viewportForWindowType(c.type, bounds, upperHalf, 200, 100, c.buffer), c.viewport) << c.type;
    }
}

} // namespace
