// A top-level window as an in-memory model: content view, key state, miniaturisation, closing,
// and the notifications that go with them. Its pixels are a backing store that the host puts on
// a screen itself.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSResponder.h>
#include <Vantorel/System/MacTypes.h>

#include <cairo.h>

#include <memory>
#include <vector>

class NSEvent;
class NSGraphicsContext;
class NSView;

// Style masks: a titled window has a title bar above its content.
inline constexpr unsigned NSBorderlessWindowMask = 0;
inline constexpr unsigned NSTitledWindowMask = 1;

// Where a child window is ordered relative to its parent.
enum NSWindowOrderingMode { NSWindowBelow = -1, NSWindowOut = 0, NSWindowAbove = 1 };

inline constexpr const char NSWindowWillCloseNotification[] = "NSWindowWillCloseNotification";
inline constexpr const char NSWindowDidBecomeKeyNotification[] = "NSWindowDidBecomeKeyNotification";
inline constexpr const char NSWindowDidResignKeyNotification[] = "NSWindowDidResignKeyNotification";
inline constexpr const char NSWindowWillMiniaturizeNotification[] = "NSWindowWillMiniaturizeNotification";
inline constexpr const char NSWindowDidDeminiaturizeNotification[] = "NSWindowDidDeminiaturizeNotification";

class NSWindow : public NSResponder {
public:
    static std::shared_ptr<NSWindow> windowWithContentRect(const NSRect& contentRect);
    // The content view leaves the window first (with its window hooks).
    ~NSWindow() override;

    virtual bool initWithContentRect(const NSRect& contentRect);

    // The frame in screen coordinates: the content rectangle, with the title bar on top for a
    // titled window. A changed frame resizes the content view and renews its graphics state.
    NSRect frame() const { return frame_; }
    void setFrame(const NSRect& frame);

    const std::shared_ptr<NSView>& contentView() const { return contentView_; }
    // The view fills the content area; the old content view leaves the window.
    void setContentView(const std::shared_ptr<NSView>& view);

    // Makes this the application's key window; the previous key window resigns first. Posts
    // NSWindowDidBecomeKeyNotification when the key state changed.
    void makeKeyWindow();
    void makeKeyAndOrderFront();
    // Posts NSWindowDidResignKeyNotification when this was the key window.
    void resignKeyWindow();
    bool isKeyWindow() const;

    void orderFront() { visible_ = true; }
    void orderOut();
    bool isVisible() const { return visible_; }

    // Posts NSWindowWillMiniaturizeNotification, then miniaturises.
    void miniaturize();
    // Restores a miniaturised window, then posts NSWindowDidDeminiaturizeNotification.
    void deminiaturize();
    bool isMiniaturized() const { return miniaturized_; }

    // Posts NSWindowWillCloseNotification, resigns key and hides the window. The content view
    // stays in the window.
    void close();

    void display();
    void displayIfNeeded();

    // ---- Drawing: backing store, title bar, display passes.

    static std::shared_ptr<NSWindow> windowWithContentRectStyleMask(const NSRect& contentRect, unsigned styleMask);
    virtual bool initWithContentRectStyleMask(const NSRect& contentRect, unsigned styleMask);
    unsigned styleMask() const { return styleMask_; }
    static constexpr double titleBarHeight = 22;
    NSRect contentRectForFrameRect(const NSRect& frame) const;
    NSRect frameRectForContentRect(const NSRect& content) const;

    // The pixels of the whole frame, 32-bit premultiplied (cairo ARGB32, bytes B, G, R, A), the
    // first row at the top of the title bar. Made with the window and anew at each resize, filled
    // with the background (the title bar with its own colour). Null for a window too large or
    // of no size.
    cairo_surface_t* backingStore() const { return backingStore_; }
    static constexpr uint32_t backgroundPixel = 0xFFFFFFFF;
    static constexpr uint32_t titleBarPixel = 0xFFD0D0D0;
    // The context over the backing store; its user space is the window's coordinates.
    const std::shared_ptr<NSGraphicsContext>& graphicsContext() const { return graphicsContext_; }

    // The Carbon window record whose port draws into the backing store; null without one.
    WindowRef windowRef() const { return windowRef_; }

    // The rectangles of the view drawing now, in window coordinates; empty outside a drawing pass.
    const std::vector<NSRect>& rectsBeingDrawn() const { return rectsBeingDrawn_; }

    // ---- Child windows: attached windows that move with their parent and are shown over it.

