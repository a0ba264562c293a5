/*
 * Lends a plug-in a QuickDraw port and takes it back. setUp saves the graphics state in a record
 * before it changes any port, tries an off-screen world over the bitmap being drawn into, and
 * otherwise uses the window's port; restore works back from that record. Because set-ups may nest,
 * adopt and giveBack track the loans in lent_, and a world replaced while on loan waits in
 * retired_.
 */
#include "host/PluginQuickDrawPort.h"

#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/System/MacWindows.h>

#include "host/PluginCoordinates.h"

#include <algorithm>
#include <utility>

using PluginCoordinates::low16;
using PluginCoordinates::low16Signed;
using PluginCoordinates::toInt32;

namespace {

RgnHandle copyOf(CGrafPtr port, RgnHandle (*read)(CGrafPtr, RgnHandle))
{
    return read(port, NewRgn());
}

// The union of the rectangles being drawn, skipping those of no size, in 16-bit coordinates.
RgnHandle regionOf(const std::vector<NSRect>& rects)
{
    // With no rectangles this stays empty, and so does the clip that setUp intersects with it. The
    // caller disposes of it.
    RgnHandle all = NewRgn();
    RgnHandle one = NewRgn();
    for (const NSRect& r : rects) {
        if (r.size == NSSize{})
            continue;
        SetRectRgn(one, low16Signed(r.origin.x), low16Signed(r.origin.y), low16Signed(r.origin.x + r.size.width),
            low16Signed(r.origin.y + r.size.height));
        UnionRgn(all, one, all);
    }
    DisposeRgn(one);
    return all;
}

bool isLivePort(CGrafPtr port)
{
    return GetPortPixMap(port) != nullptr;
}

} // namespace

PluginQuickDrawPort::~PluginQuickDrawPort()
{
    DisposeGWorld(offscreenGWorld_);
    for (GWorldPtr world : retired_)
        DisposeGWorld(world);
}

// Only the default byte order looks at the depth, and it takes the little-endian formats: 16 bits
// give k16LE555PixelFormat, 32 give k32BGRAPixelFormat, 24 give 0.
uint32_t PluginQuickDrawPort::pixelFormatForBitmap(CGBitmapInfo info, size_t bitsPerPixel)
{
    switch (info & 0x7000) {
    case kCGBitmapByteOrderDefault:
        return bitsPerPixel == 16 ? k16LE555PixelFormat : bitsPerPixel == 32 ? k32BGRAPixelFormat : 0;
    case kCGBitmapByteOrder16Little:
        return k16LE555PixelFormat;
    case kCGBitmapByteOrder32Little:
        return k32BGRAPixelFormat;
    case kCGBitmapByteOrder16Big:
        return k16BE555PixelFormat;
    case kCGBitmapByteOrder32Big:
        return k32ARGBPixelFormat;
    default:
        return 0;
    }
}

void PluginQuickDrawPort::fixWindowPort(WindowRef windowRef, double frameHeight, const NSRect& content)
{
    CGrafPtr port = GetWindowPort(windowRef);
    if (!port)
        return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // MovePortTo and PortSize act on the current port, hence the switch and the switch back. With
    // a frame 622 high and content 600 high at y 0, the port's top goes to 22.
    SetPort(port);
    MovePortTo(low16Signed(content.origin.x), low16Signed(frameHeight - NSMaxY(content)));
    PortSize(low16Signed(content.size.width), low16Signed(content.size.height));
    SetPort(saved);
}

std::unique_ptr<PluginPortState> PluginQuickDrawPort::setUp(const Lending& lending, NPWindow& window, NP_Port& port)
{
    CGrafPtr windowPort = GetWindowPort(lending.windowRef);
    if (!windowPort)
        return nullptr;
    // QuickDraw writes the pixels past cairo.
    if (lending.backingStore)
        cairo_surface_flush(lending.backingStore);
    Rect portBounds;
    GetPortBounds(windowPort, &portBounds);
    // The view's origin negated: for a view at (20, 50), SetOrigin(-20, -50) below makes the
    // view's corner (0, 0) to the plug-in. The window record points at this port, so the port must
    // outlive its use.
    port = NP_Port{windowPort, -toInt32(lending.viewInPort.origin.x), -toInt32(lending.viewInPort.origin.y)};
    window.window = &port;

    auto state = std::make_unique<PluginPortState>();
    state->model = NPDrawingModelQuickDraw;
    // Must come before lendOffscreenWorld, which makes its own world current.
    GetGWorld(&state->oldPort, &state->oldDevice);
    state->oldOrigin = Point{portBounds.top, portBounds.left};
    state->oldClipRegion = copyOf(windowPort, GetPortClipRegion);
    state->oldVisibleRegion = copyOf(windowPort, GetPortVisibleRegion);
    state->clipRegion = NewRgn();
    state->windowPort = windowPort;
    state->windowRef = lending.windowRef;
    state->backingStore = lending.backingStore ? cairo_surface_reference(lending.backingStore) : nullptr;

    const CGrafPtr lent = lendOffscreenWorld(lending, window, port, *state) ? state->world : windowPort;
    const NPRect& clip = window.clipRect;
    // Moves the clip into port coordinates. The cast undoes the 16-bit wrap of negative edges: a
    // left of 65526 (-10) plus a portx of 10 is 65536, which becomes 0.
    SetRectRgn(state->clipRegion, int16_t(clip.left + port.portx), int16_t(clip.top + port.porty),
        int16_t(clip.right + port.portx), int16_t(clip.bottom + port.porty));
    if (lending.forUpdate) {
        // In the view's flipped coordinates, which the origin below makes the port's.
        RgnHandle drawn = regionOf(lending.rectsBeingDrawn);
        SectRgn(state->clipRegion, drawn, state->clipRegion);
        DisposeRgn(drawn);
    }
    SetPort(lent);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    // SetOrigin does not shift the clip region, so the clip, already in the new coordinates, is
    // set after it.
    SetOrigin(int16_t(port.portx), int16_t(port.porty));
    SetPortClipRegion(port.port, state->clipRegion);
    // An update also narrows the visible region and invalidates the area, so a plug-in that calls
    // BeginUpdate itself finds the area in the update region.
    if (lending.forUpdate) {
        SetPortVisibleRegion(port.port, state->clipRegion);
        InvalWindowRgn(lending.windowRef, state->clipRegion);
    }
    state->forUpdate = lending.forUpdate;
    return state;
}

