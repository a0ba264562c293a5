// An NSWindow shown in a real X11 window of its size: what a screen shows of it (the backing store
// with its child windows over it) is put on screen after each display pass and on Expose, and the X connection is a source of the run loop whose button,
// motion, key and focus events reach the window through NSWindow::sendEvent.
#pragma once

#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSWindow.h>

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

class X11Window {
public:
    // Null, with the reason in error, without a display or a 24-bit true-colour screen.
    static std::unique_ptr<X11Window> open(NSWindow& window, std::string& error);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // Copies the window's presentation (its backing store with its child windows) into the X window.
    void present();
    // Runs the run loop for the time given, a display pass and a present after each of its passes,
    // until the time is up, the window is closed or the X server went away.
    void run(double seconds);

    // Offered each key press and release before the window gets it; YES keeps it from the window
    // (the host's own keys).
    using KeyFilter = std::function<bool(const NSEvent&)>;
    void setKeyFilter(KeyFilter filter) { keyFilter_ = std::move(filter); }

    Window id() const { return window_; }
    bool closed() const { return closed_; }
    // The connection ended under us (the server quit or was killed).
    bool lost() const { return lost_; }

private:
    X11Window(NSWindow& window, Display* display, Window id);
    void putImage(cairo_surface_t* pixels);
    void readEvents(unsigned events);
    // Xlib reads events off the socket during other calls (a flush, say): those wait in its queue
    // and would never make the descriptor readable.
    void dispatchQueuedEvents();
    void dispatch(XEvent& event);
    void sendMouse(const XEvent& event);
    void sendKey(XKeyEvent& event, bool isARepeat);
    // A key release immediately followed by a press of the same key at the same time is X's
    // auto-repeat: the release is dropped and the press is a repeat.
    bool isAutoRepeatRelease(const XKeyEvent& release);
    NSPoint baseLocation(int x, int y) const;

    NSWindow& nsWindow_;
    std::shared_ptr<NSObject> keepAlive_;
    Display* display_;
    Window window_;
    GC gc_;
    Atom deleteWindow_;
    NSRunLoopSourceID source_ = 0;
    bool closed_ = false;
    bool lost_ = false;
    bool nextPressRepeats_ = false;
    KeyFilter keyFilter_;
};
