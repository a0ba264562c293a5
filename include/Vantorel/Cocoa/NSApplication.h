// The application's state: active or not, hidden or not, and which window is key.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>

#include <memory>

class NSWindow;

inline constexpr const char NSApplicationWillHideNotification[] = "NSApplicationWillHideNotification";
inline constexpr const char NSApplicationDidUnhideNotification[] = "NSApplicationDidUnhideNotification";

class NSApplication : public NSObject {
public:
    // The one application object; it starts active and not hidden.
    static const std::shared_ptr<NSApplication>& sharedApplication();

    bool isActive() const { return active_; }
    // An application that becomes active gives the key state back to the window that had it.
    void activateIgnoringOtherApps(bool flag = true);
    // The key window resigns its key state while the application is inactive.
    void deactivate();

    bool isHidden() const { return hidden_; }
    // Posts NSApplicationWillHideNotification, hides and deactivates.
    void hide();
    // Shows the application again, posts NSApplicationDidUnhideNotification and activates.
    void unhide();

    // Null when no window is key (also while the application is inactive).
    NSWindow* keyWindow() const;

private:
    friend class NSWindow;

    NSApplication() = default;
    // Called by windows as their key state changes.
    void setKeyWindow(NSWindow* window);

    bool active_ = true;
    bool hidden_ = false;
    std::weak_ptr<NSObject> keyWindow_;
    NSWindow* keyWindowPointer_ = nullptr;
    std::weak_ptr<NSObject> windowToRestore_;
};
