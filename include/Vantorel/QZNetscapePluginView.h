// The view that runs one plug-in instance inside a host window. The browser functions find the
// view of the calling instance and land on the methods below; subclasses (the scripting view and
// the concrete player views) override the hooks and the scripting answers.
//
// Lifetime: views are made by a factory that owns them through a shared_ptr whose deleter runs
// fini() before destruction starts, so a started view whose last reference goes stops its
// instance (streams first, then NPP_Destroy) while the whole object still exists. Every call into
// the plug-in holds a strong reference to the view for its duration.
#pragma once

#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSError.h>
#include <Vantorel/Cocoa/NSMutableURLRequest.h>
#include <Vantorel/Cocoa/NSURL.h>
#include <Vantorel/Cocoa/NSView.h>
#include <Vantorel/NPAPI.h>
#include <Vantorel/System/AGL.h>
#include <Vantorel/System/CarbonEvents.h>
#include <Vantorel/System/Events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GLWindowedContext;
class GLWindowlessContext;
class NSBitmapImageRep;
class NSColor;
class NSEvent;
class NSImage;
class NSTimer;
class PluginAttributes;
class PluginQuickDrawPort;
namespace PluginWindowRecord {
struct Placement;
}
struct PluginPortState;
class QZNetscapePlugin;
class QZNetscapePluginStream;
class QZNetscapePluginView;

// The host's delegate. An empty member is a delegate that does not respond to that message.
struct QZNetscapePluginViewDelegate {
    // nullopt stands for a delegate that answers nil (the plug-in then gets no user agent).
    std::function<std::optional<std::string>(QZNetscapePluginView&)> userAgentStringForNetscapeView;

    // Loads that a stream of the view makes by itself.
    std::function<void(QZNetscapePluginView&, const std::shared_ptr<NSMutableURLRequest>&)>
        netscapeViewStartLoadingRequest;
    std::function<void(QZNetscapePluginView&, const std::shared_ptr<NSData>&,
        const std::shared_ptr<NSMutableURLRequest>&)>
        netscapeViewDidReceiveDataForRequest;
    std::function<void(QZNetscapePluginView&, const std::shared_ptr<NSMutableURLRequest>&)>
        netscapeViewFinishLoadingRequest;
    std::function<void(QZNetscapePluginView&, const std::shared_ptr<NSMutableURLRequest>&,
        const std::shared_ptr<NSError>&)>
        netscapeViewFailLoadingRequestWithError;

    // A URL request of the plug-in: 1 = the view loads it, 2 = the host loads it (and then
    // receives the stream through netscapeViewLoadStream), anything else refuses it. The target
    // is the number of the target window name.
    std::function<long(QZNetscapePluginView&, const std::shared_ptr<NSMutableURLRequest>&, long target)>
        netscapeViewShouldLoadRequestOnTarget;
    // The stream of a request answered with 2, on a later run-loop pass than the request. A host
    // that answers 2 must set it: when it is empty the stream ends at once as cancelled (a notify
    // request then gets NPP_URLNotify with NPRES_USER_BREAK).
    std::function<void(QZNetscapePluginView&, const std::shared_ptr<QZNetscapePluginStream>&)>
        netscapeViewLoadStream;
};

class QZNetscapePluginView : public NSView {
public:
    // The designated initialiser through a factory; null when the view cannot be made. A view
    // made without a package is valid but never starts.
    static std::shared_ptr<QZNetscapePluginView> create(const NSRect& frame,
        const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
        const std::vector<std::string>& attributeKeys = {}, const std::vector<std::string>& attributeValues = {},
        bool loadManually = false);
    ~QZNetscapePluginView() override;

    // A plug-in view needs a package and a MIME type: this initialiser answers NO.
    bool initWithFrame(const NSRect& frame) override;
    virtual bool initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(const NSRect& frame,
        const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
        const std::vector<std::string>& attributeKeys, const std::vector<std::string>& attributeValues,
        bool loadManually);

    // The view whose NPP_New is running, not retained; null at all other times. Browser calls
    // with a null instance (or one without ndata) land on it.
    static QZNetscapePluginView* currentPluginView();
    static void setCurrentPluginView(QZNetscapePluginView* view);

    // ---- Attributes and mode, used by the next NPP_New.

