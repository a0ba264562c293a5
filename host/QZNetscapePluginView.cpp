#include <Vantorel/QZNetscapePluginView.h>

#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSNotificationCenter.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSTimer.h>
#include <Vantorel/Cocoa/NSURLResponse.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginStream.h>
#include <Vantorel/System/Timer.h>

#include "host/Assertions.h"
#include "host/BrowserFunctions.h"
#include "host/PluginCallGate.h"
#include "host/PluginTargetNames.h"
#include "host/PluginURLRequest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace {

QZNetscapePluginView* CurrentPluginView = nullptr;

constexpr NSTimeInterval nullEventInterval = 0.02;
constexpr NSTimeInterval movieRunLoopTurn = 0.01;

// The delegate's answers to a plug-in's URL request that make a stream.
constexpr long viewLoadsRequest = 1;
constexpr long hostLoadsRequest = 2;
constexpr const char deliverStreamSelector[] = "_deliverStreamToDelegate";

void setVoidResult(NPVariant* result)
{
    if (!result)
        return;
    result->type = NPVariantType_Void;
    result->value.objectValue = nullptr;
}

// Geometry is computed in doubles; NaN and values beyond the record's range must not reach an
// integer conversion.
int32_t toInt32(double value)
{
    if (!(value == value))
        return 0;
    value = std::trunc(value);
    value = std::clamp(value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(value);
}

uint16_t low16(double value)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(toInt32(value)));
}

// An array of C strings with room for `count` entries and the appended "src" pair.
char** newStringArray(size_t count)
{
    return static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
}

void freeStringArray(char** strings, uint32_t count)
{
    if (!strings)
        return;
    for (uint32_t i = 0; i < count; ++i)
        std::free(strings[i]);
    std::free(strings);
}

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

const char* const QZNetscapePluginView::builtInUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_7_1) AppleWebKit/534.48.3 (KHTML, like Gecko) "
    "Version/5.1 Safari/534.48.3";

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

void QZNetscapePluginView::freeAttributes()
{
    if (cAttributes_ != lentAttributes_) {
        freeStringArray(cAttributes_, argsCount_);
        freeStringArray(cValues_, argsCount_);
    }
    cAttributes_ = nullptr;
    cValues_ = nullptr;
    argsCount_ = 0;
}

void QZNetscapePluginView::setAttributeKeysAndValues(const std::vector<std::string>& keys,
    const std::vector<std::string>& values)
{
    freeAttributes();
    if (keys.empty() || values.empty())
        return;
    cAttributes_ = newStringArray(keys.size());
    cValues_ = newStringArray(values.size());
    if (!cAttributes_ || !cValues_) {
        freeAttributes();
        return;
    }
    // A key without a value ends the pairing; the complete pairs stay.
    const size_t pairs = std::min(keys.size(), values.size());
    for (size_t i = 0; i < pairs; ++i) {
        cAttributes_[argsCount_] = strdup(keys[i].c_str());
        cValues_[argsCount_] = strdup(values[i].c_str());
        ++argsCount_;
    }
    if (sourceURL_) {
        cAttributes_[argsCount_] = strdup("src");
        cValues_[argsCount_] = strdup(sourceURL_->absoluteString().c_str());
        ++argsCount_;
    }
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
        _destroyPlugin();
        std::exchange(instancePackage_, nullptr)->close();
        setPhase(Phase::stopped);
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
    ++instanceGeneration_;
    NPP_NewProcPtr newInstance = instancePackage_->NPP_New();
    if (!newInstance)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    std::string type = MIMEType_;
    // NPP_New counts attributes in 16 signed bits: more than it can count are not given.
    const auto argc = static_cast<int16_t>(std::min<uint32_t>(argsCount_, std::numeric_limits<int16_t>::max()));
    // The arrays are lent to the plug-in for the call: attributes set meanwhile (from a delegate
    // method the plug-in's browser calls reach) replace them only once NPP_New has returned.
    lentAttributes_ = cAttributes_;
    lentValues_ = cValues_;
    lentCount_ = argsCount_;
    PluginCallGate gate(*this);
    const NPError error = gate.callNew(newInstance, type.data(), plugin_, static_cast<uint16_t>(mode_), argc,
        lentAttributes_, lentValues_, nullptr);
    returnLentAttributes();
    return error;
}

