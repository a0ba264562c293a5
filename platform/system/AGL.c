/*
 * Implements AGL over OSMesa. A chosen pixel format supplies the depth and stencil sizes of a new
 * context, which must be on the live list before the other calls accept it. A context draws into
 * the surface that the installed procedure reports for its drawable; aglSetDrawable asks for it
 * first and aglUpdateContext asks again later. Failures that count as errors leave a code in a
 * per-thread slot, which aglGetError reads and clears.
 */
#include "GLContext.h"

#include "SystemLog.h"

#include <Vantorel/System/AGL.h>

#include <GL/osmesa.h>

#include <stdbool.h>
#include <stdlib.h>

/* Holds the sizes as sizeMet rounded them, not as the caller asked for them. */
struct __AGLPixelFormatRec {
    GLint depthBits;
    GLint stencilBits;
};

/* A successful call does not reset this, so a code stays until aglGetError takes it or a later
   failure on the same thread replaces it. */
static _Thread_local GLenum lastError;

static void fail(GLenum error)
{
    lastError = error;
}

GLenum aglGetError(void)
{
    const GLenum error = lastError;
    lastError = AGL_NO_ERROR;
    return error;
}

static bool takesValue(GLint attribute)
{
    return (attribute >= AGL_RED_SIZE && attribute <= AGL_STENCIL_SIZE) || attribute == AGL_PIXEL_SIZE;
}

static bool isFlag(GLint attribute)
{
    switch (attribute) {
    case AGL_ALL_RENDERERS:
    case AGL_RGBA:
    case AGL_DOUBLEBUFFER:
    case AGL_OFFSCREEN:
    case AGL_NO_RECOVERY:
    case AGL_ACCELERATED:
    case AGL_WINDOW:
        return true;
    }
    return false;
}

/* Whether the renderer's one format (8 bits per channel, 32-bit pixels) meets a sized request. */
static bool sizeMet(GLint attribute, GLint value, struct __AGLPixelFormatRec* format)
{
    if (value < 0)
        return false;
    switch (attribute) {
    case AGL_DEPTH_SIZE:
        /* Rounds up to a depth the renderer is asked for: 1 becomes 16, 17 becomes 24 and 25
           becomes 32. A request for 33 fails on the next line, whatever is stored here. */
        format->depthBits = value == 0 ? 0 : value <= 16 ? 16 : value <= 24 ? 24 : 32;
        return value <= 32;
    case AGL_STENCIL_SIZE:
        format->stencilBits = value == 0 ? 0 : 8;
        return value <= 8;
    case AGL_PIXEL_SIZE:
        return value <= 32;
    default:
        /* The remaining sized attributes are held to the 8 bits of a channel. */
        return value <= 8;
    }
}

AGLPixelFormat aglChoosePixelFormat(const AGLDevice* gdevs, GLint ndev, const GLint* attribs)
{
    (void)gdevs;
    (void)ndev;
    if (!attribs) {
        fail(AGL_BAD_ATTRIBUTE);
        return NULL;
    }
    struct __AGLPixelFormatRec format = {0, 0};
    bool rgba = false, met = true;
    for (const GLint* attribute = attribs; *attribute != AGL_NONE; ++attribute) {
        if (takesValue(*attribute)) {
            /* One unmet size rules the format out, but the walk goes on, so an unknown attribute
               further down the list is still reported as an error. */
            met = sizeMet(attribute[0], attribute[1], &format) && met;
            /* A size takes two entries: this steps onto the value, and the loop's own step then
               passes it. */
            ++attribute;
            if (*attribute == AGL_NONE)
                break;
        } else if (isFlag(*attribute)) {
            rgba = rgba || *attribute == AGL_RGBA;
        } else {
            SystemLog("aglChoosePixelFormat: unknown attribute %d", *attribute);
            fail(AGL_BAD_ATTRIBUTE);
            return NULL;
        }
    }
    /* Asked after the list is read, so a bad attribute is reported even when the renderer cannot
       be loaded. */
    if (!OSMesaLibraryFunctions()) {
        fail(AGL_BAD_MODULE);
        return NULL;
    }
    if (!rgba || !met)
        return NULL; /* no such format: not an error */
    /* The caller owns this copy and gives it back through aglDestroyPixelFormat. aglCreateContext
       takes just the two sizes from it, so it need not outlive that call. */
    struct __AGLPixelFormatRec* chosen = malloc(sizeof *chosen);
    if (!chosen) {
        fail(AGL_BAD_ALLOC);
        return NULL;
    }
    *chosen = format;
    return chosen;
}

void aglDestroyPixelFormat(AGLPixelFormat pix)
{
    free(pix);
}

/* Every call that is handed a context goes through here. No field is read until GLContextIsLive
   has accepted the address, so a stale handle ends in AGL_BAD_CONTEXT. */
static struct _CGLContextObject* liveCGL(AGLContext ctx)
{
    if (!ctx || !GLContextIsLive(&ctx->cgl)) {
        fail(AGL_BAD_CONTEXT);
        return NULL;
    }
    return &ctx->cgl;
}

