// The windowed OpenGL form's context: made first, then attached to the port of the child window
// that the plug-in view keeps over its visible rectangle. The view owns the child window; this owns
// the context. Every AGL call goes through the late-bound functions.
#pragma once

#include <Vantorel/System/AGL.h>

#include <memory>

class GLWindowedContext {
public:
    // The attributes the windowed form asks for.
    static const GLint kPixelFormatAttributes[];

    // A context of the windowed format, not yet drawing anywhere; null when none can be made.
    static std::unique_ptr<GLWindowedContext> create();
    // Detaches and destroys the context.
    ~GLWindowedContext();
    GLWindowedContext(const GLWindowedContext&) = delete;
    GLWindowedContext& operator=(const GLWindowedContext&) = delete;

    AGLContext aglContext() const { return context_; }
    CGLContextObj cglContext() const;

    // Renders into the pixels of the child window's port from now on; false when the port has none
    // (the view then ends the context and its child window, and tries again at the next update).
    bool attachToPort(AGLDrawable port);
    // After the child window moved or changed size: the context asks its port for the pixels again.
    void update();

private:
    explicit GLWindowedContext(AGLContext context) : context_(context) { }

    AGLContext context_;
};