    // Pairs keys with values index by index (as many pairs as both have); "src" with the source
    // URL is appended when one is set. Either list empty: no attributes at all.
    virtual void setAttributeKeysAndValues(const std::vector<std::string>& keys, const std::vector<std::string>& values);
    void setMode(int32_t mode) { mode_ = mode; }
    int32_t mode() const { return mode_; }
    uint32_t argsCount() const;
    // The C arrays NPP_New receives (argsCount() entries each); null when there are none.
    char* const* cAttributes() const;
    char* const* cValues() const;

    // ---- Start and stop.

    // YES when the instance runs (at once when it already does).
    virtual bool start();
    // Ends the instance, or defers the end until the outermost plug-in call returns.
    virtual void stop();
    // Hooks for subclasses: NO from canStart cancels a start before anything is opened.
    virtual bool canStart();
    virtual void didStart();
    virtual void willStop();
    // The view's life with its instance. Each phase follows from the one before by one road only
    // (debug and sanitizer builds check every change):
    //   stopped -> starting (NPP_New runs) -> running, or back to stopped when NPP_New fails;
    //   starting -> stopAfterNew (a stop asked for while NPP_New runs) -> stopped when NPP_New
    //   fails, else running, which then stops at once;
    //   running -> stopPending (a stop asked for during a plug-in call) -> running again when the
    //   outermost call returns, which then stops;
    //   running -> stopping (willStop runs) -> tearingDown (streams, NPP_Destroy) -> stopped;
    //   any phase -> finished, once, by the teardown before destruction.
    enum class Phase : uint8_t { stopped, starting, stopAfterNew, running, stopPending, stopping, tearingDown, finished };
    Phase phase() const { return phase_; }
    // The plug-in calls in progress on the stack (see host/PluginCallGate.h, which brackets them).
    uint32_t pluginFunctionCallDepth() const { return pluginFunctionCallDepth_; }
    bool shouldStopSoon() const { return phase_ == Phase::stopPending; }

    // ---- Window and view moves.

    void addWindowObservers();
    void removeWindowObservers();
    void windowWillClose();
    void windowBecameKey();
    void windowResignedKey();
    void windowDidMiniaturize();
    void windowDidDeminiaturize();
    void viewWillMoveToWindow(NSWindow* newWindow) override;
    void viewWillMoveToSuperview(NSView* newSuperview) override;
    void viewDidMoveToWindow() override;
    void renewGState() override;
    bool isFlipped() const override;
    bool isOpaque() const override;

    // ---- Events, focus, tracking and the window record.

    // Fills a record from the current state: no event, the tick count, the global mouse scaled
    // to pixels, the key modifiers, btnState while the button is up.
    static void getCarbonEvent(EventRecord* event);
    // Fills a record from a Cocoa event: no event, its time in ticks, its location in global
    // coordinates (an event without a window has its location in screen coordinates already),
    // modifiersForEvent.
    static void getCarbonEventWithEvent(EventRecord* event, const NSEvent& cocoaEvent);
    // The Carbon modifiers of the event's flags; btnState unless it is a left or right press;
    // controlKey on every right press, so that a right click reaches the plug-in as a control-click.
    static uint16_t modifiersForEvent(const NSEvent& event);
    // Gives the record to the plug-in; NO when the instance cannot take events now (no window,
    // not started, no NPP_HandleEvent, NPP_SetWindow running), else the low byte of its answer.
    virtual bool sendEvent(EventRecord* event);
    void sendActivateEvent(bool active);
    void sendNullEvent();
    void restartNullEvents();
    void stopNullEvents();
    bool nullEventsRunning() const { return nullEventTimer_ != nullptr; }
    void resetTrackingRect();
    using NSView::removeTrackingRect;
    void removeTrackingRect();
    NSTrackingRectTag trackingTag() const { return trackingTag_; }

    // ---- Mouse, focus and keys (responder methods; subclasses may override the mouse hooks
    // and pass on to these).