void QZNetscapePluginView::returnLentAttributes()
{
    if (lentAttributes_ != cAttributes_) {
        freeStringArray(lentAttributes_, lentCount_);
        freeStringArray(lentValues_, lentCount_);
    }
    lentAttributes_ = nullptr;
    lentValues_ = nullptr;
    lentCount_ = 0;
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
    std::free(doomed);
}

void QZNetscapePluginView::stop()
{
    if (pluginFunctionCallDepth_ > 0) {
        // A stop already under way needs no second one.
        if (phase_ == Phase::running)
            setPhase(Phase::stopPending);
        return;
    }
    removeTrackingRect();
    if (phase_ != Phase::running && phase_ != Phase::stopPending)
        return;
    const auto self = retained<QZNetscapePluginView>();
    setPhase(Phase::stopping);
    willStop();
    setPhase(Phase::tearingDown);
    const auto streams = streams_;
    for (const auto& stream : streams)
        stream->stop();
    // During teardown the streams cannot reach the view to leave its list.
    std::erase_if(streams_, [&](const auto& stream) { return std::find(streams.begin(), streams.end(), stream) != streams.end(); });
    stopNullEvents();
    removeWindowObservers();
    NSRunLoop::currentRunLoop().cancelPreviousPerformRequestsWithTarget(this);
    lastSetWindow_.type = 0;
    _destroyPlugin();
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
    case Phase::running:
        return from == Phase::starting || from == Phase::stopPending;
    case Phase::stopPending:
        return from == Phase::running;
    case Phase::stopping:
        return from == Phase::running || from == Phase::stopPending;
    case Phase::tearingDown:
        return from == Phase::stopping;
    case Phase::stopped:
        return from == Phase::starting || from == Phase::tearingDown;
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
    setPhase(Phase::finished);
    freeAttributes();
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
    if (!isStarted())
        return;
    updateAndSetWindow();
    resetTrackingRect();
    restartNullEvents();
}

bool QZNetscapePluginView::isFlipped() const
{
    return true;
}

bool QZNetscapePluginView::isOpaque() const
{
    return !isTransparent_;
}

// ---- Events

void QZNetscapePluginView::getCarbonEvent(EventRecord* event)
{
    if (!event)
        return;
    event->what = nullEvent;
    event->message = 0;
    event->when = TickCount();
    event->where = {0, 0};
    event->modifiers = btnState;
}

bool QZNetscapePluginView::sendEvent(EventRecord* event)
{
    if (!window() || !event)
        return false;
    suspendKeyUpEvents_ = false;
    if (!isStarted() || !instancePackage_)
        return false;
    NPP_HandleEventProcPtr handleEvent = instancePackage_->NPP_HandleEvent();
    if (!handleEvent || inSetWindow_)
        return false;
    PluginCallGate gate(*this);
    if (drawingModel_ == NPDrawingModelQuickDraw || event->what == updateEvt) {
        computeWindowRecord();
        setWindowIfNecessary();
        // A stop asked for during NPP_SetWindow has ended the instance.
        if (!isStarted())
            return false;
    }
    const int16_t result = gate.callOr(0, plugin_, handleEvent, event);
    return (result & 0xFF) != 0;
}

// The message of a window event carries the window reference; the record has 32 bits for it.
static uint32_t windowMessage(NSWindow* window)
{
    return window ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window->windowRef())) : 0;
}

void QZNetscapePluginView::sendActivateEvent(bool active)
{
    EventRecord event;
    getCarbonEvent(&event);
    event.what = activateEvt;
    event.message = windowMessage(window());
    if (active)
        event.modifiers |= activeFlag;
    sendEvent(&event);
}

bool QZNetscapePluginView::sendUpdateEvent()
{
    EventRecord event;
    getCarbonEvent(&event);
    event.what = updateEvt;
    event.message = windowMessage(window());
    return sendEvent(&event);
}

