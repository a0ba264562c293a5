// Category OpenGL: the context an OpenGL plug-in renders with. A windowed plug-in renders into a
// borderless child window kept over the view's visible rectangle, above the view's window; a
// windowless one into a buffer of the view's size, which drawRect composites. The form is the
// window record's type when the context is made, and lasts until stop.
#include <Vantorel/QZNetscapePluginView.h>

#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/System/CoreGraphics.h>
#include <Vantorel/System/MacWindows.h>

#include "host/GLOffscreenImage.h"
#include "host/GLViewport.h"
#include "host/GLWindowedContext.h"
#include "host/GLWindowlessContext.h"
#include "host/OpenGLFunctions.h"

bool QZNetscapePluginView::_createAGLContextIfNeeded()
{
    if (aglContext())
        return true;
    switch (GLViewport::contextFormForWindowType(NPWindowType(window_.type))) {
    case GLViewport::ContextForm::windowed:
        return _createWindowedAGLContext();
    case GLViewport::ContextForm::windowless:
        return _createWindowlessAGLContext();
    case GLViewport::ContextForm::none:
        return false;
    }
    return false;
}

bool QZNetscapePluginView::_createWindowedAGLContext()
{
    std::shared_ptr<GLWindowedContext> context = GLWindowedContext::create();
    if (!context)
        return false;
    aglWindow_ = NSWindow::windowWithContentRectStyleMask(NSZeroRect, NSBorderlessWindowMask);
    if (!aglWindow_)
        return false;
    aglWindow_->setIgnoresMouseEvents(true);
    aglWindow_->setOpaque(true);
    glWindowed_ = std::move(context);
    // Places the child window and attaches the context to its port.
    _reshapeAGLWindow();
    if (aglDrawablePort_)
        return true;
    // A view that cannot be seen has a child window without pixels: the next update tries again.
    _destroyAGLContext();
    return false;
}

bool QZNetscapePluginView::_createWindowlessAGLContext()
{
    glWindowless_ = GLWindowlessContext::create(bounds().size);
    return glWindowless_ != nullptr;
}

// The child window's port changes when its record is made anew (a window of no size has none):
// the context is then attached to the new port, else only asked to read its pixels again.
static CGrafPtr followChildPort(GLWindowedContext& context, NSWindow& child, CGrafPtr attached)
{
    CGrafPtr port = child.windowRef() ? GetWindowPort(child.windowRef()) : nullptr;
    if (port && port != attached)
        return context.attachToPort(port) ? port : nullptr;
    if (attached)
        context.update();
    return attached;
}

void QZNetscapePluginView::_reshapeAGLWindow()
{
    if (!aglContext())
        return;
    NSWindow* const parent = window();
    if (window_.type == NPWindowTypeWindow && aglWindow_ && parent) {
        parent->disableScreenUpdatesUntilFlush();
        if (aglWindow_->parentWindow() != parent)
            parent->addChildWindowOrdered(aglWindow_, NSWindowAbove);
        const NSRect visible = convertRectToView(visibleRect(), nullptr);
        aglWindow_->setFrameDisplay({parent->convertBaseToScreen(visible.origin), visible.size}, false);
        aglDrawablePort_ = followChildPort(*glWindowed_, *aglWindow_, aglDrawablePort_);
        return;
    }
    if (window_.type == NPWindowTypeDrawable && glWindowless_)
        glWindowless_->reshape(bounds().size);
}

void QZNetscapePluginView::_hideAGLWindow()
{
    if (!aglWindow_)
        return;
    if (NSWindow* parent = aglWindow_->parentWindow()) {
        parent->disableScreenUpdatesUntilFlush();
        parent->removeChildWindow(aglWindow_.get());
    }
    aglWindow_->orderOut();
}

void QZNetscapePluginView::_destroyAGLContext()
{
    // Each form detaches and destroys its context; the windowless one frees its own buffer.
    glWindowed_.reset();
    glWindowless_.reset();
    aglDrawablePort_ = nullptr;
    if (!aglWindow_)
        return;
    _hideAGLWindow();
    aglWindow_.reset();
}

AGLContext QZNetscapePluginView::aglContext() const
{
    if (glWindowed_)
        return glWindowed_->aglContext();
    return glWindowless_ ? glWindowless_->aglContext() : nullptr;
}

CGLContextObj QZNetscapePluginView::_cglContext() const
{
    return OpenGLFunctions::cglContextOf(aglContext());
}

bool QZNetscapePluginView::_getAGLOffscreenBuffer(void** buffer, int* width, int* height) const
{
    if (buffer)
        *buffer = nullptr;
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    // A windowed context has no buffer of its own.
    if (window_.type != NPWindowTypeDrawable || !glWindowless_)
        return false;
    return glWindowless_->offscreenBuffer(buffer, width, height);
}

std::shared_ptr<NSImage> QZNetscapePluginView::_aglOffscreenImageForDrawingInRect(const NSRect& dirtyRect)
{
    if (!_cglContext() || !_getAGLOffscreenBuffer(nullptr, nullptr, nullptr))
        return nullptr;
    return glWindowless_->imageForDrawingInRect(dirtyRect);
}

void QZNetscapePluginView::compositeWindowlessOpenGLPicture(CGContextRef port, const NSRect& dirtyRect)
{
    const std::shared_ptr<NSImage> image = _aglOffscreenImageForDrawingInRect(dirtyRect);
    if (!image || !port)
        return;
    // Images are drawn y-up: the view's flipped coordinates are turned upright around the bounds.
    const NSRect bounds = this->bounds();
    const NSRect r = GLOffscreenImage::compositeRect(dirtyRect, bounds);
    CGContextSaveGState(port);
    CGContextTranslateCTM(port, 0, bounds.size.height);
    CGContextScaleCTM(port, 1, -1);
    image->drawInRectFromRectOperationFraction(port, r, r, NSCompositeSourceOver, 1);
    CGContextRestoreGState(port);
}
