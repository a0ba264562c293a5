/*
 * Checks how colours store their components, convert between colour spaces and paint through a
 * cairo context. Conversions are read back as components or as the text made by bgcolorText, and
 * painting is read back from the pixels of a small Canvas. Pattern colours take their image from
 * imageOfPixels, which fills a bitmap by hand. Canvas pixels are premultiplied, with alpha in the
 * top byte, while the bitmaps here are given as red, green, blue, alpha.
 */
#include <Vantorel/Cocoa/NSColor.h>
#include <Vantorel/Cocoa/NSImage.h>

#include "Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a host writes into a "bgcolor" attribute: the colour in calibrated RGB, each component
// times 255 truncated, as #RRGGBB; "nil" when the colour has no RGB form.
std::string bgcolorText(const std::shared_ptr<NSColor>& color)
{
    // The conversion comes first because a colour in the white space or a pattern has no RGB
    // components of its own to read.
    auto rgb = color->colorUsingColorSpaceName(NSCalibratedRGBColorSpace);
    if (!rgb)
        return "nil";
    // Room for "#", six digits and the final zero. Components stay within 0 and 1, so none needs
    // more than two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%.2X%.2X%.2X", unsigned(rgb->redComponent() * 255.0),
                  unsigned(rgb->greenComponent() * 255.0), unsigned(rgb->blueComponent() * 255.0));
    return text;
}

// Takes pixels as 0xRRGGBBAA, top row first, and writes the highest byte first, so red comes first
// in memory. The bytes run on without a gap between rows, so rows must be packed, and the list
// must not hold more than width times height pixels.
std::shared_ptr<NSImage> imageOfPixels(int width, int height, std::initializer_list<uint32_t> rgbaRowsTopFirst)
{
    auto rep = NSBitmapImageRep::imageRepWithBitmapDataPlanes(nullptr, width, height, 8, 4, true, false, NSDeviceRGBColorSpace, 0, 0, 0);
    unsigned char* byte = rep->bitmapData();
    for (uint32_t rgba : rgbaRowsTopFirst) {
        for (int shift = 24; shift >= 0; shift -= 8)
            *byte++ = static_cast<unsigned char>(rgba >> shift);
    }
    auto image = NSImage::imageWithSize(rep->size());
    image->addRepresentation(rep);
    return image;
}

