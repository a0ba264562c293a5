/*
 * Keeps the shared application's active, hidden and key window state. Hiding also deactivates,
 * which remembers the key window, and unhiding activates again, which gives that window its key
 * status back.
 */
#include <Vantorel/Cocoa/NSApplication.h>

#include <Vantorel/Cocoa/NSNotificationCenter.h>
#include <Vantorel/Cocoa/NSWindow.h>

#include <utility>

const std::shared_ptr<NSApplication>& NSApplication::sharedApplication()
{
    // Never destroyed: windows torn down at exit still ask it for the key window.
    static const auto* const application = new std::shared_ptr<NSApplication>(new NSApplication);
    return *application;
}

NSWindow* NSApplication::keyWindow() const
{
    // The weak reference guards the raw pointer: once the window is gone the pointer is not handed
    // out.
    return keyWindow_.expired() ? nullptr : keyWindowPointer_;
}

void NSApplication::setKeyWindow(NSWindow* window)
{
    keyWindowPointer_ = window;
    keyWindow_ = window ? window->weak_from_this() : std::weak_ptr<NSObject>();
}

void NSApplication::activateIgnoringOtherApps(bool)
{
    if (active_)
        return;
    active_ = true;
    // The exchange empties the memory so a window is restored once, and the locked pointer keeps
    // it alive during makeKeyWindow().
    const auto restore = std::exchange(windowToRestore_, {}).lock();
    if (auto* window = static_cast<NSWindow*>(restore.get()))
        window->makeKeyWindow();
}

void NSApplication::deactivate()
{
    if (!active_)
        return;
    if (NSWindow* key = keyWindow()) {
        // Remembered before the window resigns, while keyWindow_ still refers to it.
        windowToRestore_ = keyWindow_;
        key->resignKeyWindow();
    }
    active_ = false;
}

void NSApplication::hide()
{
    if (hidden_)
        return;
    const auto self = retained();
    NSNotificationCenter::defaultCenter().postNotificationName(NSApplicationWillHideNotification, self);
    hidden_ = true;
    deactivate();
}

void NSApplication::unhide()
{
    if (!hidden_)
        return;
    const auto self = retained();
    hidden_ = false;
    NSNotificationCenter::defaultCenter().postNotificationName(NSApplicationDidUnhideNotification, self);
    activateIgnoringOtherApps(true);
}
