// CoreGraphics as a plug-in uses it: bitmap contexts over its memory, the y-up user space, the
// graphics state, clipping and paths, checked pixel by pixel.
#include <Vantorel/System/CoreGraphics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// On a little-endian machine a pixel read as a uint32_t is 0xAARRGGBB with this layout, so opaque
// red is 0xFFFF0000 and opaque blue 0xFF0000FF.
constexpr CGBitmapInfo premultipliedBGRA = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;

// An 8 x 4 bitmap context over a buffer of the test's.
class Bitmap {
public:
    // The context draws straight into the vector's memory, so pixels must not be resized while the
    // context lives. A row is 8 pixels of 4 bytes, hence 32 bytes. The colour space can be
    // released at once because the context keeps what it needs of it.
    explicit Bitmap(CGBitmapInfo info = premultipliedBGRA)
    {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        context = CGBitmapContextCreate(pixels.data(), 8, 4, 8, 32, space, info);
        CGColorSpaceRelease(space);
    }
    ~Bitmap() { CGContextRelease(context); }

    // Row 0 is the top row of memory.
    uint32_t at(int x, int y) const { return pixels[size_t(y) * 8 + x]; }
    // Draws one row as text, with an x for each pixel that is not zero. Opaque black counts as
    // drawn too, since its alpha is set.
    std::string row(int y) const
    {
        std::string text;
        for (int x = 0; x < 8; ++x)
            text += at(x, y) ? 'x' : '.';
        return text;
    }

    std::vector<uint32_t> pixels = std::vector<uint32_t>(32, 0);
    CGContextRef context = nullptr;
};

// Compares exactly, without a tolerance, which works because the tests use whole numbers that a
// double holds precisely.
bool sameRect(CGRect a, CGRect b)
{
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width
        && a.size.height == b.size.height;
}

TEST(CoreGraphicsBitmap, LayoutsThatCairoDrawsAreMadeAndOthersRefused)
{
    // The contexts that are made need 4 rows of 16 bytes, 64 in all, well within these 256 bytes.
    // The very tall case would not fit, but it must be refused before any memory is used.
    std::vector<uint32_t> memory(64);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    // A row of 4 pixels needs 16 bytes. A row length of 0 asks the call to choose, 12 is too
    // short, and 18 is long enough but not a multiple of the 4-byte pixel.
    const struct {
        const char* name;
        size_t width, height, bitsPerComponent, bytesPerRow;
        CGColorSpaceRef space;
        CGBitmapInfo info;
        bool made;
    } cases[] = {
        {"premultiplied first, little", 4, 4, 8, 16, rgb, premultipliedBGRA, true},
        {"premultiplied first, default order", 4, 4, 8, 16, rgb, kCGImageAlphaPremultipliedFirst, true},
        {"skip first, little", 4, 4, 8, 16, rgb, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder32Little, true},
        {"shortest rows chosen", 4, 4, 8, 0, rgb, premultipliedBGRA, true},
        {"big-endian words", 4, 4, 8, 16, rgb, kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Big, false},
        {"alpha last", 4, 4, 8, 16, rgb, kCGImageAlphaPremultipliedLast, false},
        {"no alpha, 24 bits", 4, 4, 8, 16, rgb, kCGImageAlphaNone, false},
        {"16-bit words", 4, 4, 5, 16, rgb, kCGImageAlphaNoneSkipFirst | kCGBitmapByteOrder16Little, false},
        {"float components", 4, 4, 8, 16, rgb, premultipliedBGRA | kCGBitmapFloatComponents, false},
        {"no colour space", 4, 4, 8, 16, nullptr, premultipliedBGRA, false},
        {"zero width", 0, 4, 8, 16, rgb, premultipliedBGRA, false},
        {"rows too short", 4, 4, 8, 12, rgb, premultipliedBGRA, false},
        {"rows not of whole words", 4, 4, 8, 18, rgb, premultipliedBGRA, false},
        {"too tall", 4, 40000, 8, 16, rgb, premultipliedBGRA, false},
    };
    for (const auto& c : cases) {
        CGContextRef context = CGBitmapContextCreate(memory.data(), c.width, c.height, c.bitsPerComponent, c.bytesPerRow,
            c.space, c.info);
        EXPECT_EQ(context != nullptr, c.made) << c.name;
        if (context) {
            EXPECT_EQ(CGBitmapContextGetData(context), memory.data()) << c.name;
            // This holds for every context that is made, including the one that passed 0 and had
            // its row length chosen.
            EXPECT_EQ(CGBitmapContextGetBytesPerRow(context), 16u) << c.name;
            EXPECT_EQ(CGBitmapContextGetBitmapInfo(context), c.info) << c.name;
        }
        // Refused cases pass null here, which the release must accept.
        CGContextRelease(context);
    }
    CGColorSpaceRelease(rgb);
}

