// Category Window: the window record and port state the plug-in is given with NPP_SetWindow, and
// the drawing surface lent around each event.
#include <Vantorel/QZNetscapePluginView.h>

#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/System/MacWindows.h>

#include "host/GLViewport.h"
#include "host/OpenGLFunctions.h"
#include "host/PluginCallGate.h"
#include "host/PluginPortState.h"
#include "host/PluginQuickDrawPort.h"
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

// The view's geometry as the window record needs it. QuickDraw coordinates are the window port's
// pixels, so they carry the port's pixel-map offset.
static PluginWindowRecord::Geometry geometryOf(const QZNetscapePluginView& view, bool inContentView)
{
    NSWindow* const shownIn = view.window();
    PluginWindowRecord::Geometry geometry;
    geometry.boundsInWindow = view.convertRectToView(view.bounds(), nullptr);
    geometry.visibleInWindow = view.convertRectToView(view.visibleRect(), nullptr);
    geometry.frameHeight = shownIn ? shownIn->frame().size.height : 0;
    const bool quickDraw = view.drawingModel() == NPDrawingModelQuickDraw;
    if (CGrafPtr port = shownIn && quickDraw ? GetWindowPort(shownIn->windowRef()) : nullptr) {
        Rect portBounds, pixMapBounds;
        GetPortBounds(port, &portBounds);
        GetPixBounds(GetPortPixMap(port), &pixMapBounds);
        geometry.pixelMapOffset = NSMakePoint(pixMapBounds.left - portBounds.left, pixMapBounds.top - portBounds.top);
    }
    geometry.hasWindow = shownIn != nullptr;
    geometry.miniaturized = shownIn && shownIn->isMiniaturized();
    geometry.applicationHidden = NSApplication::sharedApplication()->isHidden();
    geometry.inContentView = inContentView;
    geometry.hiddenOrHasHiddenAncestor = view.isHiddenOrHasHiddenAncestor();
    return geometry;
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
    if (PortState state = saveAndSetNewPortState()) {
        setWindowIfNecessary();
        restorePortState(state.get());
    }
}

// ---- Port state

void QZNetscapePluginView::PortStateDeleter::operator()(PluginPortState* state) const
{
    delete state;
}

QZNetscapePluginView::PortState QZNetscapePluginView::saveAndSetNewPortStateForUpdate(bool forUpdate)
{
    if (drawingModel_ == NPDrawingModelQuickDraw)
        fixWindowPort();
    const WindowRef windowRef = window() ? window()->windowRef() : nullptr;
    const PluginWindowRecord::Geometry geometry = geometryOf(*this, superviewsHaveSuperviews());
    window_ = PluginWindowRecord::compute(geometry, window_);
    switch (drawingModel_) {
    case NPDrawingModelQuickDraw:
        return setUpQuickDraw(windowRef, PluginWindowRecord::place(geometry).view, forUpdate);
    case NPDrawingModelCoreGraphics:
        return setUpCoreGraphics(windowRef);
    case NPDrawingModelOpenGL:
        return setUpOpenGL(windowRef, PluginWindowRecord::place(geometry));
    default:
        return nullptr;
    }
}

std::vector<NSRect> QZNetscapePluginView::rectsBeingDrawnInView() const
{
    const NSView* opaque = opaqueAncestor();
    const NSRect* rects = nullptr;
    long count = 0;
    opaque->getRectsBeingDrawnCount(&rects, &count);
    std::vector<NSRect> inView;
    for (long i = 0; i < count; ++i)
        inView.push_back(convertRectFromView(rects[i], opaque));
    return inView;
}

QZNetscapePluginView::PortState QZNetscapePluginView::setUpQuickDraw(WindowRef windowRef, const NSRect& viewInPort,
    bool forUpdate)
{
    if (!window())
        return nullptr;
    if (!quickDrawPort_)
        quickDrawPort_ = std::make_shared<PluginQuickDrawPort>();
    PluginQuickDrawPort::Lending lending;
    lending.windowRef = windowRef;
    lending.backingStore = window()->backingStore();
    lending.viewInPort = viewInPort;
    lending.bounds = bounds();
    lending.flipped = isFlipped();
    lending.forUpdate = forUpdate;
    if (forUpdate)
        lending.rectsBeingDrawn = rectsBeingDrawnInView();
    return PortState(quickDrawPort_->setUp(lending, window_, nPort_.qdPort).release());
}

QZNetscapePluginView::PortState QZNetscapePluginView::setUpCoreGraphics(WindowRef windowRef)
{
    const auto current = NSGraphicsContext::currentContext();
    CGContextRef context = current ? current->graphicsPort() : nullptr;
    PortState state(new PluginPortState);
    state->model = NPDrawingModelCoreGraphics;
    // Held until the restore, which pops this very context whatever happens meanwhile.
    state->context = CGContextRetain(context);
    nPort_.cgPort = NP_CGContext{context, windowRef};
    window_.window = &nPort_;
    CGContextSaveGState(context);
    std::vector<CGRect> clip;
    for (const NSRect& r : rectsBeingDrawnInView())
        clip.push_back(CGRectMake(r.origin.x, r.origin.y, r.size.width, r.size.height));
    CGContextClipToRects(context, clip.data(), clip.size());
    return state;
}

QZNetscapePluginView::PortState QZNetscapePluginView::setUpOpenGL(WindowRef windowRef,
    const PluginWindowRecord::Placement& placement)
{
    nPort_.aglPort = NP_GLContext{nullptr, nullptr};
    // Without a context nothing is lent, and the record's window pointer stays as it was.
    if (!_createAGLContextIfNeeded())
        return nullptr;
    nPort_.aglPort = NP_GLContext{_cglContext(), windowRef};
    window_.window = &nPort_;
    PortState state(new PluginPortState);
    state->model = NPDrawingModelOpenGL;
    state->oldAGLContext = softLinkaglGetCurrentContext();
    softLinkaglSetCurrentContext(aglContext());
    int width = 0, height = 0;
    std::optional<NSSize> buffer;
    if (_getAGLOffscreenBuffer(nullptr, &width, &height))
        buffer = NSMakeSize(width, height);
    if (const auto viewport = GLViewport::viewportForWindowType(NPWindowType(window_.type), placement.view,
            placement.visible, window_.width, window_.height, buffer))
        softLinkglViewport(viewport->x, viewport->y, viewport->width, viewport->height);
    return state;
}

void QZNetscapePluginView::restorePortState(PluginPortState* state)
{
    if (!state)
        return;
    switch (state->model) {
    case NPDrawingModelQuickDraw:
        if (quickDrawPort_)
            quickDrawPort_->restore(*state);
        break;
    case NPDrawingModelCoreGraphics:
        CGContextRestoreGState(state->context);
        break;
    case NPDrawingModelOpenGL:
        softLinkaglSetCurrentContext(static_cast<AGLContext>(state->oldAGLContext));
        break;
    default:
        break;
    }
}

void QZNetscapePluginView::fixWindowPort()
{
    NSWindow* const shownIn = window();
    const auto content = shownIn ? shownIn->contentView() : nullptr;
    if (!content)
        return;
    // This system has no Carbon-hosted window classes whose ports must be left alone.
    PluginQuickDrawPort::fixWindowPort(shownIn->windowRef(), shownIn->frame().size.height,
        content->convertRectToView(content->frame(), nullptr));
}
