// Category Window: the window record and port state the plug-in is given with NPP_SetWindow.
#include <Vantorel/QZNetscapePluginView.h>

#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>

#include "host/PluginCallGate.h"
#include "host/PluginWindowRecord.h"

// ---- The window record

bool QZNetscapePluginView::superviewsHaveSuperviews() const
{
    if (!window())
        return false;
    for (const NSView* view = this; view; view = view->superview()) {
        if (view == window()->contentView().get())
            return true;
    }
    return false;
}

void QZNetscapePluginView::computeWindowRecord()
{
    window_.window = &nPort_;
    NSWindow* const shownIn = window();
    PluginWindowRecord::Geometry geometry;
    geometry.boundsInWindow = convertRectToView(bounds(), nullptr);
    geometry.windowSize = shownIn ? shownIn->frame().size : NSSize{};
    geometry.canBeShown = shownIn && !shownIn->isMiniaturized() && !NSApplication::sharedApplication()->isHidden()
        && superviewsHaveSuperviews();
    window_ = PluginWindowRecord::compute(geometry, window_);
}

bool QZNetscapePluginView::isNewWindowEqualToOldWindow() const
{
    const NPWindow& a = window_;
    const NPWindow& b = lastSetWindow_;
    if (a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height || a.type != b.type
        || a.clipRect.top != b.clipRect.top || a.clipRect.left != b.clipRect.left
        || a.clipRect.bottom != b.clipRect.bottom || a.clipRect.right != b.clipRect.right)
        return false;
    switch (drawingModel_) {
    case NPDrawingModelQuickDraw:
        return nPort_.qdPort.port == lastSetPort_.qdPort.port && nPort_.qdPort.portx == lastSetPort_.qdPort.portx
            && nPort_.qdPort.porty == lastSetPort_.qdPort.porty;
    case NPDrawingModelCoreGraphics:
        return nPort_.cgPort.context == lastSetPort_.cgPort.context && nPort_.cgPort.window == lastSetPort_.cgPort.window;
    case NPDrawingModelOpenGL:
        return nPort_.aglPort.context == lastSetPort_.aglPort.context
            && nPort_.aglPort.window == lastSetPort_.aglPort.window;
    default:
        return true;
    }
}

void QZNetscapePluginView::setWindowIfNecessary()
{
    if (!isStarted() || isNewWindowEqualToOldWindow())
        return;
    PluginCallGate gate(*this);
    NPP_SetWindowProcPtr setWindow = instancePackage_->NPP_SetWindow();
    // The record counts as given before the call, so a plug-in that re-enters with an event
    // during NPP_SetWindow is refused rather than given the same window twice.
    lastSetWindow_ = window_;
    lastSetPort_ = nPort_;
    if (!setWindow)
        return;
    // The flag drops before a stop asked for meanwhile runs at the end of the bracket.
    inSetWindow_ = true;
    gate.enter(plugin_, [&] {
        setWindow(plugin_, &window_);
        inSetWindow_ = false;
    });
    inSetWindow_ = false;
}

void QZNetscapePluginView::updateAndSetWindow()
{
    if (drawingModel_ == NPDrawingModelCoreGraphics || drawingModel_ == NPDrawingModelOpenGL) {
        setNeedsDisplay(true);
        return;
    }
    if (!isStarted())
        return;
    computeWindowRecord();
    setWindowIfNecessary();
}
