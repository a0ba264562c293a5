// Solid drawing into the current port: colours, the pen and rectangle fills, clipped to the
// port's clip region, its visible region, its rectangle and its pixel map.
#include "QDObjects.h"

#include <algorithm>
#include <cstring>

namespace {

// One encoded pixel in memory order; size is the bytes in use, and 0 marks a format that cannot be
// drawn.
struct Pixel {
    uint8_t bytes[4];
    int size;
};

// Keeps the high byte of each 16-bit channel for the 32-bit formats and the top five bits for the
// 555 ones. Pure red gives the word 31 << 10 = 0x7C00, stored as 00 7C in the little-endian format
// and 7C 00 in the big-endian one, whatever the host's byte order.
Pixel encode(const RGBColor& c, OSType format)
{
    const uint8_t r = c.red >> 8, g = c.green >> 8, b = c.blue >> 8;
    const uint16_t word = uint16_t((c.red >> 11) << 10 | (c.green >> 11) << 5 | (c.blue >> 11));
    switch (format) {
    case k32BGRAPixelFormat:
        return {{b, g, r, 0xFF}, 4};
    case k32ARGBPixelFormat:
        return {{0xFF, r, g, b}, 4};
    case k16LE555PixelFormat:
        return {{uint8_t(word), uint8_t(word >> 8)}, 2};
    case k16BE555PixelFormat:
        return {{uint8_t(word >> 8), uint8_t(word)}, 2};
    default:
        return {{}, 0};
    }
}

// Black is also the answer for a value that is none of the listed constants.
RGBColor classicColor(long color)
{
    switch (color) {
    case whiteColor:
        return {0xFFFF, 0xFFFF, 0xFFFF};
    case redColor:
        return {0xFFFF, 0, 0};
    case greenColor:
        return {0, 0xFFFF, 0};
    case blueColor:
        return {0, 0, 0xFFFF};
    case cyanColor:
        return {0, 0xFFFF, 0xFFFF};
    case magentaColor:
        return {0xFFFF, 0, 0xFFFF};
    case yellowColor:
        return {0xFFFF, 0xFFFF, 0};
    default:
        return {0, 0, 0};
    }
}

void fillBox(const PixMap& map, const pixman_box16_t& box, const Pixel& pixel)
{
    // Local coordinates to pixels of the map, kept inside the map.
    const int width = map.bounds.right - map.bounds.left;
    const int height = map.bounds.bottom - map.bounds.top;
    // With bounds.left at -10, a box starting at x 5 starts in column 15; the clamps keep the
    // writes within the rows and columns the bounds describe.
    const int x0 = std::max(0, box.x1 - map.bounds.left), x1 = std::min(width, box.x2 - map.bounds.left);
    const int y0 = std::max(0, box.y1 - map.bounds.top), y1 = std::min(height, box.y2 - map.bounds.top);
    if (x0 >= x1 || y0 >= y1)
        return;
    // The first row's span by doubling what is filled already, then the others copied from it.
    uint8_t* first = reinterpret_cast<uint8_t*>(map.baseAddr) + ptrdiff_t(y0) * map.rowBytes + ptrdiff_t(x0) * pixel.size;
    const size_t span = size_t(x1 - x0) * size_t(pixel.size);
    std::memcpy(first, pixel.bytes, size_t(pixel.size));
    // For 4-byte pixels and a span of 20 the copies are 4, 8 and 4 bytes. The min stops at the
    // span's end, and source and target never overlap, as memcpy requires.
    for (size_t filled = size_t(pixel.size); filled < span; filled *= 2)
        std::memcpy(first + filled, first, std::min(filled, span - filled));
    for (int y = y0 + 1; y < y1; ++y)
        std::memcpy(first + ptrdiff_t(y - y0) * map.rowBytes, first, span);
}

// Draws nothing without a current port, pixel memory or a drawable format. The rectangle is in the
// port's local coordinates.
void fill(const Rect& r, const RGBColor& color)
{
    GrafPort* port = qd::currentPort();
    if (!port || !port->pixMap.baseAddr)
        return;
    const Pixel pixel = encode(color, port->pixMap.pixelFormat);
    if (pixel.size == 0)
        return;
    pixman_region16_t area, limit;
    pixman_region_init(&area);
    pixman_region_init(&limit);
    // setRect finishes a region before building it anew, so both must be initialised by now. An
    // inverted rectangle becomes empty and yields no boxes.
    qd::setRect(&area, r);
    // The port's rectangle is a limit of its own because PortSize changes it without touching the
    // visible region.
    qd::setRect(&limit, port->portRect);
    pixman_region_intersect(&area, &area, &limit);
    pixman_region_intersect(&area, &area, &port->clipRgn->region);
    pixman_region_intersect(&area, &area, &port->visRgn->region);
    int count = 0;
    const pixman_box16_t* boxes = pixman_region_rectangles(&area, &count);
    for (int i = 0; i < count; ++i)
        fillBox(port->pixMap, boxes[i], pixel);
    pixman_region_fini(&limit);
    pixman_region_fini(&area);
}

} // namespace

extern "C" {

void RGBForeColor(const RGBColor* color)
{
    if (GrafPort* port = qd::currentPort(); port && color)
        port->foreColor = *color;
}

void RGBBackColor(const RGBColor* color)
{
    if (GrafPort* port = qd::currentPort(); port && color)
        port->backColor = *color;
}

void ForeColor(long color)
{
    // Goes through the RGB setter, which does the check for a current port.
    const RGBColor rgb = classicColor(color);
    RGBForeColor(&rgb);
}

void BackColor(long color)
{
    const RGBColor rgb = classicColor(color);
    RGBBackColor(&rgb);
}

// Resets only the pen size; the colours stay as they are.
void PenNormal(void)
{
    if (GrafPort* port = qd::currentPort())
        port->penSize = Point{1, 1};
}

void PaintRect(const Rect* r)
{
    if (GrafPort* port = qd::currentPort(); port && r)
        fill(*r, port->foreColor);
}

void EraseRect(const Rect* r)
{
    if (GrafPort* port = qd::currentPort(); port && r)
        fill(*r, port->backColor);
}

void FrameRect(const Rect* r)
{
    GrafPort* port = qd::currentPort();
    if (!port || !r || r->right <= r->left || r->bottom <= r->top)
        return;
    // h is the thickness of the left and right bands, v that of the top and bottom ones.
    const int16_t h = port->penSize.h, v = port->penSize.v;
    const RGBColor color = port->foreColor;
    // Four bands inside the rectangle; one too small for both sides is filled whole.
    if (r->right - r->left <= 2 * h || r->bottom - r->top <= 2 * v) {
        // Equality counts as too small: at width 2 with h 1 the side bands already meet.
        fill(*r, color);
        return;
    }
    fill(Rect{r->top, r->left, int16_t(r->top + v), r->right}, color);
    fill(Rect{int16_t(r->bottom - v), r->left, r->bottom, r->right}, color);
    // The side bands run between the top and bottom ones, so no pixel is filled twice: for rows 0
    // to 10 and v 1 they cover rows 1 to 9, end excluded.
    fill(Rect{int16_t(r->top + v), r->left, int16_t(r->bottom - v), int16_t(r->left + h)}, color);
    fill(Rect{int16_t(r->top + v), int16_t(r->right - h), int16_t(r->bottom - v), r->right}, color);
}

} // extern "C"
