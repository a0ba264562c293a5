/*
 * Checks bitmap reps by comparing their raw bytes with cairo's pixel words, in both directions.
 * kFormats pairs the bytes of a format with the premultiplied word for the same colour; one test
 * draws the bytes to get the word, another writes the word through a focused image to get the
 * bytes. Further tests cover who owns the pixel memory, which layouts are refused, PNG output and
 * copying part of a surface.
 */
#include <Vantorel/Cocoa/NSBitmapImageRep.h>
#include <Vantorel/Cocoa/NSImage.h>

#include "Canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::array<unsigned char, 4>;

std::shared_ptr<NSBitmapImageRep> ownedRep(int width, int height, unsigned format = 0)
{
    // No planes means the rep allocates its own memory. The two trailing zeros leave the row
    // length and the bits per pixel to the rep; a width of 64 then gives rows of 256 bytes.
    return NSBitmapImageRep::imageRepWithBitmapDataPlanes(nullptr, width, height, 8, 4, true, false, NSDeviceRGBColorSpace, format, 0, 0);
}

Bytes bytesAt(const NSBitmapImageRep& rep, int x, int y)
{
    Bytes bytes;
    // Goes by bytesPerRow and not by 4 * width, since rows may end in padding.
    std::memcpy(bytes.data(), rep.bitmapData() + y * rep.bytesPerRow() + 4 * x, 4);
    return bytes;
}

// One colour in every format: memory bytes and the premultiplied cairo word they stand for.
struct FormatCase {
    const char* name;
    unsigned format;
    Bytes bytes;
    uint32_t word;
};
// Straight colours are scaled by alpha to get the word: with alpha 0x80, 0xFF becomes 0x80 and
// 0x80 becomes 0x40, as 128 * 128 / 255 is about 64. The reverse has to round: 64 * 255 / 128 is
// 127.5, and the expected byte is 0x80. With alpha 0 there is nothing to divide by, and the bytes
// must come out as zeros.
const FormatCase kFormats[] = {
    {"RGBA premultiplied", 0, {0x80, 0x40, 0x20, 0x80}, 0x80804020},
    {"ARGB premultiplied", NSAlphaFirstBitmapFormat, {0x80, 0x80, 0x40, 0x20}, 0x80804020},
    {"RGBA straight", NSAlphaNonpremultipliedBitmapFormat, {0xFF, 0x80, 0x00, 0x80}, 0x80804000},
    {"ARGB straight", NSAlphaFirstBitmapFormat | NSAlphaNonpremultipliedBitmapFormat, {0x80, 0xFF, 0x80, 0x00}, 0x80804000},
    {"opaque ARGB", NSAlphaFirstBitmapFormat, {0xFF, 0x11, 0x22, 0x33}, 0xFF112233},
    {"transparent straight", NSAlphaNonpremultipliedBitmapFormat, {0x00, 0x00, 0x00, 0x00}, 0x00000000},
};

TEST(NSBitmapImageRep, EachFormatDrawsAsItsColour)
{
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        auto rep = ownedRep(1, 1, c.format);
        std::memcpy(rep->bitmapData(), c.bytes.data(), 4);
        // The canvas starts transparent, so drawing over it leaves the source's premultiplied word
        // unchanged.
        Canvas canvas(1, 1);
        rep->drawInRect(canvas.context(), NSMakeRect(0, 0, 1, 1));
        EXPECT_EQ(canvas.pixel(0, 0), c.word);
    }
}

TEST(NSBitmapImageRep, DrawingIntoAFocusedImageStoresEachFormat)
{
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(c.name);
        auto rep = ownedRep(1, 1, c.format);
        auto image = NSImage::imageWithSize(rep->size());
        image->addRepresentation(rep);
        CGContextRef context = image->lockFocus();
        ASSERT_TRUE(context);
        cairo_surface_t* target = cairo_get_target(context);
        // The pixel is written behind cairo's back. cairo asks for a flush before its memory is
        // touched and for mark_dirty afterwards; otherwise pending drawing or cached content could
        // hide the write.
        cairo_surface_flush(target);
        std::memcpy(cairo_image_surface_get_data(target), &c.word, 4);
        cairo_surface_mark_dirty(target);
        // The rep's bytes are read only after this call, when the drawing has to be stored in the
        // rep's own format.
        image->unlockFocus();
        EXPECT_EQ(bytesAt(*rep, 0, 0), c.bytes);
    }
}