    bool acceptsFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void mouseDown(const std::shared_ptr<NSEvent>& event) override;
    void mouseUp(const std::shared_ptr<NSEvent>& event) override;
    // A right press goes to the plug-in as a press with controlKey while sendRightClick is on,
    // else to the inherited handler; a right release always goes as a release.
    void rightMouseDown(const std::shared_ptr<NSEvent>& event) override;
    void rightMouseUp(const std::shared_ptr<NSEvent>& event) override;
    // Both send adjustCursorEvent; leaving then shows the arrow cursor.
    void mouseEntered(const std::shared_ptr<NSEvent>& event) override;
    void mouseExited(const std::shared_ptr<NSEvent>& event) override;
    // The press goes to text input; it reaches the plug-in only through the text-input handler,
    // one key record per character byte.
    void keyDown(const std::shared_ptr<NSEvent>& event) override;
    // Sent to the plug-in only when something passed sendEvent since the press.
    void keyUp(const std::shared_ptr<NSEvent>& event) override;
    // The edit actions as command-key presses (x, c, v, a); no release follows.
    void cut(NSObject* sender) override;
    void copy(NSObject* sender) override;
    void paste(NSObject* sender) override;
    void selectAll(NSObject* sender) override;

    // Reports a change of focus to the plug-in, and installs or removes the text-input handler
    // (also when the plug-in refused the event).
    void setHasFocus(bool flag);
    bool hasFocus() const { return hasFocus_; }
    // On the event target of the window's Carbon window; nothing without one.
    void installKeyEventHandler();
    void removeKeyEventHandler();
    // The message of a key release: key code * 256 + the first byte of the characters in the
    // system encoding, else in lossy Mac Cyrillic; 0 when neither gives bytes.
    static uint32_t keyMessageForEvent(const NSEvent& event);
    void sendModifierEventWithKeyCodeCharacter(int keyCode, char character);
    // The text-input handler (user data: the view): each character byte of the raw key event
    // becomes a key record for the view. Always answers noErr.
    static OSStatus TSMEventHandler(EventHandlerCallRef call, EventRef event, void* userData);
    // Recomputes the window record from the view's geometry; QuickDraw plug-ins get it at once
    // when it changed, the other models at their next update.
    virtual void updateAndSetWindow();
    // Sends NPP_SetWindow when the instance runs and the record changed since the last one.
    void setWindowIfNecessary();
    // An update event, sent while the view draws; the only event that sets the window of the
    // CoreGraphics and OpenGL models.
    bool sendUpdateEvent();
    const NPWindow& npWindow() const { return window_; }
    const NPWindow& lastSetWindow() const { return lastSetWindow_; }
    bool inSetWindow() const { return inSetWindow_; }

    // ---- Drawing, printing and snapshots.

    // Before a start: the background colour over the dirty rectangle (not for a transparent
    // plug-in) and the background image. Once started: an update event when drawing to the
    // screen, else the plug-in's printed bitmap drawn upright into the bounds; then a windowless
    // OpenGL plug-in's picture under the dirty rectangle.
    void drawRect(const NSRect& dirtyRect) override;
    // The plug-in's picture of itself (NPP_Print into a bitmap of the window record's size, or of
    // the bounds when the record was never set); else what the window holds for the bounds; null
    // when neither gives one.
    std::shared_ptr<NSImage> snapshot();
    // What the window holds for the rectangle (view coordinates); null without a window, in a
    // miniaturised window, when the view cannot draw or the rectangle has no pixels.
    std::shared_ptr<NSImage> snapshotFromRect(const NSRect& rect);

    // ---- Port state: the drawing surface lent to the plug-in around an event.

    // What a set-up changed, for its own restore; the record frees itself.
    struct PortStateDeleter {
        void operator()(PluginPortState* state) const;
    };
    using PortState = std::unique_ptr<PluginPortState, PortStateDeleter>;
    // Brings the window record up to date and lends the surface of the drawing model: the
    // window's QuickDraw port (or a world over the bitmap drawn into), the current CoreGraphics
    // context clipped to the rectangles being drawn, or the OpenGL context. Null when nothing
    // was lent (no window for QuickDraw, no OpenGL context, another model).
    PortState saveAndSetNewPortStateForUpdate(bool forUpdate);
    PortState saveAndSetNewPortState() { return saveAndSetNewPortStateForUpdate(false); }
    // Puts back what that record's set-up changed, on the port or context it changed, also when
    // the view has changed windows or lost its window meanwhile. Null does nothing.
    void restorePortState(PluginPortState* state);
    // Keeps the window's QuickDraw port over the window's content view.
    void fixWindowPort();
    const PluginPort& nPort() const { return nPort_; }
    const PluginPort& lastSetPort() const { return lastSetPort_; }

    // ---- OpenGL: the context of an OpenGL plug-in, by the window record's type when it was made.