TEST(CoreGraphicsBitmap, AccessorsDescribeTheBitmapAndAnswerZeroForOtherContexts)
{
    Bitmap b;
    ASSERT_NE(b.context, nullptr);
    EXPECT_EQ(CGBitmapContextGetWidth(b.context), 8u);
    EXPECT_EQ(CGBitmapContextGetHeight(b.context), 4u);
    EXPECT_EQ(CGBitmapContextGetBitsPerPixel(b.context), 32u);
    EXPECT_EQ(CGBitmapContextGetBitsPerComponent(b.context), 8u);
    // A null context stands in for one that is not a bitmap: pointers come back null and numbers
    // zero.
    EXPECT_EQ(CGBitmapContextGetData(nullptr), nullptr);
    EXPECT_EQ(CGBitmapContextGetWidth(nullptr), 0u);
    EXPECT_EQ(CGBitmapContextGetBitmapInfo(nullptr), 0u);
}

TEST(CoreGraphicsBitmap, ContextWithoutMemoryOwnsItsOwn)
{
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    // With null memory and a row length of 0, the call allocates the pixels and picks the row
    // length itself.
    CGContextRef c = CGBitmapContextCreate(nullptr, 3, 2, 8, 0, rgb, premultipliedBGRA);
    ASSERT_NE(c, nullptr);
    const auto* data = static_cast<const uint32_t*>(CGBitmapContextGetData(c));
    ASSERT_NE(data, nullptr);
    // Memory the context allocates must start out cleared, because a plug-in may draw over only
    // part of it.
    EXPECT_EQ(data[0], 0u);
    CGContextSetRGBFillColor(c, 0, 0, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 3, 2));
    // With rows of 3 pixels, index 5 is the last pixel of the second row, so the fill must have
    // covered the whole bitmap.
    EXPECT_EQ(data[5], 0xFF0000FFu);
    // A retained context keeps its memory past the first release.
    CGContextRetain(c);
    // The count goes from 2 to 1 here, so the pixels must still be readable; the second release
    // frees them.
    CGContextRelease(c);
    EXPECT_EQ(data[5], 0xFF0000FFu);
    CGContextRelease(c);
    CGColorSpaceRelease(rgb);
}

TEST(CoreGraphicsDrawing, UserSpaceIsYUpFromTheBottomRow)
{
    Bitmap b;
    CGContextSetRGBFillColor(b.context, 1, 0, 0, 1);
    // The rectangle covers y 0 to 1 in user space, which is the bottom row of the picture and so
    // row 3, the last in memory.
    CGContextFillRect(b.context, CGRectMake(0, 0, 2, 1));
    EXPECT_EQ(b.at(0, 3), 0xFFFF0000u);
    EXPECT_EQ(b.row(3), "xx......");
    EXPECT_EQ(b.row(0), "........");
    // The transform must read as the identity although memory runs from the top down; the flip
    // between the two is not to show in what the plug-in gets.
    const CGAffineTransform m = CGContextGetCTM(b.context);
    EXPECT_EQ(m.a, 1);
    EXPECT_EQ(m.b, 0);
    EXPECT_EQ(m.c, 0);
    EXPECT_EQ(m.d, 1);
    EXPECT_EQ(m.tx, 0);
    EXPECT_EQ(m.ty, 0);
}

TEST(CoreGraphicsDrawing, TheTransformHandedOutIsTheOneDrawnWith)
{
    Bitmap b;
    // The scale applies inside the translated space, so a point (x, y) lands at (2x + 3, 1 - y).
    // In the opposite order the offset would be scaled as well and tx would be 6.
    CGContextTranslateCTM(b.context, 3, 1);
    CGContextScaleCTM(b.context, 2, -1);
    const CGAffineTransform m = CGContextGetCTM(b.context);
    EXPECT_EQ(m.a, 2);
    EXPECT_EQ(m.d, -1);
    EXPECT_EQ(m.tx, 3);
    EXPECT_EQ(m.ty, 1);
    // (0, -1)..(1, 0) maps to x 3..5 and y-up 1..2, which is the third row of memory.
    CGContextSetRGBFillColor(b.context, 0, 1, 0, 1);
    CGContextFillRect(b.context, CGRectMake(0, -1, 1, 1));
    EXPECT_EQ(b.row(2), "...xx...");
    EXPECT_EQ(b.at(3, 2), 0xFF00FF00u);
}