TEST(NSBitmapImageRep, OwnedMemoryStartsTransparentAndGivenMemoryIsUsedInPlace)
{
    auto owned = ownedRep(64, 32);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->bytesPerRow(), 256);
    const std::vector<unsigned char> zeros(256 * 32, 0);
    EXPECT_EQ(std::memcmp(owned->bitmapData(), zeros.data(), zeros.size()), 0);

    // Two pixels wide with rows of 12 bytes: the padding must be skipped.
    std::vector<unsigned char> memory(24, 0xEE);
    const Bytes red = {0xFF, 0, 0, 0xFF}, blue = {0, 0, 0xFF, 0xFF};
    std::memcpy(&memory[0], red.data(), 4);
    std::memcpy(&memory[4], red.data(), 4);
    std::memcpy(&memory[12], blue.data(), 4);
    std::memcpy(&memory[16], blue.data(), 4);
    unsigned char* planes[] = {memory.data()};
    auto wrapped = NSBitmapImageRep::imageRepWithBitmapDataPlanes(planes, 2, 2, 8, 4, true, false, NSCalibratedRGBColorSpace, 0, 12, 32);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->bitmapData(), memory.data());
    EXPECT_EQ(wrapped->bytesPerRow(), 12);

    Canvas canvas(2, 2);
    // With y pointing up, the rep must still put its first row at the top, so canvas row 0 is red
    // and row 1 blue.
    canvas.flipToYUp();
    wrapped->drawInRect(canvas.context(), NSMakeRect(0, 0, 2, 2));
    EXPECT_EQ(canvas.pixel(1, 0), 0xFFFF0000u) << "the first row is the top row";
    EXPECT_EQ(canvas.pixel(1, 1), 0xFF0000FFu);
    wrapped.reset();
    EXPECT_EQ(memory[0], 0xFF) << "wrapped memory is not the rep's to free";
}

