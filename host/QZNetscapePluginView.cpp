// Construction, attributes and the instance's lifecycle: start, stop and the call bracket,
// teardown, the window and application observers and the view's moves, the current plug-in
// view, the streams list, and the movies a host gives. The view's other categories have a file
// of their own each (QZNetscapePluginView+<Category>.cpp).
#include <Vantorel/QZNetscapePluginView.h>

#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSNotificationCenter.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSURLResponse.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginStream.h>

#include "platform/cocoa/Assertions.h"
#include "host/LiveInstances.h"
#include "host/PluginAttributes.h"
#include "host/PluginCallGate.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

QZNetscapePluginView* CurrentPluginView = nullptr;

constexpr NSTimeInterval movieRunLoopTurn = 0.01;

// The observed notifications and the handlers they reach.
struct WindowObservation {
    const char* name;
    bool ofApplication;
    void (QZNetscapePluginView::*handler)();
};

constexpr WindowObservation windowObservations[] = {
    {NSWindowWillCloseNotification, false, &QZNetscapePluginView::windowWillClose},
    {NSWindowDidBecomeKeyNotification, false, &QZNetscapePluginView::windowBecameKey},
    {NSWindowDidResignKeyNotification, false, &QZNetscapePluginView::windowResignedKey},
    {NSWindowWillMiniaturizeNotification, false, &QZNetscapePluginView::windowDidMiniaturize},
    {NSWindowDidDeminiaturizeNotification, false, &QZNetscapePluginView::windowDidDeminiaturize},
    {NSApplicationWillHideNotification, true, &QZNetscapePluginView::windowDidMiniaturize},
    {NSApplicationDidUnhideNotification, true, &QZNetscapePluginView::windowDidDeminiaturize},
};

} // namespace

// ---- Construction and attributes

std::shared_ptr<QZNetscapePluginView> QZNetscapePluginView::create(const NSRect& frame,
    const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
    const std::vector<std::string>& attributeKeys, const std::vector<std::string>& attributeValues, bool loadManually)
{
    auto view = adopt(new QZNetscapePluginView);
    if (!view->initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(frame, package, MIMEType,
            attributeKeys, attributeValues, loadManually))
        return nullptr;
    return view;
}

QZNetscapePluginView::~QZNetscapePluginView()
{
    // A view made without the owning factory still gives its instance back, with the base
    // class's hooks only (overrides no longer dispatch here).
    if (phase_ != Phase::finished)
        QZNetscapePluginView::fini();
    if (CurrentPluginView == this)
        CurrentPluginView = nullptr;
}

bool QZNetscapePluginView::initWithFrame(const NSRect&)
{
    return false;
}

bool QZNetscapePluginView::initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(
    const NSRect& frame, const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
    const std::vector<std::string>& attributeKeys, const std::vector<std::string>& attributeValues, bool loadManually)
{
    if (!NSView::initWithFrame(frame))
        return false;
    // A package that fails to load makes every later start fail; the view is still made.
    if (package)
        package->load();
    setPluginPackage(package);
    streams_.clear();
    setMIMEType(MIMEType);
    setAttributeKeysAndValues(attributeKeys, attributeValues);
    setMode(loadManually ? NP_FULL : NP_EMBED);
    sendRightClick_ = true;
    bgColor_.reset();
    bgImage_.reset();
    isTransparent_ = false;
    return true;
}

void QZNetscapePluginView::setAttributeKeysAndValues(const std::vector<std::string>& keys,
    const std::vector<std::string>& values)
{
    std::optional<std::string> source;
    if (sourceURL_)
        source = sourceURL_->absoluteString();
    attributes_ = std::make_shared<const PluginAttributes>(keys, values, source);
}

uint32_t QZNetscapePluginView::argsCount() const
{
    return attributes_ ? attributes_->count() : 0;
}

char* const* QZNetscapePluginView::cAttributes() const
{
    return attributes_ ? attributes_->names() : nullptr;
}

char* const* QZNetscapePluginView::cValues() const
{
    return attributes_ ? attributes_->values() : nullptr;
}

// ---- Start and stop