TEST(CoreGraphicsDrawing, ClipToRectsKeepsTheirUnionAndNoRectsClipEverything)
{
    Bitmap b;
    // The second rectangle has negative sizes and stands for x 4 to 6 and y 2 to 3, which is
    // memory row 1. The third has no width and must add nothing, neither to the clip nor to its
    // bounding box.
    const CGRect rects[] = {CGRectMake(0, 0, 2, 4), CGRectMake(6, 3, -2, -1), CGRectMake(7, 0, 0, 4)};
    // A clip can only be narrowed, so the saved state is the way back to the whole bitmap for the
    // second half of the test.
    CGContextSaveGState(b.context);
    CGContextClipToRects(b.context, rects, 3);
    const CGRect box = CGContextGetClipBoundingBox(b.context);
    EXPECT_TRUE(sameRect(box, CGRectMake(0, 0, 6, 4)));
    CGContextSetRGBFillColor(b.context, 1, 1, 1, 1);
    // Far larger than the bitmap, so the clip alone decides which pixels are set.
    CGContextFillRect(b.context, CGRectMake(-10, -10, 100, 100));
    EXPECT_EQ(b.row(0), "xx......");
    EXPECT_EQ(b.row(1), "xx..xx..");
    EXPECT_EQ(b.row(3), "xx......");
    CGContextRestoreGState(b.context);
    EXPECT_TRUE(sameRect(CGContextGetClipBoundingBox(b.context), CGRectMake(0, 0, 8, 4)));
    // A count of 0 leaves an empty clip, not an unchanged one. The fill that follows must draw
    // nothing, so row 2 still shows just the two pixels of the earlier fill.
    CGContextClipToRects(b.context, rects, 0);
    CGContextFillRect(b.context, CGRectMake(0, 0, 8, 4));
    EXPECT_EQ(b.row(2), "xx......");
}

TEST(CoreGraphicsDrawing, RestoreBringsBackColoursAndAnUnmatchedRestoreIsHarmless)
{
    Bitmap b;
    CGContextSetRGBFillColor(b.context, 1, 0, 0, 1);
    CGContextSaveGState(b.context);
    CGContextSetRGBFillColor(b.context, 0, 0, 1, 1);
    CGContextRestoreGState(b.context);
    // More restores than saves: the context must keep drawing.
    CGContextRestoreGState(b.context);
    CGContextRestoreGState(b.context);
    // y 3 to 4 is the top row. Red proves both that the restore undid the blue and that the extra
    // restores left the context usable.
    CGContextFillRect(b.context, CGRectMake(0, 3, 1, 1));
    EXPECT_EQ(b.at(0, 0), 0xFFFF0000u);
}

TEST(CoreGraphicsDrawing, StrokeRectCentresTheLineOnTheEdges)
{
    Bitmap b;
    CGContextSetRGBStrokeColor(b.context, 0, 0, 1, 1);
    CGContextSetLineWidth(b.context, 2);
    // The line reaches 1 unit to each side of the edges of x 1 to 5 and y 1 to 4. It covers x 0 to
    // 6 and y 0 to 5, cut off at the bitmap's top, and leaves a hole at x 2 to 4 and y 2 to 3.
    // That hole is the gap in memory row 1.
    CGContextStrokeRect(b.context, CGRectMake(1, 1, 4, 3));
    EXPECT_EQ(b.row(0), "xxxxxx..");
    EXPECT_EQ(b.row(1), "xx..xx..");
    EXPECT_EQ(b.row(2), "xxxxxx..");
    EXPECT_EQ(b.row(3), "xxxxxx..");
    EXPECT_EQ(b.at(0, 0), 0xFF0000FFu);
}