void QZNetscapePluginView::drawRect(const NSRect& dirtyRect)
{
    NSView::drawRect(dirtyRect);
    if (isStarted())
        sendUpdateEvent();
}

void QZNetscapePluginView::sendNullEvent()
{
    EventRecord event;
    getCarbonEvent(&event);
    if (!window() || !window()->isKeyWindow())
        event.where = {-1, -1};
    sendEvent(&event);
}

void QZNetscapePluginView::restartNullEvents()
{
    if (nullEventTimer_)
        stopNullEvents();
    if (!isStarted() || (window() && window()->isMiniaturized()) || NSApplication::sharedApplication()->isHidden())
        return;
    nullEventTimer_ = NSTimer::timerWithTimeInterval(nullEventInterval, weak_from_this(),
        [this](NSTimer&) { sendNullEvent(); }, true);
    // Null events also flow while the user drags or tracks a menu.
    NSRunLoop& loop = NSRunLoop::currentRunLoop();
    loop.addTimerForMode(nullEventTimer_, NSDefaultRunLoopMode);
    loop.addTimerForMode(nullEventTimer_, NSEventTrackingRunLoopMode);
}

void QZNetscapePluginView::stopNullEvents()
{
    if (auto timer = std::exchange(nullEventTimer_, nullptr))
        timer->invalidate();
}

void QZNetscapePluginView::setHasFocus(bool flag)
{
    if (flag == hasFocus_)
        return;
    hasFocus_ = flag;
    EventRecord event;
    getCarbonEvent(&event);
    event.what = flag ? getFocusEvent : loseFocusEvent;
    sendEvent(&event);
}

void QZNetscapePluginView::resetTrackingRect()
{
    removeTrackingRect();
    if (isStarted())
        trackingTag_ = addTrackingRect(bounds(), false);
}

void QZNetscapePluginView::removeTrackingRect()
{
    if (trackingTag_ == 0)
        return;
    NSView::removeTrackingRect(trackingTag_);
    trackingTag_ = 0;
}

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
    // Flipped window coordinates: x from the left edge, y down from the top edge of the frame.
    const NSRect inWindow = convertRectToView(bounds(), nullptr);
    const double windowHeight = window() ? window()->frame().size.height : 0;
    const double windowWidth = window() ? window()->frame().size.width : 0;
    const double top = windowHeight - NSMaxY(inWindow);
    window_.x = toInt32(inWindow.origin.x);
    window_.y = toInt32(top);
    window_.width = static_cast<uint32_t>(std::max(0, toInt32(inWindow.size.width)));
    window_.height = static_cast<uint32_t>(std::max(0, toInt32(inWindow.size.height)));
    const bool visible = window_.width != 0 && window_.height != 0 && window_.x >= -100000 && window()
        && !window()->isMiniaturized() && !NSApplication::sharedApplication()->isHidden() && superviewsHaveSuperviews();
    if (!visible) {
        if (window_.width == 0)
            window_.width = 100;
        if (window_.height == 0)
            window_.height = 100;
        window_.clipRect.bottom = window_.clipRect.top;
        window_.clipRect.left = window_.clipRect.right;
        return;
    }
    const NSRect flipped = NSMakeRect(inWindow.origin.x, top, inWindow.size.width, inWindow.size.height);
    const NSRect shown = NSIntersectionRect(flipped, NSMakeRect(0, 0, windowWidth, windowHeight));
    window_.clipRect.top = low16(NSMinY(shown));
    window_.clipRect.left = low16(NSMinX(shown));
    window_.clipRect.bottom = low16(NSMaxY(shown));
    window_.clipRect.right = low16(NSMaxX(shown));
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

// ---- URL requests of the plug-in

NPError QZNetscapePluginView::getURLTarget(const char* url, const char* target)
{
    return loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(url, target, nullptr, false, false, 0, nullptr,
        false);
}

NPError QZNetscapePluginView::getURLNotifyTargetNotifyData(const char* url, const char* target, void* notifyData)
{
    return loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(url, target, notifyData, true, false, 0, nullptr,
        false);
}

NPError QZNetscapePluginView::postURLTargetLenBufFile(const char* url, const char* target, uint32_t len,
                                                      const char* buf, NPBool file)
{
    return loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(url, target, nullptr, false, true, len, buf, file);
}

