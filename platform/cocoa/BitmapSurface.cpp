#include "BitmapSurface.h"

#include "Assertions.h"

#include <Vantorel/Cocoa/NSBitmapImageRep.h>
#include <Vantorel/System/vImage.h>

#include <bit>

// Cairo keeps a pixel as one native-endian word: the byte orders below are little-endian ones.
static_assert(std::endian::native == std::endian::little);

namespace BitmapSurface {
namespace {

uint8_t premultiply(uint8_t value, uint8_t alpha)
{
    return static_cast<uint8_t>((value * alpha + 127) / 255);
}

uint8_t unpremultiply(uint8_t value, uint8_t alpha)
{
    if (!alpha)
        return 0;
    const unsigned result = (value * 255u + alpha / 2u) / alpha;
    return static_cast<uint8_t>(result > 255 ? 255 : result);
}

// Premultiplied pixels only change their byte order, and each of the two orders is its own
// inverse: the image library's permutation does it.
void permutePremultipliedRow(const void* from, void* to, int width, unsigned format)
{
    static constexpr uint8_t alphaFirst[4] = {3, 2, 1, 0}, alphaLast[4] = {2, 1, 0, 3};
    const size_t rowBytes = 4 * static_cast<size_t>(width);
    const vImage_Buffer source{const_cast<void*>(from), 1, static_cast<vImagePixelCount>(width), rowBytes};
    const vImage_Buffer destination{to, 1, static_cast<vImagePixelCount>(width), rowBytes};
    [[maybe_unused]] const vImage_Error error = vImagePermuteChannels_ARGB8888(
        &source, &destination, format & NSAlphaFirstBitmapFormat ? alphaFirst : alphaLast, kvImageNoFlags);
    VANTOREL_ASSERT(error == kvImageNoError, "a row of whole pixels permutes");
}

} // namespace

void rowToSurface(const uint8_t* from, uint32_t* to, int width, unsigned format)
{
    if (!(format & NSAlphaNonpremultipliedBitmapFormat))
        return permutePremultipliedRow(from, to, width, format);
    const bool alphaFirst = format & NSAlphaFirstBitmapFormat;
    for (int i = 0; i < width; ++i, from += 4) {
        const uint8_t a = alphaFirst ? from[0] : from[3];
        uint8_t r = alphaFirst ? from[1] : from[0];
        uint8_t g = alphaFirst ? from[2] : from[1];
        uint8_t b = alphaFirst ? from[3] : from[2];
        r = premultiply(r, a);
        g = premultiply(g, a);
        b = premultiply(b, a);
        to[i] = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
}

void rowFromSurface(const uint32_t* from, uint8_t* to, int width, unsigned format)
{
    if (!(format & NSAlphaNonpremultipliedBitmapFormat))
        return permutePremultipliedRow(from, to, width, format);
    const bool alphaFirst = format & NSAlphaFirstBitmapFormat;
    for (int i = 0; i < width; ++i, to += 4) {
        const uint8_t a = static_cast<uint8_t>(from[i] >> 24);
        uint8_t r = static_cast<uint8_t>(from[i] >> 16);
        uint8_t g = static_cast<uint8_t>(from[i] >> 8);
        uint8_t b = static_cast<uint8_t>(from[i]);
        r = unpremultiply(r, a);
        g = unpremultiply(g, a);
        b = unpremultiply(b, a);
        uint8_t* rgb = alphaFirst ? to + 1 : to;
        rgb[0] = r;
        rgb[1] = g;
        rgb[2] = b;
        to[alphaFirst ? 0 : 3] = a;
    }
}

namespace {

void fillFromRep(cairo_surface_t* surface, const NSBitmapImageRep& rep)
{
    cairo_surface_flush(surface);
    uint8_t* pixels = cairo_image_surface_get_data(surface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    for (int y = 0; y < rep.pixelsHigh(); ++y) {
        const uint8_t* row = rep.bitmapData() + y * static_cast<size_t>(rep.bytesPerRow());
        rowToSurface(row, reinterpret_cast<uint32_t*>(pixels + y * stride), rep.pixelsWide(), rep.bitmapFormat());
    }
    cairo_surface_mark_dirty(surface);
}

cairo_surface_t* checked(cairo_surface_t* surface)
{
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        return surface;
    cairo_surface_destroy(surface);
    return nullptr;
}

} // namespace

cairo_surface_t* copyOfRep(const NSBitmapImageRep& rep)
{
    cairo_surface_t* surface = checked(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rep.pixelsWide(), rep.pixelsHigh()));
    if (surface)
        fillFromRep(surface, rep);
    return surface;
}

void storeIntoRep(cairo_surface_t* surface, NSBitmapImageRep& rep)
{
    VANTOREL_ASSERT(cairo_image_surface_get_width(surface) == rep.pixelsWide()
                        && cairo_image_surface_get_height(surface) == rep.pixelsHigh(),
                    "a surface goes back only into the rep it was made from");
    cairo_surface_flush(surface);
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    for (int y = 0; y < rep.pixelsHigh(); ++y) {
        uint8_t* row = rep.bitmapData() + y * static_cast<size_t>(rep.bytesPerRow());
        rowFromSurface(reinterpret_cast<const uint32_t*>(pixels + y * stride), row, rep.pixelsWide(), rep.bitmapFormat());
    }
}

void paint(cairo_t* context, cairo_surface_t* surface, const NSSize& imageSize, const NSRect& destination,
           const NSRect& source, cairo_operator_t operation, double alpha)
{
    // NSIsEmptyRect is false for NaN sizes too, so every division below is by a positive number.
    if (NSIsEmptyRect(destination) || NSIsEmptyRect(source) || NSIsEmptyRect({{0, 0}, imageSize}))
        return;
    const int pixelsWide = cairo_image_surface_get_width(surface);
    const int pixelsHigh = cairo_image_surface_get_height(surface);
    cairo_save(context);
    cairo_rectangle(context, NSMinX(destination), NSMinY(destination), NSWidth(destination), NSHeight(destination));
    cairo_clip(context);
    // User space -> image coordinates -> pixels (row 0 at the image's top).
    cairo_translate(context, NSMinX(destination), NSMinY(destination));
    cairo_scale(context, NSWidth(destination) / NSWidth(source), NSHeight(destination) / NSHeight(source));
    cairo_translate(context, -NSMinX(source), -NSMinY(source));
    cairo_translate(context, 0, imageSize.height);
    cairo_scale(context, imageSize.width / pixelsWide, -imageSize.height / pixelsHigh);
    cairo_set_source_surface(context, surface, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_NONE);
    cairo_set_operator(context, operation);
    cairo_paint_with_alpha(context, alpha);
    cairo_restore(context);
}

} // namespace BitmapSurface