bool QZNetscapePluginView::start()
{
    if (isStarted())
        return true;
    // A start asked for from inside this view's own NPP_New would make a second record over the
    // first; the start in progress goes on. One asked for while the instance is being destroyed
    // would make its record while the old one's package is being closed.
    if (phase_ != Phase::stopped)
        return false;
    const auto self = retained<QZNetscapePluginView>();
    if (!pluginPackage_ || !pluginPackage_->load())
        return false;
    if (!canStart())
        return false;
    isTransparent_ = false;
    // The instance lives on the package that made it, whatever package the view is given later.
    instancePackage_ = pluginPackage_;
    instancePackage_->open();
    drawingModel_ = -1;
    window_.type = NPWindowTypeWindow;
    setPhase(Phase::starting);
    const NPError error = _createPlugin();
    if (error != NPERR_NO_ERROR) {
        // Browsers send no NPP_Destroy for an instance whose NPP_New failed, and plug-ins rely on
        // it (their instance data may be gone). What NPP_New set off ends as a stop ends it.
        endStreamsAndScheduledCalls();
        freeInstanceRecord(std::exchange(plugin_, nullptr));
        std::exchange(instancePackage_, nullptr)->close();
        setPhase(Phase::stopped);
        return false;
    }
    // A stop asked for while NPP_New ran ends the instance now that it exists.
    if (phase_ == Phase::stopAfterNew) {
        runDeferredStop();
        return false;
    }
    if (drawingModel_ == -1)
        drawingModel_ = NPDrawingModelQuickDraw;
    setPhase(Phase::running);
    updateAndSetWindow();
    if (window()) {
        addWindowObservers();
        if (window()->isKeyWindow())
            sendActivateEvent(true);
        restartNullEvents();
    }
    resetTrackingRect();
    // The first window and the activate event are plug-in calls: a stop asked for during them
    // has already ended the instance (and sent willStop).
    if (!isStarted())
        return false;
    // stop took the text-input handler away but left the focus: a focused view would otherwise
    // lose every key until its focus changes.
    if (hasFocus_)
        installKeyEventHandler();
    didStart();
    return true;
}

bool QZNetscapePluginView::canStart()
{
    return true;
}

void QZNetscapePluginView::didStart()
{
}

void QZNetscapePluginView::willStop()
{
}

NPError QZNetscapePluginView::_createPlugin()
{
    plugin_ = static_cast<NPP>(std::calloc(1, sizeof(NPP_t)));
    if (!plugin_)
        return NPERR_OUT_OF_MEMORY_ERROR;
    plugin_->ndata = this;
    LiveInstances::add(plugin_);
    ++instanceGeneration_;
    NPP_NewProcPtr newInstance = instancePackage_->NPP_New();
    if (!newInstance)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    std::string type = MIMEType_;
    // NPP_New counts attributes in 16 signed bits: more than it can count are not given.
    // Held for the call: attributes set meanwhile (from a delegate method the plug-in's browser
    // calls reach) replace the view's set, not the arrays NPP_New is reading.
    const auto attributes = attributes_;
    const uint32_t count = attributes ? attributes->count() : 0;
    const auto argc = static_cast<int16_t>(std::min<uint32_t>(count, std::numeric_limits<int16_t>::max()));
    PluginCallGate gate(*this);
    return gate.callNew(newInstance, type.data(), plugin_, static_cast<uint16_t>(mode_), argc,
        attributes ? attributes->names() : nullptr, attributes ? attributes->values() : nullptr, nullptr);
}

void QZNetscapePluginView::_destroyPlugin()
{
    // The record leaves the view before the plug-in hears of its end, so that nothing the
    // plug-in sets off from NPP_Destroy can reach or replace it.
    NPP doomed = std::exchange(plugin_, nullptr);
    if (!doomed)
        return;
    PluginCallGate gate(*this);
    gate.callDestroy(instancePackage_ ? instancePackage_->NPP_Destroy() : nullptr, doomed, nullptr);
    freeInstanceRecord(doomed);
}

void QZNetscapePluginView::freeInstanceRecord(NPP record)
{
    if (!record)
        return;
    LiveInstances::remove(record);
    std::free(record);
}

void QZNetscapePluginView::endStreamsAndScheduledCalls()
{
    const auto streams = streams_;
    for (const auto& stream : streams)
        stream->stop();
    // During teardown the streams cannot reach the view to leave its list.
    std::erase_if(streams_, [&](const auto& stream) { return std::find(streams.begin(), streams.end(), stream) != streams.end(); });
    NSRunLoop::currentRunLoop().cancelPreviousPerformRequestsWithTarget(this);
}

