/*
 * CGL, the context layer under AGL: a context's off-screen buffer, the current context and
 * flushing. Contexts are made through AGL (aglCreateContext) and reached with aglGetCGLContext.
 * Rendering is done by the software renderer of the OpenGL library (see OpenGLLibrary.h); a buffer
 * holds pixels of 4 bytes in the order B, G, R, A, row 0 at the top.
 */
#ifndef VANTOREL_SYSTEM_CGL_H
#define VANTOREL_SYSTEM_CGL_H

#include <Vantorel/System/MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The same types as the OpenGL headers declare. */
typedef int GLint;
typedef int GLsizei;
typedef unsigned int GLenum;
typedef unsigned char GLboolean;

typedef enum CGLError {
    kCGLNoError = 0,
    kCGLBadAttribute = 10000,
    kCGLBadProperty = 10001,
    kCGLBadPixelFormat = 10002,
    kCGLBadRendererInfo = 10003,
    kCGLBadContext = 10004,
    kCGLBadDrawable = 10005,
    kCGLBadDisplay = 10006,
    kCGLBadState = 10007,
    kCGLBadValue = 10008,
    kCGLBadMatch = 10009,
    kCGLBadEnumeration = 10010,
    kCGLBadOffScreen = 10011,
    kCGLBadFullScreen = 10012,
    kCGLBadWindow = 10013,
    kCGLBadAddress = 10014,
    kCGLBadCodeModule = 10015,
    kCGLBadAlloc = 10016,
    kCGLBadConnection = 10017,
} CGLError;

/*
 * Attaches a buffer of width x height pixels, rows of rowbytes bytes (a multiple of 4, at least
 * 4 x width), that the caller keeps alive while attached; replaces a drawable or an earlier buffer.
 * A context that is current renders into the new buffer at once. kCGLBadValue for a size of 0 or
 * beyond VNL_GL_MAX_DIMENSION or a bad row length, kCGLBadAddress for a NULL buffer,
 * kCGLBadContext for anything that is not a live context; the old buffer then stays attached.
 */
CGLError CGLSetOffScreen(CGLContextObj ctx, GLsizei width, GLsizei height, GLint rowbytes, void* baseaddr);
/* The attached buffer, zeros when none. Each out-parameter may be NULL. */
CGLError CGLGetOffScreen(CGLContextObj ctx, GLsizei* width, GLsizei* height, GLint* rowbytes, void** baseaddr);

/* The context that gl* calls of this thread draw with; NULL for none. */
CGLError CGLSetCurrentContext(CGLContextObj ctx);
CGLContextObj CGLGetCurrentContext(void);

/* Completes the context's rendering: when it returns, its pixels are in its buffer. */
CGLError CGLFlushDrawable(CGLContextObj ctx);

#ifdef __cplusplus
}
#endif

#endif
