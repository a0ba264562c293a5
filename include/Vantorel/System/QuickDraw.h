/*
 * QuickDraw as plug-ins draw with it: ports with their origin, clip and visible regions, the
 * current port, off-screen graphics worlds over memory the caller owns, regions, and solid
 * drawing in the four direct pixel formats.
 *
 * Coordinates are 16-bit, local to the port: a local point (h, v) is the pixel
 * (h - bounds.left, v - bounds.top) of the port's pixel map. Drawing lands only where the port's
 * clip region, its visible region, its port rectangle and its pixel map all overlap.
 *
 * Ports, worlds and regions are checked against the live ones: a null or unknown handle is
 * ignored (answers are empty or an error). A handle that was disposed of and whose memory was
 * later given to a new object of the same kind is that new object, as on the original system.
 * Everything runs on one thread (the host's main thread), as the original does.
 */
#ifndef VANTOREL_SYSTEM_QUICKDRAW_H
#define VANTOREL_SYSTEM_QUICKDRAW_H

#include <Vantorel/System/Events.h> /* Point */
#include <Vantorel/System/MacTypes.h> /* Rect, OSType, noErr, paramErr */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef OSErr QDErr;
typedef char* Ptr;

typedef struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
} RGBColor;

/*
 * The pixel map behind a port, reduced to what a plug-in reads. rowBytes is 32 bits wide here,
 * so rows longer than the classic 16-bit field allows keep their true length.
 */
typedef struct PixMap {
    Ptr baseAddr;
    int32_t rowBytes;
    Rect bounds;
    int16_t pixelSize;   /* bits per pixel */
    OSType pixelFormat;  /* one of the formats below */
} PixMap;
typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;

/* No colour tables or devices exist here: these stay null. */
typedef struct ColorTable** CTabHandle;
typedef struct GDevice** GDHandle;
typedef uint32_t GWorldFlags;

enum {
    cDepthErr = -157, /* a pixel format that cannot be drawn */
};

/* Direct pixel formats, as pixel map formats and NewGWorldFromPtr formats. */
enum {
    k16BE555PixelFormat = 0x00000010,  /* 16-bit 555, big-endian words */
    k32ARGBPixelFormat = 0x00000020,   /* bytes A, R, G, B */
    k16LE555PixelFormat = 0x4C353535,  /* 'L555': 16-bit 555, little-endian words */
    k32BGRAPixelFormat = 0x42475241,   /* 'BGRA': bytes B, G, R, A */
};

/* The eight classic colours of ForeColor and BackColor. */
enum {
    blackColor = 33,
    whiteColor = 30,
    redColor = 205,
    greenColor = 341,
    blueColor = 409,
    cyanColor = 273,
    magentaColor = 137,
    yellowColor = 69,
};

/* ---- The current port ------------------------------------------------------------------- */

void GetPort(GrafPtr* port);
/* A null port leaves no current port (drawing then does nothing); an unknown one is ignored. */
void SetPort(GrafPtr port);
void GetGWorld(CGrafPtr* port, GDHandle* gdh);
void SetGWorld(CGrafPtr port, GDHandle gdh);

/* ---- Port geometry (current port) --------------------------------------------------------- */

/* Makes (h, v) the local coordinates of the port rectangle's top-left corner; the pixels stay
 * where they are, the visible region moves with the coordinates, the clip region does not. */
void SetOrigin(int16_t h, int16_t v);
/* Places the port rectangle's top-left corner at pixel (leftGlobal, topGlobal) of the map. */
void MovePortTo(int16_t leftGlobal, int16_t topGlobal);
void PortSize(int16_t width, int16_t height);

/* ---- Port accessors ------------------------------------------------------------------------ */

Rect* GetPortBounds(CGrafPtr port, Rect* rect);
PixMapHandle GetPortPixMap(CGrafPtr port);
/* Copy the port's region into the given one, which is answered. */
RgnHandle GetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);
/* Copy the given region into the port's. */
void SetPortClipRegion(CGrafPtr port, RgnHandle clipRgn);
void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn);

Ptr GetPixBaseAddr(PixMapHandle pm);
long GetPixRowBytes(PixMapHandle pm);
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds);
int16_t GetPixDepth(PixMapHandle pm);

/* ---- Graphics worlds ------------------------------------------------------------------------ */

/*
 * A world over newBuffer (not copied, not freed) with the given bounds as its port rectangle and
 * pixel map bounds. Answers paramErr for a null out pointer, buffer or bounds, empty bounds or
 * rows shorter than the bounds, and cDepthErr for a pixel format other than the four above; the
 * out pointer is then null.
 */
QDErr NewGWorldFromPtr(GWorldPtr* offscreenGWorld, uint32_t pixelFormat, const Rect* boundsRect,
    CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags, Ptr newBuffer, long rowBytes);
/* A world that is the current port leaves no current port behind. */
void DisposeGWorld(GWorldPtr offscreenGWorld);

/* ---- Regions ------------------------------------------------------------------------------- */

RgnHandle NewRgn(void);
void DisposeRgn(RgnHandle rgn);
/* An empty or inverted rectangle gives the empty region. */
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom);
void UnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void SectRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
/* The empty region is bounded by (0, 0, 0, 0). */
Rect* GetRegionBounds(RgnHandle region, Rect* bounds);

/* ---- Solid drawing in the current port ------------------------------------------------------ */

void RGBForeColor(const RGBColor* color);
void RGBBackColor(const RGBColor* color);
/* One of the eight classic colours; any other value gives black. */
void ForeColor(long color);
void BackColor(long color);
/* A one-pixel pen. */
void PenNormal(void);
/* Fills with the foreground colour, the background colour, or frames with the pen inside r. */
void PaintRect(const Rect* r);
void EraseRect(const Rect* r);
void FrameRect(const Rect* r);

#ifdef __cplusplus
}
#endif

#endif
