// CoreGraphics bitmap contexts: cairo image surfaces over the caller's memory (or their own).
#include "CGContextRecord.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Has no content; its address serves as the colour space handle.
struct OpaqueColorSpace {
} deviceRGB;

// cairo finds user data by the key's address, not its value. Under this key a surface holds the
// memory it has to free when it is destroyed.
const cairo_user_data_key_t ownedMemoryKey{};

// The cairo format that draws this layout, CAIRO_FORMAT_INVALID for one the stand-in refuses.
cairo_format_t formatFor(size_t bitsPerComponent, CGBitmapInfo info)
{
    const CGBitmapInfo byteOrder = info & kCGBitmapByteOrderMask;
    // The layouts accepted are 8-bit integer components in default or 32-bit little-endian order.
    if (bitsPerComponent != 8 || (info & kCGBitmapFloatComponents)
        || (byteOrder != kCGBitmapByteOrderDefault && byteOrder != kCGBitmapByteOrder32Little))
        return CAIRO_FORMAT_INVALID;
    switch (info & kCGBitmapAlphaInfoMask) {
    // cairo's ARGB32 holds premultiplied colour, so layouts with straight alpha are refused, not
    // drawn wrongly.
    case kCGImageAlphaPremultipliedFirst:
        return CAIRO_FORMAT_ARGB32;
    case kCGImageAlphaNoneSkipFirst:
        return CAIRO_FORMAT_RGB24;
    default:
        return CAIRO_FORMAT_INVALID;
    }
}

// A field of a bitmap context's layout; zero for any other context.
template <class T>
T layoutField(CGContextRef c, T CGBitmapLayout::*field)
{
    // recordOf attaches a record to a context that has none, so the flag, not the record's
    // presence, tells a bitmap context from another.
    const CGContextRecord* record = cg::recordOf(c);
    return record && record->isBitmap ? record->bitmap.*field : T{};
}

cairo_surface_t* surfaceOver(void* data, cairo_format_t format, size_t width, size_t height, size_t bytesPerRow)
{
    void* owned = nullptr;
    if (!data) {
        // Memory made here starts zeroed, which is transparent black in ARGB32.
        owned = data = std::calloc(height, bytesPerRow);
        if (!data)
            return nullptr;
    }
    cairo_surface_t* surface
        = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format, int(width), int(height), int(bytesPerRow));
    if (owned && cairo_surface_set_user_data(surface, &ownedMemoryKey, owned, std::free) != CAIRO_STATUS_SUCCESS)
        std::free(owned);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

} // namespace

extern "C" {

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void)
{
    return reinterpret_cast<CGColorSpaceRef>(&deviceRGB);
}

// The one colour space is static, so there is nothing to count or free.
void CGColorSpaceRelease(CGColorSpaceRef)
{
}

CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
    size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo)
{
    const cairo_format_t format = formatFor(bitsPerComponent, bitmapInfo);
    // The colour space just has to be present. Limiting both sides to 32767 keeps width * 4 and
    // the conversions to int from overflowing.
    if (format == CAIRO_FORMAT_INVALID || !space || width == 0 || height == 0 || width > INT16_MAX || height > INT16_MAX)
        return nullptr;
    if (bytesPerRow == 0)
        bytesPerRow = width * 4;
    // Rows may be padded but must stay 4-byte aligned: at width 10, 40 and 48 pass while 36 and 42
    // are refused.
    if (bytesPerRow < width * 4 || bytesPerRow % 4 != 0 || bytesPerRow > INT32_MAX)
        return nullptr;
    cairo_surface_t* surface = surfaceOver(data, format, width, height, bytesPerRow);
    if (!surface)
        return nullptr;
    cairo_t* c = cairo_create(surface);
    // The context holds its own reference, so the surface, still used below, now lives exactly as
    // long as the context.
    cairo_surface_destroy(surface);
    CGContextRecord* record = cg::recordOf(c);
    if (!record) {
        cairo_destroy(c);
        return nullptr;
    }
    record->isBitmap = true;
    record->bitmap = CGBitmapLayout{cairo_image_surface_get_data(surface), width, height, bitsPerComponent, 32,
        bytesPerRow, bitmapInfo};
    // User space is y-up from the bottom row.
    cairo_translate(c, 0, double(height));
    // The order matters: device y becomes height minus user y, so at height 100 user y 0 falls on
    // the bottom edge and 100 on the top. Scaling first would move the drawing off the image.
    cairo_scale(c, 1, -1);
    return c;
}

void* CGBitmapContextGetData(CGContextRef c)
{
    // The pointer stays the context's or the creator's; the caller must not free it.
    return layoutField(c, &CGBitmapLayout::data);
}

size_t CGBitmapContextGetWidth(CGContextRef c)
{
    return layoutField(c, &CGBitmapLayout::width);
}

size_t CGBitmapContextGetHeight(CGContextRef c)
{
    return layoutField(c, &CGBitmapLayout::height);
}

size_t CGBitmapContextGetBytesPerRow(CGContextRef c)
{
    return layoutField(c, &CGBitmapLayout::bytesPerRow);
}

size_t CGBitmapContextGetBitsPerPixel(CGContextRef c)
{
    return layoutField(c, &CGBitmapLayout::bitsPerPixel);
}

size_t CGBitmapContextGetBitsPerComponent(CGContextRef c)
{
    return layoutField(c, &CGBitmapLayout::bitsPerComponent);
}

CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c)
{
    return layoutField(c, &CGBitmapLayout::info);
}

} // extern "C"
