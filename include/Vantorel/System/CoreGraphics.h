/*
 * CoreGraphics as plug-ins draw with it. A CGContextRef is a cairo context whose user space is
 * CoreGraphics' own: y grows upward from the bottom edge of the context. Every function takes a
 * null context quietly (nothing drawn, empty answers); a pointer that is not a context is
 * undefined, as on the original system.
 *
 * Bitmap contexts draw into 32-bit pixels of this machine's byte order (bytes B, G, R, A): 8 bits
 * per component, alpha premultiplied first or skipped first, with the default or the 32-bit
 * little-endian byte order. Other layouts are refused with a null context.
 */
#ifndef VANTOREL_SYSTEM_COREGRAPHICS_H
#define VANTOREL_SYSTEM_COREGRAPHICS_H

#include <Vantorel/System/MacTypes.h>

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef double CGFloat;

typedef struct CGPoint {
    CGFloat x;
    CGFloat y;
} CGPoint;

typedef struct CGSize {
    CGFloat width;
    CGFloat height;
} CGSize;

typedef struct CGRect {
    CGPoint origin;
    CGSize size;
} CGRect;

typedef struct CGAffineTransform {
    CGFloat a, b, c, d;
    CGFloat tx, ty;
} CGAffineTransform;

typedef struct CGColorSpace* CGColorSpaceRef;
typedef struct CGPath* CGMutablePathRef;
typedef const struct CGPath* CGPathRef;

typedef uint32_t CGBitmapInfo;
/* One enumeration, so that C++ code may combine alpha and byte-order values without a cast. */
enum {
    kCGImageAlphaNone = 0,
    kCGImageAlphaPremultipliedLast = 1,
    kCGImageAlphaPremultipliedFirst = 2,
    kCGImageAlphaLast = 3,
    kCGImageAlphaFirst = 4,
    kCGImageAlphaNoneSkipLast = 5,
    kCGImageAlphaNoneSkipFirst = 6,
    kCGImageAlphaOnly = 7,
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapFloatComponents = 0x100,
    kCGBitmapByteOrderMask = 0x7000,
    kCGBitmapByteOrderDefault = 0,
    kCGBitmapByteOrder16Little = 0x1000,
    kCGBitmapByteOrder32Little = 0x2000,
    kCGBitmapByteOrder16Big = 0x3000,
    kCGBitmapByteOrder32Big = 0x4000,
};

/* ---- Geometry ------------------------------------------------------------------------------ */

static inline CGPoint CGPointMake(CGFloat x, CGFloat y)
{
    CGPoint p = {x, y};
    return p;
}
static inline CGSize CGSizeMake(CGFloat width, CGFloat height)
{
    CGSize s = {width, height};
    return s;
}
static inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    CGRect r = {{x, y}, {width, height}};
    return r;
}

/* The rectangle of no points: what the bounding box of an empty path answers. */
extern const CGRect CGRectNull;
extern const CGAffineTransform CGAffineTransformIdentity;

CGFloat CGRectGetMinX(CGRect rect);
CGFloat CGRectGetMinY(CGRect rect);
CGFloat CGRectGetMaxX(CGRect rect);
CGFloat CGRectGetMaxY(CGRect rect);
CGFloat CGRectGetWidth(CGRect rect);
CGFloat CGRectGetHeight(CGRect rect);
/* A rectangle with a negative width or height turned into the same area with positive ones. */
CGRect CGRectStandardize(CGRect rect);
CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy);
bool CGRectIsEmpty(CGRect rect);
bool CGRectIsNull(CGRect rect);

/* ---- Contexts ------------------------------------------------------------------------------ */

CGContextRef CGContextRetain(CGContextRef c);
void CGContextRelease(CGContextRef c);

/* The graphics state holds the transform, the clip, the colours and the line width. A restore
 * with no save to match does nothing. */
void CGContextSaveGState(CGContextRef c);
void CGContextRestoreGState(CGContextRef c);

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy);
/* From user space to the context's y-up device space (the identity for a new bitmap context). */
CGAffineTransform CGContextGetCTM(CGContextRef c);

/* Intersects the clip with the union of the rectangles; no rectangles clip everything away. */
void CGContextClipToRect(CGContextRef c, CGRect rect);
void CGContextClipToRects(CGContextRef c, const CGRect rects[], size_t count);
/* In user space. */
CGRect CGContextGetClipBoundingBox(CGContextRef c);

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef c, CGFloat width);
void CGContextFillRect(CGContextRef c, CGRect rect);
/* The line is centred on the rectangle's edges. */
void CGContextStrokeRect(CGContextRef c, CGRect rect);

/* ---- Colour spaces ------------------------------------------------------------------------- */

CGColorSpaceRef CGColorSpaceCreateDeviceRGB(void);
void CGColorSpaceRelease(CGColorSpaceRef space);

/* ---- Bitmap contexts ----------------------------------------------------------------------- */

/*
 * A context drawing into data (not copied, not freed), or into memory of its own when data is
 * null. bytesPerRow 0 takes the shortest rows. Null for a layout named above as refused, a size
 * of 0 or above 32767, rows too short or not a multiple of 4 bytes, or no colour space.
 */
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
    size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
/* Null or 0 for a context that is not a bitmap context. */
void* CGBitmapContextGetData(CGContextRef c);
size_t CGBitmapContextGetWidth(CGContextRef c);
size_t CGBitmapContextGetHeight(CGContextRef c);
size_t CGBitmapContextGetBytesPerRow(CGContextRef c);
size_t CGBitmapContextGetBitsPerPixel(CGContextRef c);
size_t CGBitmapContextGetBitsPerComponent(CGContextRef c);
CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef c);

/* ---- Paths --------------------------------------------------------------------------------- */

/* Paths are checked against the live ones: a null or unknown path is ignored (CGRectNull). */
CGMutablePathRef CGPathCreateMutable(void);
CGPathRef CGPathRetain(CGPathRef path);
void CGPathRelease(CGPathRef path);
/* m (may be null) transforms the rectangle first. */
void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect);
bool CGPathIsEmpty(CGPathRef path);
/* The smallest rectangle holding every point of the path; CGRectNull for an empty path. */
CGRect CGPathGetBoundingBox(CGPathRef path);

#ifdef __cplusplus
}
#endif

#endif
