// QuickDraw ports: the current port, the origin rules, the accessors and graphics worlds.
#include "QDObjects.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace qd {

// Built on the first call, so the set exists however early a port is made.
LiveObjects<GrafPort>& livePorts()
{
    static LiveObjects<GrafPort> ports;
    return ports;
}

// Returned by reference so that callers can assign it. It does not own the port; disposePort
// clears it when the port goes.
GrafPort*& currentPort()
{
    static GrafPort* port = nullptr;
    return port;
}

bool isLive(const GrafPort* port)
{
    return livePorts().contains(port);
}

int bitsPerPixel(OSType pixelFormat)
{
    switch (pixelFormat) {
    case k16BE555PixelFormat:
    case k16LE555PixelFormat:
        return 16;
    case k32ARGBPixelFormat:
    case k32BGRAPixelFormat:
        return 32;
    default:
        return 0;
    }
}

// The port is already listed as live on return. Its clip region starts as the widest 16-bit
// rectangle and its visible region as portRect. The pixels are borrowed: disposePort does not free
// them.
GrafPort* newPort(Ptr pixels, int32_t rowBytes, OSType pixelFormat, const Rect& pixMapBounds, const Rect& portRect)
{
    // pixMapPointer points into the object itself, so a port must stay at its address and not be
    // copied.
    auto* port = new GrafPort;
    port->pixMap = PixMap{pixels, rowBytes, pixMapBounds, int16_t(bitsPerPixel(pixelFormat)), pixelFormat};
    port->portRect = portRect;
    port->clipRgn = NewRgn();
    SetRectRgn(port->clipRgn, INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX);
    port->visRgn = NewRgn();
    setRect(&port->visRgn->region, portRect);
    livePorts().add(port);
    return port;
}

void disposePort(GrafPort* port)
{
    // Tested before the port is read, so null or a port already disposed of is ignored.
    if (!isLive(port))
        return;
    if (currentPort() == port)
        currentPort() = nullptr;
    livePorts().remove(port);
    DisposeRgn(port->clipRgn);
    DisposeRgn(port->visRgn);
    delete port;
}

} // namespace qd

namespace {

Rect offsetRect(const Rect& r, int dh, int dv)
{
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}

// A handle is the address of a port's pixMapPointer, so subtracting the field's offset gives the
// port's address. That address is looked up among the live ports before the handle is followed;
// null or a stale handle answers null.
PixMap* pixMapOf(PixMapHandle pm)
{
    // A pixel map handle is only ever one that a live port gave out.
    const auto* port = reinterpret_cast<const GrafPort*>(reinterpret_cast<uintptr_t>(pm) - offsetof(GrafPort, pixMapPointer));
    return qd::isLive(port) ? *pm : nullptr;
}

} // namespace