TEST(CoreGraphicsDrawing, ANullContextIsTakenQuietly)
{
    CGContextSaveGState(nullptr);
    CGContextRestoreGState(nullptr);
    CGContextTranslateCTM(nullptr, 1, 1);
    CGContextScaleCTM(nullptr, 2, 2);
    CGContextClipToRect(nullptr, CGRectMake(0, 0, 1, 1));
    // The rectangles are null as well while the count says 3, so the call must give up before it
    // reads them.
    CGContextClipToRects(nullptr, nullptr, 3);
    CGContextSetRGBFillColor(nullptr, 1, 1, 1, 1);
    CGContextSetRGBStrokeColor(nullptr, 1, 1, 1, 1);
    CGContextSetLineWidth(nullptr, 3);
    CGContextFillRect(nullptr, CGRectMake(0, 0, 1, 1));
    CGContextStrokeRect(nullptr, CGRectMake(0, 0, 1, 1));
    CGContextRelease(nullptr);
    EXPECT_EQ(CGContextRetain(nullptr), nullptr);
    // Getters must still answer something for a null context: the null rectangle for the clip and
    // the identity for the transform.
    EXPECT_TRUE(CGRectIsNull(CGContextGetClipBoundingBox(nullptr)));
    const CGAffineTransform m = CGContextGetCTM(nullptr);
    EXPECT_EQ(m.a, 1);
    EXPECT_EQ(m.ty, 0);
}

TEST(CoreGraphicsGeometry, RectangleFunctionsStandardizeFirst)
{
    // Negative sizes run back from the origin, so this is x 6 to 10 and y 15 to 20. Each function
    // must answer for that rectangle, and the offset one comes back with its sizes positive.
    const CGRect r = CGRectMake(10, 20, -4, -5);
    EXPECT_EQ(CGRectGetMinX(r), 6);
    EXPECT_EQ(CGRectGetMaxX(r), 10);
    EXPECT_EQ(CGRectGetMinY(r), 15);
    EXPECT_EQ(CGRectGetMaxY(r), 20);
    EXPECT_EQ(CGRectGetWidth(r), 4);
    EXPECT_TRUE(sameRect(CGRectOffset(r, 1, 2), CGRectMake(7, 17, 4, 5)));
    EXPECT_TRUE(CGRectIsEmpty(CGRectMake(1, 1, 0, 3)));
    // A negative size does not make a rectangle empty; only a zero size does once it is
    // standardized.
    EXPECT_FALSE(CGRectIsEmpty(r));
    // The null rectangle means no rectangle at all, so moving it must not turn it into an ordinary
    // one.
    EXPECT_TRUE(CGRectIsNull(CGRectOffset(CGRectNull, 5, 5)));
}

TEST(CoreGraphicsPaths, BoundingBoxHoldsEveryRectangleAfterItsTransform)
{
    CGMutablePathRef path = CGPathCreateMutable();
    EXPECT_TRUE(CGPathIsEmpty(path));
    // An empty path has the null rectangle as its box, not a zero one at the origin, which would
    // pull the origin into later unions.
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(path)));
    CGPathAddRect(path, nullptr, CGRectMake(10, 5, 40, 20));
    EXPECT_TRUE(sameRect(CGPathGetBoundingBox(path), CGRectMake(10, 5, 40, 20)));
    // Maps (x, y) to (-y, x), so the 2 by 100 rectangle becomes x -100 to 0 and y 0 to 2. Joined
    // with x 10 to 50 and y 5 to 25, the box is x -100 to 50 and y 0 to 25, which is 150 by 25.
    const CGAffineTransform quarterTurn = {0, 1, -1, 0, 0, 0};
    CGPathAddRect(path, &quarterTurn, CGRectMake(0, 0, 2, 100));
    EXPECT_TRUE(sameRect(CGPathGetBoundingBox(path), CGRectMake(-100, 0, 150, 25)));
    EXPECT_FALSE(CGPathIsEmpty(path));
    CGPathRetain(path);
    CGPathRelease(path);
    // The retain and release cancel out, so the path must keep its rectangles until the next
    // release drops the last reference.
    EXPECT_FALSE(CGPathIsEmpty(path));
    CGPathRelease(path);
    // Released and foreign paths are not followed.
    EXPECT_TRUE(CGPathIsEmpty(path));
    CGPathRelease(path);
    CGPathAddRect(path, nullptr, CGRectMake(0, 0, 1, 1));
    // Ordinary zeroed memory that was never a path; it must get the same answer as null.
    long notAPath[4] = {};
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(reinterpret_cast<CGPathRef>(notAPath))));
    EXPECT_TRUE(CGRectIsNull(CGPathGetBoundingBox(nullptr)));
}

} // namespace
