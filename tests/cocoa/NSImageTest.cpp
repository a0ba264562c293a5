/*
 * Draws tiny bitmaps into cairo canvases and reads single pixels back, to check orientation,
 * cropping, refused arguments and compositing; the last test draws into an image instead. User
 * space and image coordinates have y going up, while canvas pixels and bitmap rows count from the
 * top, so tests that want an upright picture call flipToYUp before drawing. The corners of
 * quadrantImage have four different colours, so a flip or a wrong crop shows in one pixel.
 */
#include <Vantorel/Cocoa/NSBezierPath.h>
#include <Vantorel/Cocoa/NSColor.h>
#include <Vantorel/Cocoa/NSImage.h>

#include "Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// In the form Canvas::pixel returns, with alpha in the top byte and blue in the lowest. The
// bitmaps below are written in another order.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

// 2 x 2: top row red, green; bottom row blue, white (R, G, B, A bytes).
std::shared_ptr<NSImage> quadrantImage()
{
    // No planes are passed in, so the representation has its own memory to copy into. The sixteen
    // bytes go in at once, which needs rows packed at eight bytes.
    auto rep = NSBitmapImageRep::imageRepWithBitmapDataPlanes(nullptr, 2, 2, 8, 4, true, false, NSDeviceRGBColorSpace, 0, 0, 0);
    const unsigned char pixels[] = {0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(rep->bitmapData(), pixels, sizeof pixels);
    auto image = NSImage::imageWithSize({2, 2});
    image->addRepresentation(rep);
    return image;
}

TEST(NSImage, UserSpaceIsYUpSoAFlippedContextShowsTheImageUpsideDown)
{
    auto image = quadrantImage();
    Canvas yUp(2, 2);
    yUp.flipToYUp();
    // An empty source rectangle at zero stands for the whole image.
    image->drawInRectFromRectOperationFraction(yUp.context(), NSMakeRect(0, 0, 2, 2), NSZeroRect, NSCompositeSourceOver, 1);
    EXPECT_EQ(yUp.pixel(0, 0), kRed);
    EXPECT_EQ(yUp.pixel(1, 0), kGreen);
    EXPECT_EQ(yUp.pixel(0, 1), kBlue);

    Canvas yDown(2, 2);
    // Without the flip, y = 0 is the canvas's top row. The image's bottom edge belongs at y = 0,
    // so blue comes out on top.
    image->drawInRectFromRectOperationFraction(yDown.context(), NSMakeRect(0, 0, 2, 2), NSZeroRect, NSCompositeSourceOver, 1);
    EXPECT_EQ(yDown.pixel(0, 0), kBlue);
    EXPECT_EQ(yDown.pixel(0, 1), kRed);
}

TEST(NSImage, FromRectIsInImageCoordinatesMeasuredFromTheBottom)
{
    struct Case {
        NSRect from;
        uint32_t colour;
    };
    // The source origin is the bottom left corner: y = 1 is the upper row, so (0, 1) picks red and
    // not blue.
    const Case cases[] = {
        {NSMakeRect(0, 0, 1, 1), kBlue},
        {NSMakeRect(1, 0, 1, 1), kWhite},
        {NSMakeRect(0, 1, 1, 1), kRed},
        {NSMakeRect(1, 1, 1, 1), kGreen},
    };
    for (const Case& c : cases) {
        // The destination is the middle pixel of nine, which stays in the middle when the canvas
        // is flipped. Its neighbours show whether the crop spills over.
        Canvas canvas(3, 3);
        canvas.flipToYUp();
        quadrantImage()->drawInRectFromRectOperationFraction(canvas.context(), NSMakeRect(1, 1, 1, 1), c.from, NSCompositeCopy, 1);
        EXPECT_EQ(canvas.pixel(1, 1), c.colour) << c.from.origin.x << "," << c.from.origin.y;
        EXPECT_EQ(canvas.pixel(2, 1), 0u) << "outside the destination";
        EXPECT_EQ(canvas.pixel(1, 0), 0u) << "outside the destination";
    }
}

TEST(NSImage, NothingIsDrawnForEmptyOrInvertedRectanglesOrNoOpacity)
{
    struct Case {
        const char* name;
        NSRect rect, from;
        double fraction;
        // Kept as a plain integer so that the table can hold 99, which is no operation; the cast
        // happens at the call.
        int operation;
    };
    // With their signs turned round, the two negative rectangles would cover the whole canvas, so
    // code that normalised or mirrored them would be noticed at once.
    const Case cases[] = {
        {"negative width (would mirror)", NSMakeRect(4, 0, -4, 4), NSZeroRect, 1, NSCompositeSourceOver},
        {"negative height", NSMakeRect(0, 4, 4, -4), NSZeroRect, 1, NSCompositeSourceOver},
        {"zero width", NSMakeRect(0, 0, 0, 4), NSZeroRect, 1, NSCompositeSourceOver},
        {"not a number", NSMakeRect(0, 0, NAN, 4), NSZeroRect, 1, NSCompositeSourceOver},
        {"inverted source", NSMakeRect(0, 0, 4, 4), NSMakeRect(2, 0, -2, 2), 1, NSCompositeSourceOver},
        {"fraction 0", NSMakeRect(0, 0, 4, 4), NSZeroRect, 0, NSCompositeSourceOver},
        {"fraction not a number", NSMakeRect(0, 0, 4, 4), NSZeroRect, NAN, NSCompositeSourceOver},
        {"unknown operation", NSMakeRect(0, 0, 4, 4), NSZeroRect, 1, 99},
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 4);
        quadrantImage()->drawInRectFromRectOperationFraction(canvas.context(), c.rect, c.from,
                                                             static_cast<NSCompositingOperation>(c.operation), c.fraction);
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(canvas.pixel(i % 4, i / 4), 0u) << c.name << " at " << i % 4 << "," << i / 4;
    }
    // The rectangle, operation and fraction are valid here; only the bitmap is missing, and an
    // image without one draws nothing.
    Canvas canvas(1, 1);
    NSImage::imageWithSize({1, 1})->drawInRectFromRectOperationFraction(canvas.context(), NSMakeRect(0, 0, 1, 1), NSZeroRect,
                                                                       NSCompositeSourceOver, 1);
    EXPECT_EQ(canvas.pixel(0, 0), 0u) << "no representations";
}

