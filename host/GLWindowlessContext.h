// The windowless OpenGL form: a context that renders into a buffer of the view's size, and the
// separate image memory its picture is converted into for drawing. The plug-in view holds one while
// its plug-in draws windowless; every AGL and CGL call goes through the late-bound functions.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/System/AGL.h>

#include <cstddef>
#include <memory>

class GLWindowlessContext {
public:
    // The attributes the windowless form asks for.
    static const GLint kPixelFormatAttributes[];

    // A context with a zeroed buffer of the bounds' size (whole pixels) attached. Null when no
    // format or context can be made, the size is below one pixel or beyond the renderer's limit, the
    // memory cannot be had or the buffer is refused; nothing is left behind then.
    static std::unique_ptr<GLWindowlessContext> create(const NSSize& bounds);
    // Detaches and destroys the context, then frees its own memory (never a buffer that someone else,
    // such as the plug-in, attached to it meanwhile).
    ~GLWindowlessContext();
    GLWindowlessContext(const GLWindowlessContext&) = delete;
    GLWindowlessContext& operator=(const GLWindowlessContext&) = delete;

    AGLContext aglContext() const { return context_; }
    // The CGL object of the context, as aglGetCGLContext answers it (NULL when it fails).
    CGLContextObj cglContext() const;

    // Matches the buffer to new bounds: nothing when the whole-pixel size is unchanged; otherwise
    // new zeroed memory is attached and the old freed, then aglUpdateContext. When the new memory
    // cannot be had or is refused the old buffer stays attached. Answers whether the attached buffer
    // fits the bounds afterwards.
    bool reshape(const NSSize& bounds);

    // The attached buffer as the context reports it (CGLGetOffScreen); each out-parameter may be
    // NULL and is zeroed first. False when the context reports none.
    bool offscreenBuffer(void** buffer, int* width, int* height) const;

    // The picture under the dirty rectangle (the flipped view's coordinates), converted into the
    // image memory; the image wraps that memory and is good until the next reshape or destruction.
    std::shared_ptr<NSImage> imageForDrawingInRect(const NSRect& dirty);

private:
    explicit GLWindowlessContext(AGLContext context) : context_(context) { }
    // Allocates both blocks for the size and attaches the rendered one; false leaves the old ones.
    bool attach(const NSSize& bounds);

    AGLContext context_;
    unsigned char* rendered_ = nullptr;
    unsigned char* converted_ = nullptr;
};
