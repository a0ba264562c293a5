/*
 * AGL: pixel formats and OpenGL contexts that render into a window's port (its pixels, through the
 * drawable procedure of OpenGLLibrary.h) or into an off-screen buffer (CGLSetOffScreen).
 */
#ifndef VANTOREL_SYSTEM_AGL_H
#define VANTOREL_SYSTEM_AGL_H

#include <Vantorel/System/CGL.h>
#include <Vantorel/System/MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct __AGLPixelFormatRec* AGLPixelFormat;
typedef struct __AGLContextRec* AGLContext;
typedef struct GDevice** AGLDevice;
typedef CGrafPtr AGLDrawable;

/* Attributes of aglChoosePixelFormat. Others are refused with AGL_BAD_ATTRIBUTE. */
enum {
    AGL_NONE = 0,
    AGL_ALL_RENDERERS = 1,
    AGL_RGBA = 4,
    AGL_DOUBLEBUFFER = 5,
    AGL_RED_SIZE = 8,
    AGL_GREEN_SIZE = 9,
    AGL_BLUE_SIZE = 10,
    AGL_ALPHA_SIZE = 11,
    AGL_DEPTH_SIZE = 12,
    AGL_STENCIL_SIZE = 13,
    AGL_PIXEL_SIZE = 50,
    AGL_OFFSCREEN = 53,
    AGL_NO_RECOVERY = 72,
    AGL_ACCELERATED = 73,
    AGL_WINDOW = 80,
};

/* Errors of aglGetError. */
enum {
    AGL_NO_ERROR = 0,
    AGL_BAD_ATTRIBUTE = 10000,
    AGL_BAD_PIXELFMT = 10002,
    AGL_BAD_CONTEXT = 10004,
    AGL_BAD_DRAWABLE = 10005,
    AGL_BAD_VALUE = 10008,
    AGL_BAD_MODULE = 10015,
    AGL_BAD_ALLOC = 10016,
};

/*
 * A format for an attribute list ending in AGL_NONE, or NULL when none matches: colour must be RGBA
 * with at most 8 bits per channel, depth at most 32 bits, stencil at most 8. AGL_ACCELERATED is
 * always met (the software renderer is the accelerated one here); double buffering renders into the
 * one buffer. NULL as well when the OpenGL library cannot be opened (AGL_BAD_MODULE). Devices are
 * not used.
 */
AGLPixelFormat aglChoosePixelFormat(const AGLDevice* gdevs, GLint ndev, const GLint* attribs);
void aglDestroyPixelFormat(AGLPixelFormat pix);

/* A context of the format, sharing objects with share (may be NULL); NULL on failure. */
AGLContext aglCreateContext(AGLPixelFormat pix, AGLContext share);
GLboolean aglDestroyContext(AGLContext ctx);

/*
 * Renders into the pixels of a window's port, as the drawable procedure gives them; NULL detaches
 * the drawable and any off-screen buffer. GL_FALSE (AGL_BAD_DRAWABLE) when the port has no pixels.
 */
GLboolean aglSetDrawable(AGLContext ctx, AGLDrawable draw);
/* Asks the drawable for its pixels again (after the port's window moved or changed size). */
GLboolean aglUpdateContext(AGLContext ctx);

GLboolean aglSetCurrentContext(AGLContext ctx);
AGLContext aglGetCurrentContext(void);

GLboolean aglGetCGLContext(AGLContext ctx, void** cgl_ctx);

/* The last error of an AGL call on this thread, cleared by reading it. */
GLenum aglGetError(void);

#ifdef __cplusplus
}
#endif

#endif
