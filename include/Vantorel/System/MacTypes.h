/*
 * Opaque handle types of the stand-in system layer, shared by the framework and by plug-ins.
 * Each handle is a pointer to a record that the stand-in library defines; code outside that
 * library only passes them around.
 */
#ifndef VANTOREL_SYSTEM_MACTYPES_H
#define VANTOREL_SYSTEM_MACTYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t OSErr;
typedef int32_t OSStatus;
typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef uint16_t UInt16;
typedef uint32_t UInt32;
typedef int16_t SInt16;
typedef int32_t SInt32;
typedef float Float32;
/* A UTF-16 code unit and a count of them. */
typedef uint16_t UniChar;
typedef unsigned long UniCharCount;
typedef uint32_t TextEncoding;
typedef uint32_t OSType;
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;

enum {
    noErr = 0,
    paramErr = -50,
    memFullErr = -108,
};

/* A rectangle in QuickDraw coordinates (y down), the edges in this order. */
typedef struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
} Rect;

/* A QuickDraw port (graphics port or off-screen world). */
typedef struct GrafPort GrafPort;
typedef GrafPort* CGrafPtr;
typedef GrafPort* GrafPtr;
/* An off-screen graphics world is a port. */
typedef GrafPort* GWorldPtr;

/* A Carbon window reference. */
typedef struct OpaqueWindowPtr* WindowRef;

/* A CoreGraphics context: on this platform the context is a cairo context. */
typedef struct _cairo* CGContextRef;

/* A CGL context behind an OpenGL view. */
typedef struct _CGLContextObject* CGLContextObj;

/* A QuickDraw region. */
typedef struct OpaqueRgnHandle* RgnHandle;

#ifdef __cplusplus
}
#endif

#endif