TEST(NSColor, ComponentsAreClampedToUnitRangeAndNaNBecomesZero)
{
    struct Case {
        double given;
        double stored;
    };
    // Infinities go to the nearer end of the range. NaN is neither below 0 nor above 1, so a plain
    // comparison with the limits would let it through; it has to become 0 separately.
    const Case cases[] = {{-0.5, 0}, {0, 0}, {0.25, 0.25}, {1, 1}, {1.5, 1}, {kNaN, 0}, {-INFINITY, 0}, {INFINITY, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        auto rgb = NSColor::colorWithCalibratedRedGreenBlueAlpha(c.given, c.given, c.given, c.given);
        EXPECT_EQ(rgb->redComponent(), c.stored);
        EXPECT_EQ(rgb->greenComponent(), c.stored);
        EXPECT_EQ(rgb->blueComponent(), c.stored);
        EXPECT_EQ(rgb->alphaComponent(), c.stored);
        auto white = NSColor::colorWithCalibratedWhiteAlpha(c.given, c.given);
        EXPECT_EQ(white->whiteComponent(), c.stored);
        EXPECT_EQ(white->alphaComponent(), c.stored);
        // Changing only the alpha of an existing colour must clamp in the same way as making a new
        // one.
        EXPECT_EQ(NSColor::blackColor()->colorWithAlphaComponent(c.given)->alphaComponent(), c.stored);
    }
}

TEST(NSColor, ConversionsBetweenSpacesAndTheBgcolorText)
{
    auto calibrated = NSColor::colorWithCalibratedRedGreenBlueAlpha(1, 0.5, 0.2, 0.3);
    EXPECT_EQ(calibrated->colorUsingColorSpaceName(NSCalibratedRGBColorSpace), calibrated) << "already there: the same object";

    auto device = NSColor::colorWithDeviceRedGreenBlueAlpha(0.2, 0.4, 0.6, 1);
    auto converted = device->colorUsingColorSpaceName(NSCalibratedRGBColorSpace);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->colorSpaceName(), NSCalibratedRGBColorSpace);
    // Going from device to calibrated RGB leaves the number exactly as it was, hence no tolerance.
    EXPECT_EQ(converted->blueComponent(), 0.6);

    auto gray = NSColor::colorWithCalibratedRedGreenBlueAlpha(0.5, 0.5, 0.5, 1)->colorUsingColorSpaceName(NSCalibratedWhiteColorSpace);
    ASSERT_TRUE(gray);
    // Equal components of 0.5 give a white of 0.5, with a little room for rounding in the sum.
    EXPECT_NEAR(gray->whiteComponent(), 0.5, 1e-12);

    auto pattern = NSColor::colorWithPatternImage(imageOfPixels(1, 1, {0xFF0000FF}));
    ASSERT_TRUE(pattern);
    EXPECT_FALSE(pattern->colorUsingColorSpaceName(NSDeviceRGBColorSpace));
    // An unknown space name gives null, as a conversion that is impossible does.
    EXPECT_FALSE(calibrated->colorUsingColorSpaceName("NSNoSuchColorSpace"));
    EXPECT_EQ(pattern->redComponent(), 0) << "a pattern has no RGB components";

    struct Case {
        std::shared_ptr<NSColor> color;
        const char* text;
    };
    // Alpha has no part in the text, so a fully transparent white is still #FFFFFF. Gray is 0.5,
    // and 0.5 * 255 = 127.5 is cut to 127, which is 7F.
    const Case cases[] = {
        {NSColor::whiteColor(), "#FFFFFF"},
        {NSColor::blackColor(), "#000000"},
        {NSColor::colorWithCalibratedRedGreenBlueAlpha(1, 1, 1, 0), "#FFFFFF"},
        {NSColor::colorWithCalibratedRedGreenBlueAlpha(0x12 / 255.0, 0xAB / 255.0, 0xFE / 255.0, 1), "#12ABFE"},
        {NSColor::grayColor(), "#7F7F7F"},
        {pattern, "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bgcolorText(c.color), c.text) << c.color->colorSpaceName();
}

TEST(NSColor, NamedColoursAreSharedObjectsInTheirSpaces)
{
    EXPECT_EQ(NSColor::blackColor(), NSColor::blackColor());
    EXPECT_EQ(NSColor::blackColor()->colorSpaceName(), NSCalibratedWhiteColorSpace);
    EXPECT_EQ(NSColor::redColor()->colorSpaceName(), NSCalibratedRGBColorSpace);
    EXPECT_TRUE(NSColor::grayColor()->isEqual(*NSColor::colorWithCalibratedWhiteAlpha(0.5, 1)));
    // Equality includes the space: the same gray written in RGB is a different colour.
    EXPECT_FALSE(NSColor::grayColor()->isEqual(*NSColor::colorWithCalibratedRedGreenBlueAlpha(0.5, 0.5, 0.5, 1)));
    EXPECT_FALSE(NSColor::colorWithPatternImage(nullptr));
    // An image without width cannot be tiled, so no colour is made from it, just as for a null
    // image.
    EXPECT_FALSE(NSColor::colorWithPatternImage(NSImage::imageWithSize({0, 3})));
}

TEST(NSColor, SetMakesTheFillSourcePremultiplied)
{
    struct Case {
        std::shared_ptr<NSColor> color;
        uint32_t pixel;
    };
    // Blue at half alpha gives 0.5 * 255 = 127.5, rounded to 80 in the alpha byte and again in the
    // blue byte, because the colour is multiplied by its alpha. Gray becomes 80 here but 7F in the
    // attribute text, since painting rounds and the text truncates.
    const Case cases[] = {
        {NSColor::redColor(), 0xFFFF0000},
        {NSColor::colorWithDeviceRedGreenBlueAlpha(0, 0, 1, 0.5), 0x80000080},
        {NSColor::grayColor(), 0xFF808080},
        {NSColor::clearColor(), 0x00000000},
    };
    for (const Case& c : cases) {
        Canvas canvas(1, 1);
        c.color->set(canvas.context());
        cairo_paint(canvas.context());
        EXPECT_EQ(canvas.pixel(0, 0), c.pixel) << c.color->colorSpaceName();
    }
}

TEST(NSColor, APatternTooLargeForASurfaceFillsNothingAndKeepsTheContext)
{
    Canvas canvas(1, 1);
    // The image can be made with this width, but a surface of a thousand million pixels cannot.
    // The failure must stay out of the context, because a cairo context that has once gone into an
    // error ignores later drawing.
    NSColor::colorWithPatternImage(NSImage::imageWithSize({1e9, 1}))->set(canvas.context());
    cairo_paint(canvas.context());
    EXPECT_EQ(canvas.pixel(0, 0), 0u);
    EXPECT_EQ(cairo_status(canvas.context()), CAIRO_STATUS_SUCCESS);
    // Painting red afterwards proves that the context still works.
    NSColor::redColor()->set(canvas.context());
    cairo_paint(canvas.context());
    EXPECT_EQ(canvas.pixel(0, 0), 0xFFFF0000u);
}

TEST(NSColor, PatternTilesItsImageUpright)
{
    // Top row red, bottom row blue; two columns: the left ones opaque, the right ones transparent.
    auto image = imageOfPixels(2, 2, {0xFF0000FF, 0x00000000, 0x0000FFFF, 0x00000000});
    // The canvas is not flipped to y up, and the image's top row must still land on pixel row 0.
    // Four by four pixels hold the tile twice in both directions.
    Canvas canvas(4, 4);
    NSColor::colorWithPatternImage(image)->set(canvas.context());
    cairo_paint(canvas.context());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Odd columns are transparent; in even columns the row decides. Pixel (2, 3) has an
            // even column and an odd row, so it is blue.
            const uint32_t expected = x % 2 ? 0 : (y % 2 ? 0xFF0000FF : 0xFFFF0000);
            EXPECT_EQ(canvas.pixel(x, y), expected) << x << "," << y;
        }
    }
}

} // namespace
