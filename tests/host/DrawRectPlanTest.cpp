/*
 * Checks how a drawing plan follows from a view's state, with a table that pairs states with the
 * exact plan expected. The rows split on whether the plug-in has started. Before that, only the
 * background counts: the colour is filled unless the view is transparent, and the image is drawn
 * either way. Once started, the background is dropped and the target decides between an update
 * event and a printed bitmap. The OpenGL picture is added only for a started, windowless OpenGL
 * plug-in.
 */
#include "host/DrawRectPlan.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawRectPlan, BranchesByStartedTransparentColourImageAndScreen)
{
    constexpr auto CG = NPDrawingModelCoreGraphics, GL = NPDrawingModelOpenGL;
    constexpr auto window = NPWindowTypeWindow, drawable = NPWindowTypeDrawable;
    struct Case {
        const char* name;
        // Both structs are filled by position, mostly with bools, so swapping two bool fields
        // would still compile and change what the rows mean.
        DrawRectState state;
        DrawRectPlan plan;
    };
    // state: started, transparent, colour, image, to screen, model, window type
    // plan: fill colour, draw image, update event, printed bitmap, OpenGL picture
    const Case cases[] = {
        {"not started, opaque, colour and image", {false, false, true, true, true, CG, window}, {true, true, false, false, false}},
        {"not started, transparent: image only", {false, true, true, true, true, CG, window}, {false, true, false, false, false}},
        {"not started, colour only", {false, false, true, false, false, CG, window}, {true, false, false, false, false}},
        {"not started, nothing set", {false, false, false, false, true, CG, window}, {false, false, false, false, false}},
        {"not started, windowless OpenGL: no picture", {false, false, false, false, false, GL, drawable}, {false, false, false, false, false}},
        {"started on screen: update, no background", {true, false, true, true, true, CG, window}, {false, false, true, false, false}},
        {"started off screen: printed", {true, false, true, true, false, CG, window}, {false, false, false, true, false}},
        {"windowless OpenGL on screen", {true, false, false, false, true, GL, drawable}, {false, false, true, false, true}},
        {"windowless OpenGL printed", {true, false, false, false, false, GL, drawable}, {false, false, false, true, true}},
        {"windowed OpenGL: the child window shows it", {true, false, false, false, true, GL, window}, {false, false, true, false, false}},
        {"OpenGL of an unknown window type", {true, false, false, false, true, GL, 0}, {false, false, true, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawRectPlan(c.state), c.plan) << c.name;
}

} // namespace
