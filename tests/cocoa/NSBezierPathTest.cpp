/*
 * Draws small paths on a canvas a few pixels wide and compares whole rows with text. Shapes lie on
 * whole pixels, so the expected edges are sharp, and row turns each pixel into one character.
 * Together the tests cover the winding rules, the placement of a stroke, and what a fill must
 * leave untouched in the caller's cairo context.
 */
#include <Vantorel/Cocoa/NSBezierPath.h>
#include <Vantorel/Cocoa/NSColor.h>

#include "Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFFFF0000;

// The row y of the canvas as '#' (red) and '.' (untouched).
std::string row(const Canvas& canvas, int y, int width)
{
    // Any other colour becomes '?', so a partly covered edge pixel fails the comparison too.
    std::string text;
    for (int x = 0; x < width; ++x)
        text += canvas.pixel(x, y) == kRed ? '#' : (canvas.pixel(x, y) ? '?' : '.');
    return text;
}

TEST(NSBezierPath, FillFollowsTheWindingRule)
{
    struct Case {
        const char* name;
        std::vector<NSRect> rects;
        NSWindingRule rule;
        const char* row;
    };
    // The first two rectangles cover pixels 0 to 3 and 2 to 5. Pixels 2 and 3 lie in both, an even
    // count, so even-odd leaves them empty. A width of -2 from x = 4 covers pixels 2 and 3, and
    // must wind the same way as its twin: opposite windings would sum to 0 and non-zero would
    // paint nothing.
    const Case cases[] = {
        {"overlap, non-zero", {NSMakeRect(0, 0, 4, 1), NSMakeRect(2, 0, 4, 1)}, NSNonZeroWindingRule, "######.."},
        {"overlap, even-odd", {NSMakeRect(0, 0, 4, 1), NSMakeRect(2, 0, 4, 1)}, NSEvenOddWindingRule, "##..##.."},
        {"frame, even-odd", {NSMakeRect(0, 0, 8, 1), NSMakeRect(2, 0, 4, 1)}, NSEvenOddWindingRule, "##....##"},
        {"inverted width cancels its twin", {NSMakeRect(4, 0, -2, 1), NSMakeRect(2, 0, 2, 1)}, NSEvenOddWindingRule, "........"},
        {"inverted width, non-zero", {NSMakeRect(4, 0, -2, 1), NSMakeRect(2, 0, 2, 1)}, NSNonZeroWindingRule, "..##...."},
        {"not a number is left out", {NSMakeRect(0, 0, NAN, 1), NSMakeRect(6, 0, 2, 1)}, NSNonZeroWindingRule, "......##"},
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 1);
        auto path = NSBezierPath::bezierPath();
        for (const NSRect& rect : c.rects)
            path->appendBezierPathWithRect(rect);
        path->setWindingRule(c.rule);
        NSColor::redColor()->set(canvas.context());
        path->fill(canvas.context());
        EXPECT_EQ(row(canvas, 0, 8), c.row) << c.name;
    }
}

TEST(NSBezierPath, StrokeIsCentredOnTheEdges)
{
    Canvas canvas(8, 8);
    NSColor::redColor()->set(canvas.context());
    // The edges lie at 2 and 6, and a width of 2 reaches one pixel to either side. That paints
    // pixels 1, 2, 5 and 6 and leaves 3 and 4 open. The bounds stay those of the path, without the
    // line width.
    auto path = NSBezierPath::bezierPathWithRect(NSMakeRect(2, 2, 4, 4));
    path->setLineWidth(2);
    path->stroke(canvas.context());
    const char* rows[] = {"........", ".######.", ".######.", ".##..##.", ".##..##.", ".######.", ".######.", "........"};
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(row(canvas, y, 8), rows[y]) << "row " << y;
    EXPECT_EQ(path->bounds(), NSMakeRect(2, 2, 4, 4));
}

TEST(NSBezierPath, DrawingLeavesTheCallersPathAndState)
{
    Canvas canvas(4, 1);
    // This rectangle is left pending across fillRect. The later cairo_fill paints pixel 3 only if
    // fillRect put the caller's path back.
    cairo_rectangle(canvas.context(), 3, 0, 1, 1);
    cairo_set_line_width(canvas.context(), 7);
    NSColor::redColor()->set(canvas.context());
    NSBezierPath::fillRect(canvas.context(), NSMakeRect(0, 0, 1, 1));
    EXPECT_EQ(cairo_get_line_width(canvas.context()), 7);
    cairo_fill(canvas.context());
    EXPECT_EQ(row(canvas, 0, 4), "#..#");
}

} // namespace