TEST(NSImage, OperationAndFractionComposite)
{
    // A half-transparent blue pixel over opaque red.
    auto rep = NSBitmapImageRep::imageRepWithBitmapDataPlanes(nullptr, 1, 1, 8, 4, true, false, NSDeviceRGBColorSpace,
                                                              NSAlphaNonpremultipliedBitmapFormat, 0, 0);
    // Blue is at full strength with alpha 80 beside it, because this format is not premultiplied.
    // Read as premultiplied, the same bytes would have more blue than alpha.
    const unsigned char blue[] = {0, 0, 0xFF, 0x80};
    std::memcpy(rep->bitmapData(), blue, 4);
    auto image = NSImage::imageWithSize({1, 1});
    image->addRepresentation(rep);
    struct Case {
        NSCompositingOperation operation;
        double fraction;
        uint32_t pixel;
    };
    // Alpha 80 is about 0.502, so over red there remains 255 * 0.498 = 127, or 7F, and blue adds
    // 80. A fraction of 0.5 halves the alpha to about 0.251: red keeps BF and blue adds 40. Copy
    // replaces the red altogether, and drawing behind opaque red changes nothing.
    const Case cases[] = {
        {NSCompositeSourceOver, 1, 0xFF7F0080},
        {NSCompositeCopy, 1, 0x80000080},
        {NSCompositeSourceOver, 0.5, 0xFFBF0040},
        {NSCompositeDestinationOver, 1, kRed},
        {NSCompositeClear, 1, 0},
    };
    for (const Case& c : cases) {
        Canvas canvas(1, 1);
        NSColor::redColor()->set(canvas.context());
        cairo_paint(canvas.context());
        image->drawInRectFromRectOperationFraction(canvas.context(), NSMakeRect(0, 0, 1, 1), NSZeroRect, c.operation, c.fraction);
        // Channels are compared one by one with a tolerance of 1, because blending may round
        // either way. Comparing whole pixels would turn a difference of 1 in alpha into a huge
        // number.
        EXPECT_NEAR(double(canvas.pixel(0, 0) >> 24), double(c.pixel >> 24), 1) << c.operation << " " << c.fraction;
        EXPECT_NEAR(double(canvas.pixel(0, 0) >> 16 & 0xFF), double(c.pixel >> 16 & 0xFF), 1) << c.operation << " " << c.fraction;
        EXPECT_NEAR(double(canvas.pixel(0, 0) & 0xFF), double(c.pixel & 0xFF), 1) << c.operation << " " << c.fraction;
    }
}

