// A bitmap of 8-bit samples, four per pixel (red, green, blue and alpha), rows top first. The rep
// either owns its pixels (zero-filled: transparent black) or wraps memory that a caller keeps alive
// for the rep's whole life. Colour values are premultiplied by alpha unless the format says
// otherwise, as Cocoa's bitmaps are.
//
// Byte order of one pixel in memory, by bitmap format:
//   0                                  R, G, B, A   premultiplied
//   NSAlphaFirstBitmapFormat           A, R, G, B   premultiplied
//   NSAlphaNonpremultipliedBitmapFormat              R, G, B, A   not premultiplied
//   both flags                         A, R, G, B   not premultiplied
// Other sample layouts (planar, 16-bit or float samples, no alpha) are not made: the factory answers
// null. Sizes are pixels; one point is one pixel.
#pragma once

#include <Vantorel/Cocoa/NSColorSpaceNames.h>
#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/System/MacTypes.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct _cairo_surface;

enum NSBitmapFormat : unsigned {
    NSAlphaFirstBitmapFormat = 1 << 0,
    NSAlphaNonpremultipliedBitmapFormat = 1 << 1,
    NSFloatingPointSamplesBitmapFormat = 1 << 2,
};

enum NSBitmapImageFileType {
    NSTIFFFileType = 0,
    NSBMPFileType = 1,
    NSGIFFileType = 2,
    NSJPEGFileType = 3,
    NSPNGFileType = 4,
};

class NSBitmapImageRep : public NSObject {
public:
    // The largest width or height made (the limit of the image surfaces the rep is drawn through).
    static constexpr int kMaxDimension = 32767;

    // As initWithBitmapDataPlanes:pixelsWide:pixelsHigh:bitsPerSample:samplesPerPixel:hasAlpha:isPlanar:
    // colorSpaceName:bitmapFormat:bytesPerRow:bitsPerPixel:. planes null: the rep allocates zeroed
    // memory; otherwise planes[0] is the memory, not copied. bytesPerRow 0 and bitsPerPixel 0 let the
    // rep choose (rows of exactly 4 x width bytes). Null for a size of 0, beyond kMaxDimension, a
    // layout other than the four above, rows shorter than a pixel row, or no memory.
    static std::shared_ptr<NSBitmapImageRep> imageRepWithBitmapDataPlanes(unsigned char** planes, int pixelsWide, int pixelsHigh,
                                                                          int bitsPerSample, int samplesPerPixel, bool hasAlpha,
                                                                          bool isPlanar, const std::string& colorSpaceName,
                                                                          unsigned bitmapFormat, long bytesPerRow, int bitsPerPixel);

    // The pixels of a rectangle of a cairo ARGB32 image surface (x, y from its top left, whole
    // pixels), copied into a new rep of format 0; the part outside the surface reads transparent.
    // This is what initWithFocusedViewRect: does once it has found the focused view's rectangle in
    // its window's backing store. Null for an empty rectangle or a surface that is not ARGB32.
    static std::shared_ptr<NSBitmapImageRep> imageRepWithSurfaceRect(struct _cairo_surface* surface, int x, int y, int width, int height);
    // initWithFocusedViewRect: the pixels the window's backing store holds for rect (in the
    // focused view's coordinates, widened to whole pixels), as above. Null when no view is focused,
    // its window has no backing store, or the rectangle is empty.
    static std::shared_ptr<NSBitmapImageRep> imageRepWithFocusedViewRect(const NSRect& rect);

    ~NSBitmapImageRep() override;

    unsigned char* bitmapData() const { return data_; }
    long bytesPerRow() const { return static_cast<long>(bytesPerRow_); }
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    NSSize size() const { return NSMakeSize(width_, height_); }
    int bitsPerSample() const { return 8; }
    int samplesPerPixel() const { return 4; }
    int bitsPerPixel() const { return 32; }
    bool hasAlpha() const { return true; }
    bool isPlanar() const { return false; }
    unsigned bitmapFormat() const { return format_; }
    const std::string& colorSpaceName() const { return colorSpaceName_; }

    // Draws the whole bitmap into rect of the context's user space, source over. As in Cocoa, user
    // space is taken as y-up: the top row lands at the rectangle's maxY, so in a cairo context with
    // its default (y-down) matrix the picture comes out upside down unless the caller flips it.
    void drawInRect(CGContextRef context, const NSRect& rect) const;

    // NSPNGFileType only (other types answer null): PNG bytes of the picture, alpha kept.
    std::shared_ptr<NSData> representationUsingType(NSBitmapImageFileType type) const;

private:
    NSBitmapImageRep() = default;

    unsigned char* data_ = nullptr;
    bool ownsData_ = false;
    size_t bytesPerRow_ = 0;
    int width_ = 0;
    int height_ = 0;
    unsigned format_ = 0;
    std::string colorSpaceName_;
};
