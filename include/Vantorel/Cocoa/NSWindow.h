// A top-level window as an in-memory model: content view, key state, miniaturisation, closing,
// and the notifications that go with them. The host puts the pixels on a screen itself.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/System/MacTypes.h>

#include <memory>

class NSView;

inline constexpr const char NSWindowWillCloseNotification[] = "NSWindowWillCloseNotification";
inline constexpr const char NSWindowDidBecomeKeyNotification[] = "NSWindowDidBecomeKeyNotification";
inline constexpr const char NSWindowDidResignKeyNotification[] = "NSWindowDidResignKeyNotification";
inline constexpr const char NSWindowWillMiniaturizeNotification[] = "NSWindowWillMiniaturizeNotification";
inline constexpr const char NSWindowDidDeminiaturizeNotification[] = "NSWindowDidDeminiaturizeNotification";

class NSWindow : public NSObject {
public:
    static std::shared_ptr<NSWindow> windowWithContentRect(const NSRect& contentRect);
    // The content view leaves the window first (with its window hooks).
    ~NSWindow() override;

    virtual bool initWithContentRect(const NSRect& contentRect);

    // The window has no decorations: frame and content rectangle are the same, in screen
    // coordinates. A changed frame resizes the content view and renews its graphics state.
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

    // The Carbon window reference of this window, null until the system layer sets one.
    WindowRef windowRef() const { return windowRef_; }
    void setWindowRef(WindowRef ref) { windowRef_ = ref; }

protected:
    NSWindow() = default;

private:
    void post(const char* name);

    NSRect frame_{};
    std::shared_ptr<NSView> contentView_;
    bool visible_ = false;
    bool miniaturized_ = false;
    WindowRef windowRef_ = nullptr;
};