    // Attaches child (detached first from a parent it has) and orders it in. A window cannot be
    // its own child or an ancestor's; NSWindowOut does nothing. The parent holds its children.
    void addChildWindowOrdered(const std::shared_ptr<NSWindow>& child, NSWindowOrderingMode place);
    // Detaches a child of this window; nothing for any other window. The child stays on screen.
    void removeChildWindow(NSWindow* child);
    // Null for a window that is no child.
    NSWindow* parentWindow() const { return parent_; }
    const std::vector<std::shared_ptr<NSWindow>>& childWindows() const { return children_; }
    // setFrame, then display when asked.
    void setFrameDisplay(const NSRect& frame, bool display);
    // Mouse events over a window that ignores them belong to the windows below it.
    void setIgnoresMouseEvents(bool ignores) { ignoresMouseEvents_ = ignores; }
    bool ignoresMouseEvents() const { return ignoresMouseEvents_; }
    // An opaque window replaces what lies below it; another one is laid over it by its alpha.
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool isOpaque() const { return opaque_; }
    // Changes to this window and its children reach the screen together at the next flush.
    void disableScreenUpdatesUntilFlush() { screenUpdatesDisabled_ = true; }
    bool screenUpdatesDisabled() const { return screenUpdatesDisabled_; }
    void flushWindow() { screenUpdatesDisabled_ = false; }
    // What the screen shows of this window: a new surface of the backing store's size (the caller
    // destroys it) with the visible children ordered above it composed over it at their frames,
    // their own children over them; children below are hidden by the window's opaque pixels.
    // Flushes the window. Null without a backing store.
    cairo_surface_t* copyPresentation();

    // ---- Events: coordinates, first responder, dispatch.

    // Between the window's base coordinates and the screen's (y up from the main screen's bottom).
    NSPoint convertBaseToScreen(const NSPoint& point) const;
    NSPoint convertScreenToBase(const NSPoint& point) const;
    // Where the mouse is now (the system's global mouse), in base coordinates.
    NSPoint mouseLocationOutsideOfEventStream() const;

    // The window itself while no view of it is first responder.
    NSResponder* firstResponder() const;
    // The current first responder resigns, then the new one (which must accept) becomes first
    // responder; null stands for the window. NO when either refused or the responder is a view of
    // another window; when only the new one refused, the window is first responder.
    bool makeFirstResponder(NSResponder* responder);

    // Dispatches an event of this window and records the mouse and keyboard state it carries
    // for the system (global mouse, button, key modifiers). A left or right press goes to the
    // view under the mouse (a left press first makes it first responder when it accepts); drags
    // and the release go to the view that got the press; moves go to the first responder, the
    // scroll wheel to the view under the mouse, keys and modifier changes to the first
    // responder. Every mouse event first tells tracking rectangle owners that the mouse left or
    // entered their rectangles (exits first).
    virtual void sendEvent(const std::shared_ptr<NSEvent>& event);
    // Sends an action message to the first responder (and so up its chain).
    void tryToPerformWith(ActionMessage action, NSObject* sender);

    // ---- End of events.

protected:
    NSWindow() = default;

private:
    void post(const char* name);

    // ---- Events.
    struct ResponderRef {
        std::weak_ptr<NSObject> object;
        NSResponder* pointer = nullptr;
    };
    static ResponderRef refTo(NSResponder* responder);
    NSView* viewInThisWindow(const ResponderRef& ref) const;
    static void recordInputState(const NSEvent& event, NSPoint screenPoint);
    void sendMouseEvent(const std::shared_ptr<NSEvent>& event);
    void updateTrackingRects(const NSEvent& event);
    NSView* hitView(const NSEvent& event) const;
    ResponderRef firstResponder_;
    ResponderRef mouseDownView_;
    ResponderRef rightMouseDownView_;
    // ---- End of events.

    NSRect frame_{};
    std::shared_ptr<NSView> contentView_;
    bool visible_ = false;
    bool miniaturized_ = false;
    // ---- Child windows.
    void composeChildren(cairo_t* cr, const NSRect& screenFrame) const;
    NSWindow* parent_ = nullptr;
    std::vector<std::shared_ptr<NSWindow>> children_;
    std::vector<NSWindowOrderingMode> childOrdering_;
    bool ignoresMouseEvents_ = false;
    bool opaque_ = true;
    bool screenUpdatesDisabled_ = false;
    // ---- Drawing.
    friend class NSView;
    void makeBackingStore();
    void disposeBackingStore();
    void paintBackground();

    unsigned styleMask_ = NSBorderlessWindowMask;
    cairo_surface_t* backingStore_ = nullptr;
    std::shared_ptr<NSGraphicsContext> graphicsContext_;
    WindowRef windowRef_ = nullptr;
    std::vector<NSRect> rectsBeingDrawn_;
};