    // Makes the context when there is none: windowed (type 1), windowless (type 2), none for any
    // other type. YES when a context exists afterwards; a failure leaves nothing behind.
    bool _createAGLContextIfNeeded();
    bool _createWindowedAGLContext();
    bool _createWindowlessAGLContext();
    // Keeps the child window over the visible rectangle (attached above the view's window), or
    // the buffer at the view's size; a buffer that cannot be replaced stays.
    virtual void _reshapeAGLWindow();
    // Takes the child window off its parent and off the screen; the context stays.
    void _hideAGLWindow();
    // Ends the context with its buffer and child window.
    void _destroyAGLContext();
    // NULL without a context.
    CGLContextObj _cglContext() const;
    // The windowless buffer; each out-parameter may be NULL and is zeroed first. NO for another
    // window type or without a buffer.
    bool _getAGLOffscreenBuffer(void** buffer, int* width, int* height) const;
    // The windowless picture under the dirty rectangle (view coordinates), good until the next
    // reshape or the context's end; null when there is none.
    virtual std::shared_ptr<NSImage> _aglOffscreenImageForDrawingInRect(const NSRect& dirtyRect);
    // drawRect's last step: the windowless picture under the dirty rectangle, upright.
    void compositeWindowlessOpenGLPicture(CGContextRef port, const NSRect& dirtyRect);
    AGLContext aglContext() const;
    // The child window of the windowed form; null without one.
    NSWindow* aglWindow() const { return aglWindow_.get(); }

    // ---- Answers to the plug-in (the browser functions land here).

    // URL requests of the plug-in. The four forms land on
    // loadURLTargetNotifyDataSendNotificationIsPostLenBufFile, which makes the URL absolute, reads
    // the target and the post, and puts the request to the delegate: 1 makes the view load it as a
    // stream, 2 hands the stream to the host on a later run-loop pass (unless the view stops
    // first), anything else refuses it. A view whose instance is gone or about to stop (asked to
    // by the delegate) makes no stream: NPERR_INVALID_URL.
    virtual NPError getURLTarget(const char* url, const char* target);
    virtual NPError getURLNotifyTargetNotifyData(const char* url, const char* target, void* notifyData);
    virtual NPError postURLTargetLenBufFile(const char* url, const char* target, uint32_t len,
                                            const char* buf, NPBool file);
    virtual NPError postURLNotifyTargetLenBufFileNotifyData(const char* url, const char* target, uint32_t len,
                                                            const char* buf, NPBool file, void* notifyData);
    // Scripting views override it to evaluate "javascript:" URLs themselves.
    virtual NPError loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(const char* url, const char* target,
        void* notifyData, bool sendNotification, bool isPost, uint32_t len, const char* buf, NPBool file);
    // The plug-in's URL string as a URL our loading serves, resolved against baseURL() when it is
    // not one by itself; null when neither is.
    std::shared_ptr<NSURL> normalizedURL(const char* url) const;
    // -1 for no name, 0 to 5 for a target window name (case ignored), -2 for any other name.
    static int targetFromString(std::optional<std::string_view> name);
    // Hands the stream of a request the delegate answered with 2 to netscapeViewLoadStream; a
    // delegate without that member cannot take it, and the stream ends as cancelled.
    void _deliverStreamToDelegate(const std::shared_ptr<QZNetscapePluginStream>& stream);

    // Streams made by the plug-in are refused.
    virtual NPError newStreamTargetStream(NPMIMEType type, const char* target, NPStream** stream);
    virtual NPError writeLenBuffer(NPStream* stream, int32_t len, void* buffer);
    virtual NPError destroyStreamReason(NPStream* stream, NPReason reason);

    virtual void status(const char* message);
    // nullopt stands for a delegate that answers nil.
    virtual std::optional<std::string> userAgent();

    virtual NPError getVariableValue(NPNVariable variable, void* value);
    virtual NPError setVariableValue(NPPVariable variable, void* value);

    virtual void invalidateRect(NPRect* rect);
    virtual void invalidateRegion(RgnHandle region);
    virtual void forceRedraw();