void QZNetscapePluginView::stop()
{
    // NPP_New is not bracketed: the stop waits for it to return whatever the call depth.
    if (phase_ == Phase::starting) {
        setPhase(Phase::stopAfterNew);
        return;
    }
    if (pluginFunctionCallDepth_ > 0) {
        // A stop already under way needs no second one.
        if (phase_ == Phase::running)
            setPhase(Phase::stopPending);
        return;
    }
    removeTrackingRect();
    removeKeyEventHandler();
    if (phase_ != Phase::running && phase_ != Phase::stopPending)
        return;
    const auto self = retained<QZNetscapePluginView>();
    setPhase(Phase::stopping);
    willStop();
    setPhase(Phase::tearingDown);
    endStreamsAndScheduledCalls();
    stopNullEvents();
    removeWindowObservers();
    lastSetWindow_.type = 0;
    _destroyPlugin();
    // The plug-in is gone: its OpenGL context, buffer and child window go after it.
    _destroyAGLContext();
    std::exchange(instancePackage_, nullptr)->close();
    isTransparent_ = false;
    setNeedsDisplay(true);
    setPhase(Phase::stopped);
}

void QZNetscapePluginView::runDeferredStop()
{
    setPhase(Phase::running);
    stop();
}

namespace {

[[maybe_unused]] bool canFollow(QZNetscapePluginView::Phase from, QZNetscapePluginView::Phase to)
{
    using Phase = QZNetscapePluginView::Phase;
    switch (to) {
    case Phase::starting:
        return from == Phase::stopped;
    case Phase::stopAfterNew:
        return from == Phase::starting;
    case Phase::running:
        return from == Phase::starting || from == Phase::stopAfterNew || from == Phase::stopPending;
    case Phase::stopPending:
        return from == Phase::running;
    case Phase::stopping:
        return from == Phase::running || from == Phase::stopPending;
    case Phase::tearingDown:
        return from == Phase::stopping;
    case Phase::stopped:
        return from == Phase::starting || from == Phase::stopAfterNew || from == Phase::tearingDown;
    case Phase::finished:
        return from != Phase::finished;
    }
    return false;
}

} // namespace

void QZNetscapePluginView::setPhase(Phase next)
{
    VANTOREL_ASSERT(canFollow(phase_, next), "the view's phases change only along their roads");
    phase_ = next;
}

// ---- Teardown

void QZNetscapePluginView::fini()
{
    if (phase_ == Phase::finished)
        return;
    // Every call into the plug-in holds the view, so no call can be in progress when the last
    // reference goes: the instance ends here, as its record names this view as ndata.
    VANTOREL_ASSERT(pluginFunctionCallDepth_ == 0, "a view is torn down during a call into its plug-in");
    pluginFunctionCallDepth_ = 0;
    if (phase_ == Phase::stopPending)
        setPhase(Phase::running);
    stop();
    VANTOREL_ASSERT(!keyEventHandler_, "no text-input handler outlives its view's teardown");
    setPhase(Phase::finished);
    attributes_.reset();
    // The last off-screen world goes with the view.
    quickDrawPort_.reset();
}

// ---- Window observers and view moves

void QZNetscapePluginView::addWindowObservers()
{
    if (!isStarted() || !window())
        return;
    removeWindowObservers();
    auto& center = NSNotificationCenter::defaultCenter();
    for (const WindowObservation& observation : windowObservations) {
        NSObject* object = observation.ofApplication ? static_cast<NSObject*>(NSApplication::sharedApplication().get())
                                                     : static_cast<NSObject*>(window());
        auto handler = observation.handler;
        center.addObserver(this, observation.name, object, [this, handler](const NSNotification&) { (this->*handler)(); });
    }
}

void QZNetscapePluginView::removeWindowObservers()
{
    auto& center = NSNotificationCenter::defaultCenter();
    for (const WindowObservation& observation : windowObservations)
        center.removeObserver(this, observation.name);
}

void QZNetscapePluginView::windowWillClose()
{
    stop();
}