AGLContext aglCreateContext(AGLPixelFormat pix, AGLContext share)
{
    if (!pix) {
        fail(AGL_BAD_PIXELFMT);
        return NULL;
    }
    if (share && !liveCGL(share))
        return NULL;
    const OSMesaFunctions* library = OSMesaLibraryFunctions();
    if (!library) {
        fail(AGL_BAD_MODULE);
        return NULL;
    }
    /* Zeroed memory means the context starts without a drawable or a target. */
    AGLContext context = calloc(1, sizeof *context);
    if (!context) {
        fail(AGL_BAD_ALLOC);
        return NULL;
    }
    context->cgl.library = library;
    context->cgl.mesa = library->createContextExt(OSMESA_BGRA, pix->depthBits, pix->stencilBits, 0, share ? share->cgl.mesa : NULL);
    if (!context->cgl.mesa) {
        SystemLog("aglCreateContext: the renderer made no context");
        free(context);
        fail(AGL_BAD_ALLOC);
        return NULL;
    }
    /* The context is registered last, once it is complete; when there is no room, the renderer's
       context and the record are both undone here. */
    if (!GLContextAddLive(&context->cgl)) {
        SystemLog("aglCreateContext: %d contexts live already", VNL_GL_MAX_CONTEXTS);
        library->destroyContext(context->cgl.mesa);
        free(context);
        fail(AGL_BAD_ALLOC);
        return NULL;
    }
    return context;
}

GLboolean aglDestroyContext(AGLContext ctx)
{
    struct _CGLContextObject* cgl = liveCGL(ctx);
    if (!cgl)
        return GL_FALSE;
    /* A context that is current on this thread is detached first, so that the thread is not left
       pointing at freed memory. */
    if (GLContextCurrent() == cgl)
        GLContextMakeCurrent(NULL);
    GLContextRemoveLive(cgl);
    cgl->library->destroyContext(cgl->mesa);
    free(ctx);
    return GL_TRUE;
}

static VNLGLDrawableProc drawableProc;

/* Returns the previous procedure so that a caller can put it back. Until one is installed, no
   drawable has a surface. */
VNLGLDrawableProc VNLSetGLDrawableProc(VNLGLDrawableProc proc)
{
    const VNLGLDrawableProc previous = drawableProc;
    drawableProc = proc;
    return previous;
}

/* The drawable's pixels now, or false when it has none the renderer can draw into. */
static bool drawableSurface(AGLDrawable drawable, VNLGLSurface* surface)
{
    *surface = (VNLGLSurface){NULL, 0, 0, 0};
    if (!drawableProc || !drawableProc(drawable, surface))
        return false;
    /* Rows must be whole 32-bit pixels and hold the full width: at width 100, 400 bytes pass while
       402 and 396 are refused. */
    return surface->baseAddress && surface->width > 0 && surface->height > 0 && surface->width <= VNL_GL_MAX_DIMENSION
        && surface->height <= VNL_GL_MAX_DIMENSION && surface->rowBytes % 4 == 0 && surface->rowBytes / 4 >= surface->width;
}

static GLboolean retarget(struct _CGLContextObject* cgl, AGLDrawable drawable, VNLGLSurface surface)
{
    /* The new target goes into the record first, since GLContextTargetChanged is given nothing but
       the record. */
    cgl->drawable = drawable;
    cgl->offScreen = false;
    cgl->target = surface;
    if (!GLContextTargetChanged(cgl)) {
        fail(AGL_BAD_DRAWABLE);
        return GL_FALSE;
    }
    return GL_TRUE;
}

GLboolean aglSetDrawable(AGLContext ctx, AGLDrawable draw)
{
    struct _CGLContextObject* cgl = liveCGL(ctx);
    if (!cgl)
        return GL_FALSE;
    VNLGLSurface surface = {NULL, 0, 0, 0};
    /* A null drawable detaches the context by way of the empty surface. One without usable pixels
       is refused, and the context keeps its earlier target. */
    if (draw && !drawableSurface(draw, &surface)) {
        fail(AGL_BAD_DRAWABLE);
        return GL_FALSE;
    }
    return retarget(cgl, draw, surface);
}

GLboolean aglUpdateContext(AGLContext ctx)
{
    struct _CGLContextObject* cgl = liveCGL(ctx);
    if (!cgl)
        return GL_FALSE;
    if (!cgl->drawable)
        return GL_TRUE; /* an off-screen buffer or nothing: nothing to ask */
    VNLGLSurface surface;
    if (!drawableSurface(cgl->drawable, &surface))
        surface = (VNLGLSurface){NULL, 0, 0, 0}; /* keeps the drawable, draws nowhere */
    return retarget(cgl, cgl->drawable, surface);
}

GLboolean aglSetCurrentContext(AGLContext ctx)
{
    struct _CGLContextObject* cgl = NULL;
    /* A null context is valid and leaves the thread with none current; a dead one fails without
       changing what is current. */
    if (ctx && !(cgl = liveCGL(ctx)))
        return GL_FALSE;
    if (!GLContextMakeCurrent(cgl)) {
        fail(AGL_BAD_DRAWABLE);
        return GL_FALSE;
    }
    return GL_TRUE;
}

AGLContext aglGetCurrentContext(void)
{
    struct _CGLContextObject* cgl = GLContextCurrent();
    /* Every CGL object here is the first member of its AGL record. */
    return cgl ? (AGLContext)cgl : NULL;
}

GLboolean aglGetCGLContext(AGLContext ctx, void** cgl_ctx)
{
    /* The pointer handed out lies inside the AGL record and is valid until aglDestroyContext. */
    struct _CGLContextObject* cgl = liveCGL(ctx);
    if (!cgl || !cgl_ctx)
        return GL_FALSE;
    *cgl_ctx = cgl;
    return GL_TRUE;
}