    // NPRuntime: the plain view has no script objects, so every call fails with a Void result.
    virtual NPObject* windowScriptObject();
    virtual bool invokeMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(
        NPIdentifier name, NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result);
    virtual bool invokeDefaultMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(
        NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result);
    virtual bool evaluateScriptOfObjectWithReturnValue(NPString* script, NPObject* object, NPVariant* result);
    virtual bool getPropertyOfObjectWithReturnValue(NPIdentifier name, NPObject* object, NPVariant* result);
    virtual bool setPropertyOfObjectToValue(NPIdentifier name, NPObject* object, const NPVariant* value);
    virtual bool removePropertyOfObject(NPIdentifier name, NPObject* object);
    virtual bool isObjectHasProperty(NPObject* object, NPIdentifier name);
    virtual bool isObjectHasMethod(NPObject* object, NPIdentifier name);

    // The user agent given when the delegate does not answer one.
    static const char* const builtInUserAgent;

    // ---- Movies from the host.

    // Stops a running instance, starts a new one and feeds it the data as one stream. YES when
    // the instance started and got the data.
    virtual bool loadMovieAtURLWithBaseURL(const std::shared_ptr<NSData>& data, const std::shared_ptr<NSURL>& URL,
        const std::shared_ptr<NSURL>& baseURL);
    // The file's bytes, with its file URL and its folder's URL as base.
    virtual bool loadMovieAtPath(const std::string& path);

    // ---- Accessors.

