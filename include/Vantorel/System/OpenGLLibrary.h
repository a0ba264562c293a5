/*
 * What the OpenGL stand-ins need of this platform, and what a plug-in needs to draw.
 *
 * Rendering is done by OSMesa, a software renderer, opened by its path on first use (never at
 * load time). A plug-in takes its gl* functions from that same library, for example
 *
 *     void (*clearColor)(float, float, float, float) = VNLGLGetProcAddress("glClearColor");
 *
 * or with dlopen(path, RTLD_NOW | RTLD_NOLOAD) of VNLOpenGLLibraryPath(), which answers the
 * handle the stand-ins opened. gl* functions of any other OpenGL library (libGL) do not reach these
 * contexts.
 */
#ifndef VANTOREL_SYSTEM_OPENGLLIBRARY_H
#define VANTOREL_SYSTEM_OPENGLLIBRARY_H

#include <Vantorel/System/AGL.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The largest buffer width or height the renderer draws into. */
#define VNL_GL_MAX_DIMENSION 16384
/* The most contexts that live at once; aglCreateContext answers NULL (AGL_BAD_ALLOC) beyond. */
#define VNL_GL_MAX_CONTEXTS 256

/* The library file: "/usr/lib/x86_64-linux-gnu/libOSMesa.so.8" unless set. */
const char* VNLOpenGLLibraryPath(void);
/*
 * For tests: the next use opens this file instead (NULL: the default). Contexts made before keep
 * the library they were made with, which is never closed.
 */
void VNLSetOpenGLLibraryPath(const char* path);

/*
 * A function of the library (gl* or OSMesa*), NULL when it or the library is missing. As with any
 * OpenGL library's procedure lookup, a gl* name the library does not know may answer a stub that
 * does nothing.
 */
void* VNLGLGetProcAddress(const char* name);

/* The pixels of a drawable: B, G, R, A, row 0 at the top; memory owned by the port. */
typedef struct VNLGLSurface {
    void* baseAddress;
    int32_t width;
    int32_t height;
    int32_t rowBytes;
} VNLGLSurface;

/*
 * The procedure that finds the pixels of a port for aglSetDrawable and aglUpdateContext; answers
 * false when the port has none. Set by the QuickDraw ports (and by tests); NULL means no drawable
 * has pixels. A context keeps the pixels it was last given: a port that replaces its memory while
 * one of its contexts is current must have aglUpdateContext sent before the old memory goes.
 */
typedef Boolean (*VNLGLDrawableProc)(AGLDrawable drawable, VNLGLSurface* surface);
/* Answers the procedure that was set before, so that a test can put it back. */
VNLGLDrawableProc VNLSetGLDrawableProc(VNLGLDrawableProc proc);

#ifdef __cplusplus
}
#endif

#endif
