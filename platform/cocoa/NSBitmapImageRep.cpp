/*
 * Holds 32-bit RGBA pixels, either in the caller's memory or in a zeroed buffer of its own. Reps
 * are made empty, from part of a cairo image surface or from the focused view's backing store,
 * each route ending in imageRepWithBitmapDataPlanes(), which checks size and layout. Drawing and
 * PNG export first turn the pixels into a temporary cairo surface.
 */
#include <Vantorel/Cocoa/NSBitmapImageRep.h>

#include <Vantorel/Cocoa/NSView.h>
#include <Vantorel/Cocoa/NSWindow.h>

#include "BitmapSurface.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Accepts one layout, four interleaved 8-bit samples with alpha, and no format flags beyond the
// two named. A bitsPerPixel of 0 leaves the value to be worked out and passes like 32.
bool isKnownLayout(int bitsPerSample, int samplesPerPixel, bool hasAlpha, bool isPlanar, unsigned format, int bitsPerPixel)
{
    const unsigned known = NSAlphaFirstBitmapFormat | NSAlphaNonpremultipliedBitmapFormat;
    return bitsPerSample == 8 && samplesPerPixel == 4 && hasAlpha && !isPlanar && !(format & ~known)
        && (bitsPerPixel == 0 || bitsPerPixel == 32);
}

bool isRGBSpace(const std::string& name)
{
    return name == NSDeviceRGBColorSpace || name == NSCalibratedRGBColorSpace;
}

// cairo calls this repeatedly while writing a PNG, with the vector as closure, so each chunk goes
// on the end.
cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::imageRepWithBitmapDataPlanes(unsigned char** planes, int pixelsWide, int pixelsHigh,
                                                                                  int bitsPerSample, int samplesPerPixel, bool hasAlpha,
                                                                                  bool isPlanar, const std::string& colorSpaceName,
                                                                                  unsigned bitmapFormat, long bytesPerRow, int bitsPerPixel)
{
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > kMaxDimension || pixelsHigh > kMaxDimension)
        return nullptr;
    if (!isKnownLayout(bitsPerSample, samplesPerPixel, hasAlpha, isPlanar, bitmapFormat, bitsPerPixel) || !isRGBSpace(colorSpaceName))
        return nullptr;
    const size_t pixelRow = 4 * static_cast<size_t>(pixelsWide);
    // A width of 10 needs 40 bytes a row: 0 selects 40, 48 is taken as padded rows, and 39 is
    // refused because rows would overlap.
    if (bytesPerRow < 0 || (bytesPerRow && static_cast<size_t>(bytesPerRow) < pixelRow))
        return nullptr;
    std::shared_ptr<NSBitmapImageRep> rep(new NSBitmapImageRep);
    rep->width_ = pixelsWide;
    rep->height_ = pixelsHigh;
    rep->format_ = bitmapFormat;
    rep->colorSpaceName_ = colorSpaceName;
    rep->bytesPerRow_ = bytesPerRow ? static_cast<size_t>(bytesPerRow) : pixelRow;
    if (planes && planes[0]) {
        // The caller's buffer is borrowed, not copied: it must outlive the rep, and ownsData_ is
        // not set, so the destructor leaves it alone.
        rep->data_ = planes[0];
        return rep;
    }
    // Both factors are at most 4 x 32767 and 32767, far from overflowing size_t.
    rep->data_ = static_cast<unsigned char*>(std::calloc(rep->bytesPerRow_, static_cast<size_t>(pixelsHigh)));
    if (!rep->data_)
        return nullptr;
    rep->ownsData_ = true;
    return rep;
}

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::imageRepWithSurfaceRect(cairo_surface_t* surface, int x, int y, int width, int height)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    auto rep = imageRepWithBitmapDataPlanes(nullptr, width, height, 8, 4, true, false, NSDeviceRGBColorSpace, 0, 0, 0);
    if (!rep)
        return nullptr;
    // Finishes pending cairo drawing, which has to happen before the pixels are read directly.
    cairo_surface_flush(surface);
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    const long stride = cairo_image_surface_get_stride(surface);
    const long surfaceWidth = cairo_image_surface_get_width(surface);
    const long surfaceHeight = cairo_image_surface_get_height(surface);
    // Only the overlap is copied; the rest of the zeroed rep stays transparent.
    const long left = std::max<long>(x, 0), right = std::min<long>(long(x) + width, surfaceWidth);
    const long top = std::max<long>(y, 0), bottom = std::min<long>(long(y) + height, surfaceHeight);
    // With x -2 and width 5 on a wide surface, left is 0 and right is 3: three pixels go to
    // columns 2 to 4 and the first two stay clear. Without any overlap the loop does not run.
    for (long row = top; row < bottom && left < right; ++row) {
        // The stride counts bytes and left counts pixels, so the row offset is added before the
        // cast and left after it.
        const auto* from = reinterpret_cast<const uint32_t*>(pixels + row * stride) + left;
        uint8_t* to = rep->data_ + static_cast<size_t>(row - y) * rep->bytesPerRow_ + static_cast<size_t>(left - x) * 4;
        BitmapSurface::rowFromSurface(from, to, static_cast<int>(right - left), rep->format_);
    }
    return rep;
}

std::shared_ptr<NSBitmapImageRep> NSBitmapImageRep::imageRepWithFocusedViewRect(const NSRect& rect)
{
    const NSView* view = NSView::focusView();
    cairo_surface_t* store = view && view->window() ? view->window()->backingStore() : nullptr;
    if (!store)
        return nullptr;
    const NSRect inWindow = NSIntegralRect(view->convertRectToView(rect, nullptr));
    // Written as a negated "less than" so that NaN is refused too, before the origin is converted
    // to int.
    if (NSIsEmptyRect(inWindow) || !(std::fabs(inWindow.origin.x) < kMaxDimension && std::fabs(inWindow.origin.y) < kMaxDimension))
        return nullptr;
    // Window coordinates go up from the store's bottom row.
    const int top = cairo_image_surface_get_height(store) - int(NSMaxY(inWindow));
    // In a store 300 rows high, a rectangle at y 20 with height 50 reaches up to 70, so its top
    // row is 230.
    return imageRepWithSurfaceRect(store, int(inWindow.origin.x), top, int(inWindow.size.width), int(inWindow.size.height));
}

NSBitmapImageRep::~NSBitmapImageRep()
{
    // Matches the calloc() in imageRepWithBitmapDataPlanes(), so this must stay free() and not
    // delete.
    if (ownsData_)
        std::free(data_);
}

void NSBitmapImageRep::drawInRect(CGContextRef context, const NSRect& rect) const
{
    if (!context)
        return;
    // The surface is made for this one call and has to be destroyed after painting.
    cairo_surface_t* surface = BitmapSurface::copyOfRep(*this);
    if (!surface)
        return;
    BitmapSurface::paint(context, surface, size(), rect, {{0, 0}, size()}, CAIRO_OPERATOR_OVER, 1.0);
    cairo_surface_destroy(surface);
}

std::shared_ptr<NSData> NSBitmapImageRep::representationUsingType(NSBitmapImageFileType type) const
{
    // PNG is the one type supported; others give null, as does a failed conversion or write.
    if (type != NSPNGFileType)
        return nullptr;
    cairo_surface_t* surface = BitmapSurface::copyOfRep(*this);
    if (!surface)
        return nullptr;
    std::vector<uint8_t> bytes;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendToVector, &bytes);
    // Released before the status is looked at, so the failure path does not leak it.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return NSData::dataWithBytesLength(bytes.data(), bytes.size());
}