NPError QZNetscapePluginView::postURLNotifyTargetLenBufFileNotifyData(const char* url, const char* target, uint32_t len,
                                                                      const char* buf, NPBool file, void* notifyData)
{
    return loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(url, target, notifyData, true, true, len, buf,
        file);
}

NPError QZNetscapePluginView::loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(const char* url,
    const char* target, void* notifyData, bool sendNotification, bool isPost, uint32_t len, const char* buf,
    NPBool file)
{
    const auto self = retained<QZNetscapePluginView>();
    const PluginURLRequest prepared = PluginURLRequest::prepare(url, target, baseURL_, isPost, len, buf, file);
    if (!prepared)
        return prepared.error;
    // A copy: the host may change or clear its delegate from inside the message.
    auto shouldLoad = delegate_ ? delegate_->netscapeViewShouldLoadRequestOnTarget : nullptr;
    if (!shouldLoad)
        return NPERR_GENERIC_ERROR;
    const uint64_t askingInstance = instanceGeneration_;
    const long answer = shouldLoad(*this, prepared.request, prepared.target);
    if (answer != viewLoadsRequest && answer != hostLoadsRequest)
        return NPERR_GENERIC_ERROR;
    if (answer == viewLoadsRequest && prepared.target != PluginTargetNames::NoTarget)
        return NPERR_INVALID_PARAM;
    // The delegate may have stopped the view (at once, or when the plug-in's call returns) or
    // started another instance: the stream is only for the instance that asked, while it lives.
    const bool instanceLives = instanceGeneration_ == askingInstance && phase_ != Phase::stopPending;
    // Made from the request as the delegate left it.
    auto stream = QZNetscapePluginStream::create(prepared.request, instanceLives ? plugin_ : nullptr, notifyData,
        sendNotification);
    if (!stream)
        return NPERR_INVALID_URL;
    addStream(stream);
    if (answer == viewLoadsRequest) {
        stream->start();
        return NPERR_NO_ERROR;
    }
    // Never within the plug-in's call; the view's stop cancels it with its other deferred calls.
    NSRunLoop::currentRunLoop().performSelector(self, deliverStreamSelector,
        [this, stream] { _deliverStreamToDelegate(stream); }, 0, stream.get());
    return NPERR_NO_ERROR;
}

std::shared_ptr<NSURL> QZNetscapePluginView::normalizedURL(const char* url) const
{
    return PluginURLRequest::normalizedURL(url, baseURL_);
}

int QZNetscapePluginView::targetFromString(std::optional<std::string_view> name)
{
    return PluginTargetNames::targetFromString(name);
}

void QZNetscapePluginView::_deliverStreamToDelegate(const std::shared_ptr<QZNetscapePluginStream>& stream)
{
    if (!stream || stream->isTerminated())
        return;
    const auto self = retained<QZNetscapePluginView>();
    auto loadStream = delegate_ ? delegate_->netscapeViewLoadStream : nullptr;
    if (loadStream) {
        loadStream(*this, stream);
        return;
    }
    // Nobody would ever feed it: end it now rather than leave the plug-in waiting until the view stops.
    stream->cancelLoadAndDestroyStreamWithError(NSError::errorWithDomainCode(NSURLErrorDomain, NSURLErrorCancelled));
}

// ---- Streams the plug-in would send to the browser.

NPError QZNetscapePluginView::newStreamTargetStream(NPMIMEType, const char*, NPStream**)
{
    return NPERR_GENERIC_ERROR;
}

NPError QZNetscapePluginView::writeLenBuffer(NPStream*, int32_t, void*)
{
    return NPERR_GENERIC_ERROR;
}

NPError QZNetscapePluginView::destroyStreamReason(NPStream*, NPReason)
{
    return NPERR_GENERIC_ERROR;
}

void QZNetscapePluginView::status(const char*)
{
}

std::optional<std::string> QZNetscapePluginView::userAgent()
{
    // A copy, as for every delegate message: the host may change its delegate from inside it.
    if (auto message = delegate_ ? delegate_->userAgentStringForNetscapeView : nullptr)
        return message(*this);
    return std::string(builtInUserAgent);
}

