/*
 * Sizes the off-screen buffers and turns rendered pixels into an image for drawing.
 * imageForDrawingInRect clips the dirty rectangle with conversionRect, has WebConvertBGRAToARGB
 * reorder just that part into the second block, then wraps the whole block in a bitmap. The caller
 * owns both blocks; the only state kept here between calls is the looked-up permutation function
 * and whether its absence was logged.
 */
#include "GLOffscreenImage.h"

#include <Vantorel/Cocoa/NSLog.h>
#include <Vantorel/System/OpenGLLibrary.h>
#include <Vantorel/System/vImage.h>

#include <dlfcn.h>

#include <utility>

namespace GLOffscreenImage {
namespace {

// The image library is the system stand-in library, already loaded: opening it by its name finds
// the loaded copy.
constexpr const char* kImageLibrary = "libVantorelSystem.so";

using PermuteFunction = vImage_Error (*)(const vImage_Buffer*, const vImage_Buffer*, const uint8_t*, vImage_Flags);

PermuteFunction permuteFunction()
{
    static PermuteFunction found;
    static bool logged;
    if (found)
        return found;
    // On glibc a NULL handle would look the name up in the global scope: never dlsym one.
    if (void* library = dlopen(kImageLibrary, RTLD_NOW))
        found = reinterpret_cast<PermuteFunction>(dlsym(library, "vImagePermuteChannels_ARGB8888"));
    // The exchange is reached only after a failed lookup, so the message appears once while later
    // calls go on retrying.
    if (!found && !std::exchange(logged, true))
        NSLog("no vImagePermuteChannels_ARGB8888 in %s: OpenGL pictures are not drawn", kImageLibrary);
    return found;
}

int wholePixels(double side)
{
    // Negative and NaN count as 0; the caller compares with the renderer's limit first.
    return side >= 1 ? static_cast<int>(side) : 0;
}

} // namespace

std::optional<BufferSize> bufferSizeForBounds(const NSSize& bounds)
{
    // Written as a negated less-than so that NaN is refused too. The + 1 admits a side that
    // truncates to the limit itself, such as the limit plus 0.5, and whatever passes is small
    // enough for the cast to int.
    if (!(bounds.width < VNL_GL_MAX_DIMENSION + 1) || !(bounds.height < VNL_GL_MAX_DIMENSION + 1))
        return std::nullopt;
    const int width = wholePixels(bounds.width), height = wholePixels(bounds.height);
    if (!width || !height)
        return std::nullopt;
    // Four bytes a pixel without row padding: bounds of 100.7 x 50.2 give 100 x 50 pixels, rows of
    // 400 bytes and 20000 bytes in all.
    const size_t rowBytes = 4 * static_cast<size_t>(width);
    return BufferSize{width, height, rowBytes, rowBytes * static_cast<size_t>(height)};
}

bool bufferFitsBounds(int width, int height, const NSSize& bounds)
{
    const auto wanted = bufferSizeForBounds(bounds);
    return wanted && wanted->width == width && wanted->height == height;
}

GLPixelRect conversionRect(const NSRect& dirty, int width, int height)
{
    // Clipping comes before widening; as the buffer's edges are whole numbers, widening cannot
    // leave it. In a 100 x 50 buffer, a dirty rectangle at (10.5, 20.25) of 5 x 5 becomes (10, 20)
    // of 6 x 6.
    const NSRect area = NSIntegralRect(NSIntersectionRect(dirty, NSMakeRect(0, 0, width, height)));
    return {static_cast<int>(area.origin.x), static_cast<int>(area.origin.y), static_cast<int>(area.size.width),
            static_cast<int>(area.size.height)};
}

bool WebConvertBGRAToARGB(const unsigned char* source, unsigned char* destination, size_t rowBytes, const GLPixelRect& area)
{
    // Only the lower limits are tested: the caller must pass an area that ends inside both blocks,
    // as conversionRect's results do.
    if (source == destination || area.x < 0 || area.y < 0 || area.width < 0 || area.height < 0)
        return false;
    const PermuteFunction permute = permuteFunction();
    if (!permute)
        return false;
    // First byte of the area: with rows of 400 bytes, x 10 and y 20 start at 20 * 400 + 40 = 8040.
    // The buffers below keep the full rowBytes as their stride, so each step down skips the pixels
    // outside the area.
    const size_t offset = static_cast<size_t>(area.y) * rowBytes + 4 * static_cast<size_t>(area.x);
    const vImage_Buffer from{const_cast<unsigned char*>(source) + offset, static_cast<vImagePixelCount>(area.height),
                             static_cast<vImagePixelCount>(area.width), rowBytes};
    const vImage_Buffer to{destination + offset, from.height, from.width, rowBytes};
    // Entry i names the source channel that goes to destination channel i, so bytes 10, 20, 30,
    // 255 (B, G, R, A) become 255, 30, 20, 10.
    const uint8_t map[4] = {3, 2, 1, 0};
    return permute(&from, &to, map, kvImageNoFlags) == kvImageNoError;
}

NSRect compositeRect(const NSRect& dirty, const NSRect& bounds)
{
    // For bounds of height 50 at y 0, a dirty rectangle at y 5 of height 10 lands at 50 - 5 - 10 =
    // 35.
    return NSMakeRect(NSMinX(dirty), NSMinY(bounds) + NSHeight(bounds) - NSMinY(dirty) - NSHeight(dirty), NSWidth(dirty), NSHeight(dirty));
}

std::shared_ptr<NSImage> imageForDrawingInRect(const unsigned char* rendered, unsigned char* converted, int width, int height,
                                               const NSRect& dirty)
{
    const GLPixelRect area = conversionRect(dirty, width, height);
    if (!area.width || !area.height)
        return nullptr;
    const size_t rowBytes = 4 * static_cast<size_t>(width);
    if (!WebConvertBGRAToARGB(rendered, converted, rowBytes, area))
        return nullptr;
    // One interleaved plane spanning the whole block. Only the area converted above is current;
    // pixels elsewhere are left from earlier calls, so the image should be drawn only within the
    // dirty rectangle.
    unsigned char* planes[] = {converted};
    auto rep = NSBitmapImageRep::imageRepWithBitmapDataPlanes(planes, width, height, 8, 4, true, false, NSDeviceRGBColorSpace,
                                                              NSAlphaFirstBitmapFormat, static_cast<long>(rowBytes), 32);
    if (!rep)
        return nullptr;
    auto image = NSImage::imageWithSize(rep->size());
    image->addRepresentation(rep);
    return image;
}

} // namespace GLOffscreenImage
