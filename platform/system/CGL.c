#include "GLContext.h"

#include <Vantorel/System/CGL.h>

#include <stddef.h>

static void zeroOffScreen(GLsizei* width, GLsizei* height, GLint* rowbytes, void** baseaddr)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (rowbytes)
        *rowbytes = 0;
    if (baseaddr)
        *baseaddr = NULL;
}

CGLError CGLSetOffScreen(CGLContextObj ctx, GLsizei width, GLsizei height, GLint rowbytes, void* baseaddr)
{
    if (!GLContextIsLive(ctx))
        return kCGLBadContext;
    if (width <= 0 || height <= 0 || width > VNL_GL_MAX_DIMENSION || height > VNL_GL_MAX_DIMENSION)
        return kCGLBadValue;
    if (rowbytes % 4 || rowbytes / 4 < width)
        return kCGLBadValue;
    if (!baseaddr)
        return kCGLBadAddress;
    const VNLGLSurface previous = ctx->target;
    const bool previousOffScreen = ctx->offScreen;
    ctx->target = (VNLGLSurface){baseaddr, width, height, rowbytes};
    ctx->offScreen = true;
    if (!GLContextTargetChanged(ctx)) {
        ctx->target = previous;
        ctx->offScreen = previousOffScreen;
        GLContextMakeCurrent(ctx);
        return kCGLBadOffScreen;
    }
    ctx->drawable = NULL;
    return kCGLNoError;
}

CGLError CGLGetOffScreen(CGLContextObj ctx, GLsizei* width, GLsizei* height, GLint* rowbytes, void** baseaddr)
{
    zeroOffScreen(width, height, rowbytes, baseaddr);
    if (!GLContextIsLive(ctx))
        return kCGLBadContext;
    if (!ctx->offScreen)
        return kCGLNoError;
    if (width)
        *width = ctx->target.width;
    if (height)
        *height = ctx->target.height;
    if (rowbytes)
        *rowbytes = ctx->target.rowBytes;
    if (baseaddr)
        *baseaddr = ctx->target.baseAddress;
    return kCGLNoError;
}

CGLError CGLSetCurrentContext(CGLContextObj ctx)
{
    if (ctx && !GLContextIsLive(ctx))
        return kCGLBadContext;
    return GLContextMakeCurrent(ctx) ? kCGLNoError : kCGLBadDrawable;
}

CGLContextObj CGLGetCurrentContext(void)
{
    return GLContextCurrent();
}

CGLError CGLFlushDrawable(CGLContextObj ctx)
{
    if (!GLContextIsLive(ctx))
        return kCGLBadContext;
    if (ctx == GLContextCurrent())
        ctx->library->finish();
    return kCGLNoError;
}
