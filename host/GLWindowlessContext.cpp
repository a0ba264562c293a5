/*
 * Keeps an off-screen context together with two equally sized pixel blocks, one rendered into and
 * one converted for drawing. Both create and reshape go through attach, which replaces the blocks
 * as a pair or leaves them alone. The buffer's current address and size are asked of the context
 * each time instead of being stored, because a plug-in can attach another buffer to it.
 */
#include "GLWindowlessContext.h"

#include "GLOffscreenImage.h"
#include "OpenGLFunctions.h"

#include <cstdlib>
#include <utility>

const GLint GLWindowlessContext::kPixelFormatAttributes[] = {
    AGL_RGBA, AGL_RED_SIZE, 8, AGL_GREEN_SIZE, 8, AGL_BLUE_SIZE, 8, AGL_ALPHA_SIZE, 8, AGL_DEPTH_SIZE, 32, AGL_OFFSCREEN, AGL_NONE,
};

std::unique_ptr<GLWindowlessContext> GLWindowlessContext::create(const NSSize& bounds)
{
    AGLContext context = OpenGLFunctions::makeContext(kPixelFormatAttributes);
    if (!context)
        return nullptr;
    // Owned before attach is tried, so a failure there still destroys the context.
    std::unique_ptr<GLWindowlessContext> made(new GLWindowlessContext(context));
    if (!made->attach(bounds))
        return nullptr; // the destructor ends the context
    return made;
}

GLWindowlessContext::~GLWindowlessContext()
{
    // Detach before freeing, or the context would still refer to freed memory.
    softLinkaglSetDrawable(context_, nullptr);
    softLinkaglDestroyContext(context_);
    std::free(rendered_);
    std::free(converted_);
}

CGLContextObj GLWindowlessContext::cglContext() const
{
    return OpenGLFunctions::cglContextOf(context_);
}

bool GLWindowlessContext::attach(const NSSize& bounds)
{
    const auto size = GLOffscreenImage::bufferSizeForBounds(bounds);
    CGLContextObj cgl = cglContext();
    if (!size || !cgl)
        return false;
    // Zeroed: what the plug-in has not drawn yet must not show heap contents.
    auto* rendered = static_cast<unsigned char*>(std::calloc(size->byteCount, 1));
    auto* converted = static_cast<unsigned char*>(std::calloc(size->byteCount, 1));
    // Both allocations are checked before the context is touched, so a failure up to here leaves
    // the old buffer attached. Freeing is harmless for whichever block is null.
    if (!rendered || !converted
        || softLinkCGLSetOffScreen(cgl, size->width, size->height, static_cast<GLint>(size->rowBytes), rendered) != kCGLNoError) {
        std::free(rendered);
        std::free(converted);
        return false;
    }
    // The old blocks go only now that the context renders into the new one; on the first attach
    // they are null.
    std::free(std::exchange(rendered_, rendered));
    std::free(std::exchange(converted_, converted));
    return true;
}

bool GLWindowlessContext::reshape(const NSSize& bounds)
{
    int width = 0, height = 0;
    if (!offscreenBuffer(nullptr, &width, &height))
        return false;
    // Compares the size the context reports: going from 100.2 to 100.9 wide keeps the buffer, 101
    // replaces it. A fitting buffer that the plug-in attached is kept too.
    if (GLOffscreenImage::bufferFitsBounds(width, height, bounds))
        return true;
    if (!attach(bounds))
        return false;
    softLinkaglUpdateContext(context_);
    return true;
}

bool GLWindowlessContext::offscreenBuffer(void** buffer, int* width, int* height) const
{
    if (buffer)
        *buffer = nullptr;
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    CGLContextObj cgl = cglContext();
    GLsizei bufferWidth = 0, bufferHeight = 0;
    GLint rowBytes = 0;
    void* base = nullptr;
    // A null base counts as no buffer even when the call succeeds; the out-parameters then stay
    // zeroed.
    if (!cgl || softLinkCGLGetOffScreen(cgl, &bufferWidth, &bufferHeight, &rowBytes, &base) != kCGLNoError || !base)
        return false;
    if (buffer)
        *buffer = base;
    if (width)
        *width = bufferWidth;
    if (height)
        *height = bufferHeight;
    return true;
}

std::shared_ptr<NSImage> GLWindowlessContext::imageForDrawingInRect(const NSRect& dirty)
{
    int width = 0, height = 0;
    void* buffer = nullptr;
    if (!offscreenBuffer(&buffer, &width, &height) || buffer != rendered_)
        return nullptr; // a buffer the plug-in attached itself is not ours to read at our size
    return GLOffscreenImage::imageForDrawingInRect(rendered_, converted_, width, height, dirty);
}
