/*
 * Makes an AGL context in the windowed pixel format, attaches it to a port supplied by the caller,
 * and detaches and destroys it at the end.
 */
#include "GLWindowedContext.h"

#include "OpenGLFunctions.h"

// Attributes with a value are followed by it, flags stand alone, and AGL_NONE must end the list.
const GLint GLWindowedContext::kPixelFormatAttributes[] = {
    AGL_RGBA,       AGL_RED_SIZE, 8,  AGL_GREEN_SIZE, 8,     AGL_BLUE_SIZE, 8,       AGL_ALPHA_SIZE, 8,
    AGL_DEPTH_SIZE, 32,           AGL_WINDOW,         AGL_ACCELERATED, AGL_NONE,
};

std::unique_ptr<GLWindowedContext> GLWindowedContext::create()
{
    AGLContext context = OpenGLFunctions::makeContext(kPixelFormatAttributes);
    if (!context)
        return nullptr;
    return std::unique_ptr<GLWindowedContext>(new GLWindowedContext(context));
}

GLWindowedContext::~GLWindowedContext()
{
    // Detached first, so the context lets go of the port before it is destroyed.
    softLinkaglSetDrawable(context_, nullptr);
    softLinkaglDestroyContext(context_);
}

CGLContextObj GLWindowedContext::cglContext() const
{
    return OpenGLFunctions::cglContextOf(context_);
}

bool GLWindowedContext::attachToPort(AGLDrawable port)
{
    return softLinkaglSetDrawable(context_, port);
}

void GLWindowedContext::update()
{
    softLinkaglUpdateContext(context_);
}