void QZNetscapePluginView::windowBecameKey()
{
    sendActivateEvent(true);
    setNeedsDisplay(true);
    restartNullEvents();
}

void QZNetscapePluginView::windowResignedKey()
{
    sendActivateEvent(false);
    setNeedsDisplay(true);
    restartNullEvents();
}

void QZNetscapePluginView::windowDidMiniaturize()
{
    stopNullEvents();
}

void QZNetscapePluginView::windowDidDeminiaturize()
{
    restartNullEvents();
}

void QZNetscapePluginView::viewWillMoveToWindow(NSWindow* newWindow)
{
    NSView::viewWillMoveToWindow(newWindow);
    removeTrackingRect();
    removeWindowObservers();
    setHasFocus(false);
    if (!newWindow) {
        if (drawingModel_ == NPDrawingModelOpenGL)
            _hideAGLWindow();
        stopNullEvents();
        stop();
    }
}

void QZNetscapePluginView::viewWillMoveToSuperview(NSView* newSuperview)
{
    NSView::viewWillMoveToSuperview(newSuperview);
    if (!newSuperview)
        stop();
}

void QZNetscapePluginView::viewDidMoveToWindow()
{
    NSView::viewDidMoveToWindow();
    resetTrackingRect();
    if (window()) {
        restartNullEvents();
        addWindowObservers();
    }
}

void QZNetscapePluginView::renewGState()
{
    NSView::renewGState();
    _viewHasMoved();
}

bool QZNetscapePluginView::isFlipped() const
{
    return true;
}

bool QZNetscapePluginView::isOpaque() const
{
    return !isTransparent_;
}

// ---- Current view

QZNetscapePluginView* QZNetscapePluginView::currentPluginView()
{
    return CurrentPluginView;
}

void QZNetscapePluginView::setCurrentPluginView(QZNetscapePluginView* view)
{
    CurrentPluginView = view;
}

// ---- Streams

void QZNetscapePluginView::addStream(const std::shared_ptr<QZNetscapePluginStream>& stream)
{
    if (stream && std::find(streams_.begin(), streams_.end(), stream) == streams_.end())
        streams_.push_back(stream);
}

void QZNetscapePluginView::disconnectStream(const QZNetscapePluginStream* stream)
{
    std::erase_if(streams_, [stream](const auto& entry) { return entry.get() == stream; });
}

// ---- Movies from the host

bool QZNetscapePluginView::loadMovieAtURLWithBaseURL(const std::shared_ptr<NSData>& data,
    const std::shared_ptr<NSURL>& URL, const std::shared_ptr<NSURL>& baseURL)
{
    const auto self = retained<QZNetscapePluginView>();
    if (isStarted())
        stop();
    setSourceURL(URL);
    setBaseURL(baseURL);
    if (!start())
        return false;
    if (!data || data->length() == 0 || !URL) {
        stopNullEvents();
        return false;
    }
    auto stream = QZNetscapePluginStream::create(NSURLRequest::requestWithURL(URL), plugin_, nullptr, false);
    if (!stream)
        return false;
    addStream(stream);
    auto response = NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(URL, MIMEType_,
        static_cast<int64_t>(data->length()), std::string("UTF8"));
    stream->startStreamWithResponse(response);
    NSRunLoop::currentRunLoop().runForTimeInterval(movieRunLoopTurn);
    stream->receivedData(data);
    NSRunLoop::currentRunLoop().runForTimeInterval(movieRunLoopTurn);
    stream->finishedLoadingWithData(data);
    stream.reset();
    // The plug-in always gets a focus event after a movie.
    const bool wantsFocus = NSApplication::sharedApplication()->isActive() && window() && window()->isKeyWindow();
    hasFocus_ = !wantsFocus;
    setHasFocus(wantsFocus);
    restartNullEvents();
    setNeedsDisplay(true);
    return true;
}

bool QZNetscapePluginView::loadMovieAtPath(const std::string& path)
{
    auto data = NSData::dataWithContentsOfFile(path);
    if (!data || data->length() == 0)
        return false;
    auto URL = NSURL::fileURLWithPath(path);
    auto baseURL = URL ? URL->URLByDeletingLastPathComponent() : nullptr;
    return loadMovieAtURLWithBaseURL(data, URL, baseURL);
}
