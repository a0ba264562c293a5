/*
 * Prepares what a plug-in prints into: printSize picks the size, makePrintBitmap allocates the
 * pixels, and fill describes a graphics world of that size to the plug-in.
 */
#include "PrintRecord.h"

#include <limits>

namespace PrintRecord {
namespace {

// Rounds down and saturates: 0.9 gives 0, 12.7 gives 12.
uint32_t wholePixels(double side)
{
    if (!(side >= 1))
        return 0; // NaN included
    return side < double(std::numeric_limits<uint32_t>::max()) ? static_cast<uint32_t>(side) : std::numeric_limits<uint32_t>::max();
}

} // namespace

Size printSize(uint32_t windowWidth, uint32_t windowHeight, const NSSize& bounds)
{
    // One side other than 0 is enough to keep the window's size, so 0 x 50 stays 0 x 50.
    if (windowWidth || windowHeight)
        return {windowWidth, windowHeight};
    return {wholePixels(bounds.width), wholePixels(bounds.height)};
}

std::shared_ptr<NSBitmapImageRep> makePrintBitmap(const Size& size)
{
    // Compared as unsigned before the casts to int below, which would turn 4294967295 into -1.
    if (size.width > uint32_t(NSBitmapImageRep::kMaxDimension) || size.height > uint32_t(NSBitmapImageRep::kMaxDimension))
        return nullptr;
    return NSBitmapImageRep::imageRepWithBitmapDataPlanes(nullptr, int(size.width), int(size.height), 8, 4, true, false,
                                                          NSDeviceRGBColorSpace, NSAlphaFirstBitmapFormat, 0, 0);
}

// The print record keeps a pointer to port, so port must live as long as the record is used.
void fill(NPPrint& print, NP_Port& port, const Size& size, GWorldPtr gworld)
{
    port = {reinterpret_cast<CGrafPtr>(gworld), 0, 0};
    print = {};
    print.mode = NP_EMBED;
    NPWindow& window = print.print.embedPrint.window;
    window.window = &port;
    window.x = 0;
    window.y = 0;
    window.width = size.width;
    window.height = size.height;
    // Sides beyond 16 bits wrap here: 70000 becomes 4464, while window.width and window.height
    // keep the full value.
    window.clipRect = {0, 0, static_cast<uint16_t>(size.height), static_cast<uint16_t>(size.width)};
    window.type = NPWindowTypeDrawable;
    print.print.embedPrint.platformPrint = gworld;
}

} // namespace PrintRecord