TEST(NSImage, LockFocusDrawsYUpIntoARepOfTheImagesSize)
{
    auto image = NSImage::imageWithSize({4, 2});
    CGContextRef context = image->lockFocus();
    ASSERT_TRUE(context);
    EXPECT_EQ(image->lockFocus(), context) << "focused twice: the same context";
    NSColor::redColor()->set(context);
    // The unit square at the origin is the bottom left pixel, since a focused image has y going
    // up.
    NSBezierPath::fillRect(context, NSMakeRect(0, 0, 1, 1));
    image->unlockFocus();
    ASSERT_EQ(image->representations().size(), 1u);
    const auto& rep = image->representations().front();
    EXPECT_EQ(rep->pixelsWide(), 4);
    EXPECT_EQ(rep->pixelsHigh(), 2);
    // Bitmap row 0 is the top, so one row further on is the bottom of the two. This pointer and
    // rep are used again after the second focus, which must therefore draw into the same bitmap
    // and not a new one.
    const unsigned char* bottomRow = rep->bitmapData() + rep->bytesPerRow();
    EXPECT_EQ(bottomRow[0], 0xFF);
    EXPECT_EQ(bottomRow[3], 0xFF) << "the bottom left pixel is opaque red";
    EXPECT_EQ(rep->bitmapData()[3], 0) << "the top left stays transparent";

    // Focusing again draws over what is there.
    context = image->lockFocus();
    NSColor::blueColor()->set(context);
    // Column 3 in the upper row: the pixel diagonally opposite the red one, so the two drawings
    // cannot cover each other.
    NSBezierPath::fillRect(context, NSMakeRect(3, 1, 1, 1));
    image->unlockFocus();
    EXPECT_EQ(bottomRow[0], 0xFF);
    // Four bytes for each pixel: column 3 begins at byte 12, and blue is the third byte, at 14.
    EXPECT_EQ(rep->bitmapData()[4 * 3 + 2], 0xFF) << "top right is blue";

    // Half a unit still needs a pixel of its own, so a width of 3.5 takes 4 pixels; cutting it to
    // 3 would lose the edge.
    auto fractional = NSImage::imageWithSize({3.5, 2});
    ASSERT_TRUE(fractional->lockFocus());
    fractional->unlockFocus();
    EXPECT_EQ(fractional->representations().front()->pixelsWide(), 4) << "rounded up";
    // An image of zero width exists but cannot be focused, so the context has to be checked before
    // drawing.
    EXPECT_FALSE(NSImage::imageWithSize({0, 5})->lockFocus());
    EXPECT_FALSE(NSImage::imageWithSize({1e12, 5})->lockFocus()) << "too large for a bitmap";
    // A negative size is refused earlier: no image is made at all, so there is nothing to call
    // lockFocus on.
    EXPECT_FALSE(NSImage::imageWithSize({-1, 5}));
}

} // namespace