// ---- Variables

NPError QZNetscapePluginView::getVariableValue(NPNVariable variable, void* value)
{
    if (!value)
        return NPERR_GENERIC_ERROR;
    switch (variable) {
    case NPNVpluginDrawingModel:
        *static_cast<int32_t*>(value) = drawingModel_;
        return NPERR_NO_ERROR;
    case NPNVsupportsQuickDrawBool:
    case NPNVsupportsCoreGraphicsBool:
    case NPNVsupportsOpenGLBool:
        *static_cast<NPBool*>(value) = true;
        return NPERR_NO_ERROR;
    case NPNVWindowNPObject:
    case NPNVPluginElementNPObject: {
        NPObject* object = windowScriptObject();
        if (object)
            NPN_RetainObject(object);
        *static_cast<NPObject**>(value) = object;
        return NPERR_NO_ERROR;
    }
    default:
        return NPERR_GENERIC_ERROR;
    }
}

NPError QZNetscapePluginView::setVariableValue(NPPVariable variable, void* value)
{
    const auto number = reinterpret_cast<uintptr_t>(value);
    switch (variable) {
    case NPPVpluginTransparentBool:
        isTransparent_ = number != 0;
        if (superview())
            superview()->setNeedsDisplay(true);
        setNeedsDisplay(true);
        return NPERR_NO_ERROR;
    case NPPVpluginDrawingModel:
        // The model is chosen once, while this view's own NPP_New runs.
        if (currentPluginView() != this || phase_ != Phase::starting || number > NPDrawingModelOpenGL)
            return NPERR_GENERIC_ERROR;
        drawingModel_ = static_cast<NPDrawingModel>(number);
        return NPERR_NO_ERROR;
    case NPPVpluginWindowBool: {
        const NPWindowType type = number ? NPWindowTypeWindow : NPWindowTypeDrawable;
        if (type != window_.type) {
            window_.type = type;
            setNeedsDisplay(true);
        }
        return NPERR_NO_ERROR;
    }
    default:
        return NPERR_GENERIC_ERROR;
    }
}

// ---- Redisplay requests

void QZNetscapePluginView::invalidateRect(NPRect* rect)
{
    if (!rect)
        return;
    const double left = rect->left;
    const double top = rect->top;
    setNeedsDisplayInRect(NSMakeRect(left, top, double(rect->right) - left, double(rect->bottom) - top));
}

void QZNetscapePluginView::invalidateRegion(RgnHandle)
{
}

void QZNetscapePluginView::forceRedraw()
{
    setNeedsDisplay(true);
    if (window())
        window()->displayIfNeeded();
}

// ---- NPRuntime: the plain view has no script objects.

NPObject* QZNetscapePluginView::windowScriptObject()
{
    return nullptr;
}

bool QZNetscapePluginView::invokeMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(
    NPIdentifier, NPObject*, const NPVariant*, uint32_t, NPVariant* result)
{
    setVoidResult(result);
    return false;
}

bool QZNetscapePluginView::invokeDefaultMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(
    NPObject*, const NPVariant*, uint32_t, NPVariant* result)
{
    setVoidResult(result);
    return false;
}

bool QZNetscapePluginView::evaluateScriptOfObjectWithReturnValue(NPString*, NPObject*, NPVariant* result)
{
    setVoidResult(result);
    return false;
}

bool QZNetscapePluginView::getPropertyOfObjectWithReturnValue(NPIdentifier, NPObject*, NPVariant* result)
{
    setVoidResult(result);
    return false;
}

bool QZNetscapePluginView::setPropertyOfObjectToValue(NPIdentifier, NPObject*, const NPVariant*)
{
    return false;
}

bool QZNetscapePluginView::removePropertyOfObject(NPIdentifier, NPObject*)
{
    return false;
}

bool QZNetscapePluginView::isObjectHasProperty(NPObject*, NPIdentifier)
{
    return false;
}

bool QZNetscapePluginView::isObjectHasMethod(NPObject*, NPIdentifier)
{
    return false;
}
