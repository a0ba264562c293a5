// Category Drawing: what the view draws (the host's background before a start, the plug-in's
// picture once it runs, on screen through an update event and anywhere else through NPP_Print),
// the pictures it gives the host, and the follow-up when its place in the window changes.
#include <Vantorel/QZNetscapePluginView.h>

#include <Vantorel/Cocoa/NSBezierPath.h>
#include <Vantorel/Cocoa/NSBitmapImageRep.h>
#include <Vantorel/Cocoa/NSColor.h>
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/System/QuickDraw.h>

#include "host/BackgroundImageRect.h"
#include "host/DrawRectPlan.h"
#include "host/PluginCallGate.h"
#include "host/PrintRecord.h"

#include <utility>

namespace {

// Runs draw with the context's user space turned y-up over the view's bounds, so that a bitmap
// whose first row is its top comes out upright in the flipped view.
template <class Draw>
void withUprightBounds(CGContextRef port, const NSRect& bounds, Draw draw)
{
    CGContextSaveGState(port);
    CGContextTranslateCTM(port, 0, bounds.size.height);
    CGContextScaleCTM(port, 1, -1);
    draw();
    CGContextRestoreGState(port);
}

} // namespace

void QZNetscapePluginView::drawRect(const NSRect& dirtyRect)
{
    NSView::drawRect(dirtyRect);
    // A redraw asked for while the view draws (the plug-in forcing one from inside its update
    // event or its print call, say) waits for the next display pass instead of re-entering this one.
    if (drawing_) {
        setNeedsDisplayInRect(dirtyRect);
        return;
    }
    const auto self = retained<QZNetscapePluginView>();
    const std::shared_ptr<NSGraphicsContext> context = NSGraphicsContext::currentContext();
    const DrawRectPlan plan = drawRectPlan({isStarted(), isTransparent(), bgColor_ != nullptr, bgImage_ != nullptr,
        NSGraphicsContext::currentContextDrawingToScreen(), drawingModel_, NPWindowType(window_.type)});
    CGContextRef port = context ? context->graphicsPort() : nullptr;
    if (plan.fillBackgroundColor && port) {
        bgColor_->set(port);
        NSBezierPath::fillRect(port, dirtyRect);
    }
    if (plan.drawBackgroundImage && port) {
        // As designed, no flip: the image is drawn in the view's own coordinates.
        bgImage_->drawInRectFromRectOperationFraction(port, BackgroundImageRect(bgImage_->size(), bounds().size),
            NSZeroRect, NSCompositeSourceOver, 1);
    }
    if (!plan.sendUpdateEvent && !plan.drawPrintedBitmap)
        return;
    drawing_ = true;
    if (plan.sendUpdateEvent)
        sendUpdateEvent();
    if (plan.drawPrintedBitmap)
        drawPrintedBitmap(port);
    drawing_ = false;
    if (plan.compositeOpenGL && port)
        compositeWindowlessOpenGLPicture(port, dirtyRect);
}

void QZNetscapePluginView::drawPrintedBitmap(CGContextRef port)
{
    const std::shared_ptr<NSBitmapImageRep> bitmap = _printedPluginBitmap();
    if (!bitmap || !port)
        return;
    const NSRect bounds = this->bounds();
    withUprightBounds(port, bounds, [&] { bitmap->drawInRect(port, bounds); });
}

std::shared_ptr<NSBitmapImageRep> QZNetscapePluginView::_printedPluginBitmap()
{
    NPP_PrintProcPtr print = instancePackage_ ? instancePackage_->NPP_Print() : nullptr;
    if (!plugin_ || !print)
        return nullptr;
    const PrintRecord::Size size = PrintRecord::printSize(window_.width, window_.height, bounds().size);
    std::shared_ptr<NSBitmapImageRep> bitmap = PrintRecord::makePrintBitmap(size);
    if (!bitmap)
        return nullptr;
    // makePrintBitmap keeps both sides within 16 bits.
    const Rect worldBounds{0, 0, int16_t(size.height), int16_t(size.width)};
    GWorldPtr world = nullptr;
    if (NewGWorldFromPtr(&world, k32ARGBPixelFormat, &worldBounds, nullptr, nullptr, 0,
            reinterpret_cast<Ptr>(bitmap->bitmapData()), bitmap->bytesPerRow()) != noErr)
        return nullptr;
    NPPrint record;
    NP_Port port;
    PrintRecord::fill(record, port, size, world);
    PluginCallGate gate(*this);
    gate.call(plugin_, print, &record);
    DisposeGWorld(world);
    return bitmap;
}

std::shared_ptr<NSImage> QZNetscapePluginView::snapshot()
{
    if (const std::shared_ptr<NSBitmapImageRep> bitmap = _printedPluginBitmap()) {
        std::shared_ptr<NSImage> image = NSImage::imageWithSize(bitmap->size());
        if (image)
            image->addRepresentation(bitmap);
        return image;
    }
    return snapshotFromRect(bounds());
}

std::shared_ptr<NSImage> QZNetscapePluginView::snapshotFromRect(const NSRect& rect)
{
    if (!window() || window()->isMiniaturized() || !lockFocusIfCanDraw())
        return nullptr;
    std::shared_ptr<NSImage> image = NSImage::imageWithSize(rect.size);
    std::shared_ptr<NSBitmapImageRep> rep = NSBitmapImageRep::imageRepWithFocusedViewRect(rect);
    unlockFocus();
    // A rectangle with no pixels (a view of no size, say) gives no picture rather than an empty one.
    if (!image || !rep)
        return nullptr;
    image->addRepresentation(rep);
    return image;
}

void QZNetscapePluginView::_viewHasMoved()
{
    if (!window())
        return;
    if (drawingModel_ == NPDrawingModelOpenGL)
        _reshapeAGLWindow();
    updateAndSetWindow();
    resetTrackingRect();
    restartNullEvents();
}
