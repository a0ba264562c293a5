// The pixels an AGL context draws into when it is given a window's port: the port's pixel map,
// when it is a live 32-bit B, G, R, A map. Installed when the library loads, so that every
// aglSetDrawable and aglUpdateContext finds a window's backing store through its port.
#include <Vantorel/System/OpenGLLibrary.h>
#include <Vantorel/System/QuickDraw.h>

namespace {

Boolean portPixels(AGLDrawable drawable, VNLGLSurface* surface)
{
    // GetPortPixMap looks the port up among the live ones before touching it.
    PixMapHandle map = GetPortPixMap(reinterpret_cast<CGrafPtr>(drawable));
    if (!map || !*map || !(*map)->baseAddr || (*map)->pixelFormat != k32BGRAPixelFormat)
        return false;
    const PixMap& pixels = **map;
    *surface = {pixels.baseAddr, pixels.bounds.right - pixels.bounds.left, pixels.bounds.bottom - pixels.bounds.top,
        pixels.rowBytes};
    return true;
}

[[gnu::constructor]] void installPortPixels()
{
    VNLSetGLDrawableProc(portPixels);
}

} // namespace
