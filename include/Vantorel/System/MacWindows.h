/*
 * Carbon window records. Every host window has one; its port draws into the window's backing
 * store. A WindowRef is a handle, not an address: its value fits in 32 bits (an event record's
 * message carries it whole), it is never reused within a process, and one that was disposed of
 * or never made is answered with errors, not followed.
 */
#ifndef VANTOREL_SYSTEM_MACWINDOWS_H
#define VANTOREL_SYSTEM_MACWINDOWS_H

#include <Vantorel/System/MacTypes.h>
#include <Vantorel/System/QuickDraw.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    errInvalidWindowRef = -5600,
};

/* The window's port, null for an unknown window. */
CGrafPtr GetWindowPort(WindowRef window);
/* Add the region (in the local coordinates of the window's port) to the window's update region,
 * or take it out. */
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRgn(WindowRef window, RgnHandle region);

/* ---- For the host that owns the window --------------------------------------------------------
 * The pixels are 32-bit, bytes B, G, R, A ('BGRA'), rows from the top of the window frame. The
 * content rectangle is where the window's port lies in them, in pixels of the buffer. */

/* Null when the buffer or the content rectangle cannot be used. */
WindowRef VNLCreateWindowRecord(void* pixels, int32_t width, int32_t height, int32_t rowBytes, const Rect* content);
/* A new buffer (after a resize): the port's origin and regions start afresh, the update region
 * is emptied. */
OSStatus VNLSetWindowRecordPixels(WindowRef window, void* pixels, int32_t width, int32_t height, int32_t rowBytes,
    const Rect* content);
/* The window's port stops being current, its event target and handlers go; later calls with the
 * reference answer errors. */
void VNLDisposeWindowRecord(WindowRef window);
/* The update region, in pixels of the buffer. */
OSStatus VNLCopyWindowUpdateRegion(WindowRef window, RgnHandle region);

#ifdef __cplusplus
}
#endif

#endif