TEST(NSBitmapImageRep, LayoutsAndSizesItDoesNotMakeAnswerNull)
{
    struct Case {
        const char* name;
        int width, height, bitsPerSample, samplesPerPixel;
        bool hasAlpha, isPlanar;
        const char* space;
        unsigned format;
        long bytesPerRow;
        int bitsPerPixel;
    };
    // Each case leaves a working layout only in the respect its name gives. Four pixels need 4 * 4
    // = 16 bytes a row, so 15 is the longest row length that is too short.
    const Case cases[] = {
        {"zero width", 0, 1, 8, 4, true, false, NSDeviceRGBColorSpace, 0, 0, 0},
        {"negative height", 1, -1, 8, 4, true, false, NSDeviceRGBColorSpace, 0, 0, 0},
        {"beyond the limit", NSBitmapImageRep::kMaxDimension + 1, 1, 8, 4, true, false, NSDeviceRGBColorSpace, 0, 0, 0},
        {"16-bit samples", 1, 1, 16, 4, true, false, NSDeviceRGBColorSpace, 0, 0, 0},
        {"no alpha", 1, 1, 8, 3, false, false, NSDeviceRGBColorSpace, 0, 0, 0},
        {"planar", 1, 1, 8, 4, true, true, NSDeviceRGBColorSpace, 0, 0, 0},
        {"float samples", 1, 1, 8, 4, true, false, NSDeviceRGBColorSpace, NSFloatingPointSamplesBitmapFormat, 0, 0},
        {"rows shorter than the pixels", 4, 1, 8, 4, true, false, NSDeviceRGBColorSpace, 0, 15, 0},
        {"negative row length", 4, 1, 8, 4, true, false, NSDeviceRGBColorSpace, 0, -16, 0},
        {"24 bits per pixel", 1, 1, 8, 4, true, false, NSDeviceRGBColorSpace, 0, 0, 24},
        {"white space", 1, 1, 8, 4, true, false, NSCalibratedWhiteColorSpace, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(NSBitmapImageRep::imageRepWithBitmapDataPlanes(nullptr, c.width, c.height, c.bitsPerSample, c.samplesPerPixel,
                                                                    c.hasAlpha, c.isPlanar, c.space, c.format, c.bytesPerRow,
                                                                    c.bitsPerPixel))
            << c.name;
    }
    // The limit itself is still accepted, which with the case one past it fixes the bound from
    // both sides.
    EXPECT_TRUE(ownedRep(NSBitmapImageRep::kMaxDimension, 1));
}

TEST(NSBitmapImageRep, PNGKeepsColoursAndAlpha)
{
    auto rep = ownedRep(2, 1, NSAlphaNonpremultipliedBitmapFormat);
    // Opaque red, then blue at alpha 0x80, both straight. cairo premultiplies when it decodes, so
    // the second pixel is expected as 0x80000080.
    const unsigned char pixels[] = {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x80};
    std::memcpy(rep->bitmapData(), pixels, sizeof pixels);
    auto png = rep->representationUsingType(NSPNGFileType);
    ASSERT_TRUE(png);
    ASSERT_GT(png->length(), 8u);
    EXPECT_EQ(std::memcmp(png->bytes(), "\x89PNG\r\n\x1a\n", 8), 0);

    // cairo pulls the PNG through a plain C callback, and a lambda converts to one only without
    // captures. The read position therefore travels in this struct through the closure pointer.
    struct Reader {
        const uint8_t* bytes;
        size_t left;
    } reader{png->bytes(), png->length()};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto* r = static_cast<Reader*>(closure);
            // A request for more than is left must be an error: the memcpy would read past the PNG
            // data, and left would wrap round.
            if (length > r->left)
                return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, r->bytes, length);
            r->bytes += length;
            r->left -= length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    ASSERT_EQ(cairo_surface_status(decoded), CAIRO_STATUS_SUCCESS);
    const auto* words = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(decoded));
    EXPECT_EQ(words[0], 0xFFFF0000u);
    EXPECT_EQ(words[1], 0x80000080u);
    cairo_surface_destroy(decoded);

    EXPECT_FALSE(rep->representationUsingType(NSJPEGFileType));
}

TEST(NSBitmapImageRep, CopiesARectangleOfASurfaceOutsideReadingTransparent)
{
    Canvas canvas(3, 3);
    // Each pixel spells its own position, x in red and y in green, so a wrong offset shows in the
    // copied bytes.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x)
            canvas.setPixel(x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8);
    }
    // Rep pixel (x, y) comes from surface pixel (x - 1, y + 1). So (2, 1) reads (1, 2), while
    // column 0 and row 2 fall outside the 3 by 3 surface.
    auto rep = NSBitmapImageRep::imageRepWithSurfaceRect(canvas.surface(), -1, 1, 3, 3);
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->pixelsWide(), 3);
    EXPECT_EQ(bytesAt(*rep, 0, 0), (Bytes{0, 0, 0, 0})) << "left of the surface";
    EXPECT_EQ(bytesAt(*rep, 1, 0), (Bytes{0, 1, 0, 0xFF})) << "surface pixel (0, 1) as R, G, B, A";
    EXPECT_EQ(bytesAt(*rep, 2, 1), (Bytes{1, 2, 0, 0xFF}));
    EXPECT_EQ(bytesAt(*rep, 2, 2), (Bytes{0, 0, 0, 0})) << "below the surface";

    EXPECT_FALSE(NSBitmapImageRep::imageRepWithSurfaceRect(canvas.surface(), 0, 0, 0, 1));
    EXPECT_FALSE(NSBitmapImageRep::imageRepWithSurfaceRect(nullptr, 0, 0, 1, 1));
    // An A8 surface holds alpha without colour, and the copy is refused, as it is for an empty
    // rectangle or no surface.
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 2, 2);
    EXPECT_FALSE(NSBitmapImageRep::imageRepWithSurfaceRect(a8, 0, 0, 1, 1));
    cairo_surface_destroy(a8);
}

} // namespace