// Every false return comes before the records are written, so setUp can go on with the window port
// it already put in them.
bool PluginQuickDrawPort::lendOffscreenWorld(const Lending& lending, NPWindow& window, NP_Port& port,
    PluginPortState& state)
{
    const auto current = NSGraphicsContext::currentContext();
    CGContextRef context = current ? current->graphicsPort() : nullptr;
    const auto asked = NSGraphicsContext::graphicsContextWithGraphicsPortFlipped(context, lending.flipped);
    if (!asked || asked->isDrawingToScreen() || !CGBitmapContextGetData(context))
        return false;
    const Rect bounds{0, 0, low16Signed(double(CGBitmapContextGetHeight(context))),
        low16Signed(double(CGBitmapContextGetWidth(context)))};
    const uint32_t format
        = pixelFormatForBitmap(CGBitmapContextGetBitmapInfo(context), CGBitmapContextGetBitsPerPixel(context));
    GWorldPtr world = nullptr;
    if (NewGWorldFromPtr(&world, format, &bounds, nullptr, nullptr, 0, static_cast<Ptr>(CGBitmapContextGetData(context)),
            long(CGBitmapContextGetBytesPerRow(context)))
        != noErr)
        return false;
    adopt(world);
    state.world = world;
    SetGWorld(world, nullptr);
    port.port = world;
    // Where the transform puts (0, 0) and (1, 1) gives the world's origin.
    const CGAffineTransform m = CGContextGetCTM(context);
    // In a flipped, unscaled context 200 rows high, b and c are 0, d is -1 and ty is 200, so oy is
    // 200 - 200 = 0. With a 1 and tx 10, ox is -10.
    const double ox = bounds.left - m.tx * (m.a + m.c);
    const double oy = bounds.bottom + m.ty * (m.b + m.d);
    port.portx = toInt32(ox - lending.bounds.origin.x);
    port.porty = toInt32(-lending.bounds.origin.y - oy);
    window.x = 0;
    window.y = 0;
    window.window = &port;
    const CGRect r = CGRectOffset(CGContextGetClipBoundingBox(context), -ox, oy);
    window.clipRect = NPRect{low16(r.origin.y), low16(r.origin.x), low16(CGRectGetMaxY(r)), low16(CGRectGetMaxX(r))};
    return true;
}

void PluginQuickDrawPort::restore(PluginPortState& state)
{
    // The port this set-up moved, which may be gone with its window: then only what needs no
    // port is put back.
    CGrafPtr port = state.windowPort;
    if (isLivePort(port)) {
        SetPort(port);
        // Done while the plug-in's origin still holds, because clipRegion is in those coordinates.
        if (state.forUpdate)
            ValidWindowRgn(state.windowRef, state.clipRegion);
        // The old origin goes back before the old regions, which were read under it.
        SetOrigin(state.oldOrigin.h, state.oldOrigin.v);
        SetPortClipRegion(port, state.oldClipRegion);
        if (state.forUpdate)
            SetPortVisibleRegion(port, state.oldVisibleRegion);
    }
    // Nulled as they are freed, so that the record's destructor does not free them again.
    DisposeRgn(std::exchange(state.oldClipRegion, nullptr));
    DisposeRgn(std::exchange(state.oldVisibleRegion, nullptr));
    DisposeRgn(std::exchange(state.clipRegion, nullptr));
    if (GWorldPtr world = std::exchange(state.world, nullptr))
        giveBack(world);
    // A world disposed of meanwhile (by the plug-in) is not made current again.
    SetGWorld(isLivePort(state.oldPort) ? state.oldPort : nullptr, state.oldDevice);
    if (cairo_surface_t* surface = std::exchange(state.backingStore, nullptr)) {
        cairo_surface_mark_dirty(surface);
        cairo_surface_destroy(surface);
    }
}

// The newest world stays in offscreenGWorld_ after its restore, until another replaces it. If an
// outer set-up lent A and an inner one lends B, A moves to retired_ and is disposed of when the
// outer one is restored.
void PluginQuickDrawPort::adopt(GWorldPtr world)
{
    if (GWorldPtr previous = std::exchange(offscreenGWorld_, world)) {
        if (isLent(previous))
            retired_.push_back(previous);
        else
            DisposeGWorld(previous);
    }
    lent_.push_back(world);
}

// Ends one loan. The newest world is not in retired_, so it outlives its last loan.
void PluginQuickDrawPort::giveBack(GWorldPtr world)
{
    const auto entry = std::find(lent_.begin(), lent_.end(), world);
    if (entry != lent_.end())
        lent_.erase(entry);
    if (isLent(world))
        return;
    const auto retired = std::find(retired_.begin(), retired_.end(), world);
    if (retired != retired_.end()) {
        retired_.erase(retired);
        DisposeGWorld(world);
    }
}

bool PluginQuickDrawPort::isLent(GWorldPtr world) const
{
    return std::find(lent_.begin(), lent_.end(), world) != lent_.end();
}