    QZNetscapePluginViewDelegate* delegate() const { return delegate_; }
    // Not retained: the host keeps the delegate alive while it is set.
    void setDelegate(QZNetscapePluginViewDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<QZNetscapePlugin>& pluginPackage() const { return pluginPackage_; }
    // The package the running instance was made on; null while no instance runs.
    const std::shared_ptr<QZNetscapePlugin>& instancePackage() const { return instancePackage_; }
    void setPluginPackage(const std::shared_ptr<QZNetscapePlugin>& package) { pluginPackage_ = package; }
    const std::string& MIMEType() const { return MIMEType_; }
    void setMIMEType(const std::string& type) { MIMEType_ = type; }
    const std::shared_ptr<NSURL>& baseURL() const { return baseURL_; }
    void setBaseURL(const std::shared_ptr<NSURL>& url) { baseURL_ = url; }
    const std::shared_ptr<NSURL>& sourceURL() const { return sourceURL_; }
    void setSourceURL(const std::shared_ptr<NSURL>& url) { sourceURL_ = url; }
    // The host's background, drawn while no instance runs; null for none. Setting either does
    // not mark the view for redisplay.
    const std::shared_ptr<NSColor>& backgroundColor() const { return bgColor_; }
    void setBackgroundColor(const std::shared_ptr<NSColor>& color) { bgColor_ = color; }
    const std::shared_ptr<NSImage>& backgroundImage() const { return bgImage_; }
    void setBackgroundImage(const std::shared_ptr<NSImage>& image) { bgImage_ = image; }
    bool isTransparent() const { return isTransparent_; }
    bool sendRightClick() const { return sendRightClick_; }
    void setSendRightClick(bool flag) { sendRightClick_ = flag; }
    NPP plugin() const { return plugin_; }
    // Counts the instances made: a stream knows its instance by it, since a record's address can
    // come back for the next one.
    uint64_t instanceGeneration() const { return instanceGeneration_; }
    // From a successful start until willStop has returned.
    bool isStarted() const { return phase_ == Phase::running || phase_ == Phase::stopPending || phase_ == Phase::stopping; }
    NPDrawingModel drawingModel() const { return drawingModel_; }

    // The live streams of the instance.
    const std::vector<std::shared_ptr<QZNetscapePluginStream>>& streams() const { return streams_; }
    void addStream(const std::shared_ptr<QZNetscapePluginStream>& stream);
    // Removes that very stream object (identity) from the list; sent by a stream as it ends.
    void disconnectStream(const QZNetscapePluginStream* stream);

protected:
    QZNetscapePluginView() = default;

    // Owns a new view so that its teardown runs before its destruction; subclass factories make
    // their views through it.
    template <class T>
    static std::shared_ptr<T> adopt(T* view)
    {
        return std::shared_ptr<T>(view, [](T* doomed) {
            doomed->fini();
            delete doomed;
        });
    }

    // Teardown: stops the instance and frees the attributes. Runs once, before destruction.
    virtual void fini();

    NPError _createPlugin();
    void _destroyPlugin();

    // The plug-in printed into a fresh, zeroed alpha-first bitmap; null without an instance, an
    // NPP_Print, or a size a bitmap can have (no call into the plug-in then).
    std::shared_ptr<NSBitmapImageRep> _printedPluginBitmap();
    // The view's place in its window changed: the OpenGL child window, the window record, the
    // tracking rectangle and the null events follow. Nothing without a window.
    void _viewHasMoved();
    // Ends the instance's streams and the calls scheduled for it (hand-overs of streams to the
    // host among them), without a word to the plug-in.
    void endStreamsAndScheduledCalls();

private:
    friend class PluginCallGate;

    // The bracket of every call into the plug-in except NPP_New and NPP_Destroy. Inline: a
    // stream makes two bracketed calls per delivered piece.
    void willCallPlugInFunction() { ++pluginFunctionCallDepth_; }
    void didCallPlugInFunction()
    {
        const uint32_t depth = pluginFunctionCallDepth_;
        pluginFunctionCallDepth_ = depth > 0 ? depth - 1 : 0;
        if (depth <= 1 && phase_ == Phase::stopPending)
            runDeferredStop();
    }
    void runDeferredStop();
    void setPhase(Phase next);
    // A record of the Cocoa event with this event code, to the plug-in.
    void sendMouseRecord(EventKind what, const std::shared_ptr<NSEvent>& event);

    // drawRect's off-screen step, into the current context's port.
    void drawPrintedBitmap(CGContextRef port);

    bool isNewWindowEqualToOldWindow() const;
    bool superviewsHaveSuperviews() const;
    static void freeInstanceRecord(NPP record);

    // ---- Port state.
    PortState setUpCoreGraphics(WindowRef windowRef);
    PortState setUpOpenGL(WindowRef windowRef, const PluginWindowRecord::Placement& placement);
    PortState setUpQuickDraw(WindowRef windowRef, const NSRect& viewInPort, bool forUpdate);
    // The rectangles being drawn, asked of the opaque ancestor, in this view's coordinates.
    std::vector<NSRect> rectsBeingDrawnInView() const;
    // Made at the first QuickDraw set-up; owns the view's last off-screen world.
    std::shared_ptr<PluginQuickDrawPort> quickDrawPort_;
    Phase phase_ = Phase::stopped;
    // drawRect is sending the update event.
    bool drawing_ = false;
    // Counts the instances made, so that a request knows whether its instance survived the
    // delegate (a record's address can come back for the next one).
    uint64_t instanceGeneration_ = 0;
    uint32_t pluginFunctionCallDepth_ = 0;

    QZNetscapePluginViewDelegate* delegate_ = nullptr;
    std::shared_ptr<QZNetscapePlugin> pluginPackage_;
    std::shared_ptr<QZNetscapePlugin> instancePackage_;
    std::shared_ptr<NSURL> sourceURL_;
    std::shared_ptr<NSURL> baseURL_;
    std::string MIMEType_;
    int32_t mode_ = NP_EMBED;
    // Replaced, never changed: NPP_New holds the set it was given for the length of the call.
    std::shared_ptr<const PluginAttributes> attributes_;
    NPP plugin_ = nullptr;
    NPWindow window_{};
    NPWindow lastSetWindow_{};
    PluginPort nPort_{};
    PluginPort lastSetPort_{};
    NPDrawingModel drawingModel_ = NPDrawingModelQuickDraw;
    // NPP_SetWindow runs: an event the plug-in sets off meanwhile is refused.
    bool inSetWindow_ = false;
    bool suspendKeyUpEvents_ = false;
    bool hasFocus_ = false;
    EventHandlerRef keyEventHandler_ = nullptr;
    bool isTransparent_ = false;
    bool sendRightClick_ = true;
    NSTrackingRectTag trackingTag_ = 0;
    std::shared_ptr<NSTimer> nullEventTimer_;
    std::vector<std::shared_ptr<QZNetscapePluginStream>> streams_;
    std::shared_ptr<NSColor> bgColor_;
    std::shared_ptr<NSImage> bgImage_;
    // ---- OpenGL: at most one of the two forms lives.
    std::shared_ptr<GLWindowedContext> glWindowed_;
    std::shared_ptr<GLWindowlessContext> glWindowless_;
    std::shared_ptr<NSWindow> aglWindow_;
    // The child window's port the windowed context draws into.
    CGrafPtr aglDrawablePort_ = nullptr;
};