extern "C" {

void GetPort(GrafPtr* port)
{
    if (port)
        *port = qd::currentPort();
}

// Null is accepted and leaves no current port; a port that is not live leaves the current one in
// place.
void SetPort(GrafPtr port)
{
    if (!port || qd::isLive(port))
        qd::currentPort() = port;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh)
{
    GetPort(port);
    if (gdh)
        *gdh = nullptr;
}

void SetGWorld(CGrafPtr port, GDHandle)
{
    SetPort(port);
}

// Renames the coordinates while the pixels stay put: port rectangle, map bounds and visible region
// move together. With portRect.left 0 and bounds.left -10, an h of 5 gives 5 and -5, so the left
// edge is still column 10. The clip region is not moved and keeps its numbers.
void SetOrigin(int16_t h, int16_t v)
{
    GrafPort* port = qd::currentPort();
    if (!port)
        return;
    const int dh = h - port->portRect.left;
    const int dv = v - port->portRect.top;
    port->portRect = offsetRect(port->portRect, dh, dv);
    port->pixMap.bounds = offsetRect(port->pixMap.bounds, dh, dv);
    pixman_region_translate(&port->visRgn->region, dh, dv);
}

void MovePortTo(int16_t leftGlobal, int16_t topGlobal)
{
    GrafPort* port = qd::currentPort();
    if (!port)
        return;
    Rect& bounds = port->pixMap.bounds;
    // Subtracting the old bounds cancels them, leaving bounds.left at portRect.left - leftGlobal:
    // with 0 and 30 it is -30, so local x 0 falls on column 30. The map's size and the port
    // rectangle do not change.
    bounds = offsetRect(bounds, port->portRect.left - leftGlobal - bounds.left, port->portRect.top - topGlobal - bounds.top);
}

// The top left corner stays; the visible region and the pixel map are not resized.
void PortSize(int16_t width, int16_t height)
{
    GrafPort* port = qd::currentPort();
    if (!port)
        return;
    port->portRect.right = int16_t(port->portRect.left + width);
    port->portRect.bottom = int16_t(port->portRect.top + height);
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect)
{
    if (rect)
        *rect = qd::isLive(port) ? port->portRect : Rect{0, 0, 0, 0};
    return rect;
}

// The handle points into the port, so it lasts only as long as the port does.
PixMapHandle GetPortPixMap(CGrafPtr port)
{
    return qd::isLive(port) ? &port->pixMapPointer : nullptr;
}

// Copies into the caller's region, which is left unchanged when the port is not live.
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn)
{
    if (qd::isLive(port))
        qd::copyRegion(port->clipRgn, clipRgn);
    return clipRgn;
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn)
{
    if (qd::isLive(port))
        qd::copyRegion(port->visRgn, visRgn);
    return visRgn;
}

void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn)
{
    // The port keeps its own copy, so the caller still owns clipRgn and must dispose of it.
    if (qd::isLive(port))
        qd::copyRegion(clipRgn, port->clipRgn);
}

void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn)
{
    if (qd::isLive(port))
        qd::copyRegion(visRgn, port->visRgn);
}

Ptr GetPixBaseAddr(PixMapHandle pm)
{
    const PixMap* map = pixMapOf(pm);
    return map ? map->baseAddr : nullptr;
}

long GetPixRowBytes(PixMapHandle pm)
{
    const PixMap* map = pixMapOf(pm);
    return map ? map->rowBytes : 0;
}

Rect* GetPixBounds(PixMapHandle pm, Rect* bounds)
{
    const PixMap* map = pixMapOf(pm);
    if (bounds)
        *bounds = map ? map->bounds : Rect{0, 0, 0, 0};
    return bounds;
}

int16_t GetPixDepth(PixMapHandle pm)
{
    const PixMap* map = pixMapOf(pm);
    return map ? map->pixelSize : 0;
}

QDErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, uint32_t pixelFormat, const Rect* boundsRect, CTabHandle,
    GDHandle, GWorldFlags, Ptr newBuffer, long rowBytes)
{
    if (!offscreenGWorld)
        return paramErr;
    *offscreenGWorld = nullptr;
    if (!boundsRect || !newBuffer)
        return paramErr;
    const int bits = qd::bitsPerPixel(pixelFormat);
    if (bits == 0)
        return cDepthErr;
    const Rect& r = *boundsRect;
    const long width = long(r.right) - r.left;
    // A 32-bit world 100 pixels wide needs at least 400 bytes a row. The upper bound is there
    // because the pixel map holds rowBytes as a 32-bit number.
    if (width <= 0 || r.bottom <= r.top || rowBytes < width * (bits / 8) || rowBytes > INT32_MAX)
        return paramErr;
    // The same rectangle serves as map bounds and port rectangle, so its top left corner names the
    // buffer's first pixel.
    GrafPort* world = qd::newPort(newBuffer, int32_t(rowBytes), pixelFormat, r, r);
    // Without this mark DisposeGWorld would ignore the port, as it does a window's.
    world->isWorld = true;
    *offscreenGWorld = world;
    return noErr;
}

void DisposeGWorld(GWorldPtr offscreenGWorld)
{
    if (qd::isLive(offscreenGWorld) && offscreenGWorld->isWorld)
        qd::disposePort(offscreenGWorld);
}

} // extern "C"
