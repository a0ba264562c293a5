/*
 * Shows an NSWindow's pixels in an X window and turns X input into Cocoa events for it. Pixels go
 * out through present and putImage. Events come in through readEvents, when the run loop finds the
 * connection readable, or through dispatchQueuedEvents, which run calls after each pass; both hand
 * them to dispatch. closed_ and lost_ end run, and once lost_ is set, present, the event loops and
 * the destructor make no more Xlib calls.
 */
#include "X11Window.h"

#include "X11Keys.h"

#include <Vantorel/Cocoa/NSDate.h>
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/System/CarbonEvents.h>

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// Xlib calls this when the connection breaks inside one of its calls, and ends the process when
// it returns: say so plainly first.
int connectionLost(Display*)
{
    std::fprintf(stderr, "vantorel-play: the X server went away\n");
    // _exit does not flush stdio buffers, so reports already printed to a pipe or file would be
    // lost without this.
    std::fflush(stdout);
    _exit(3);
}

// putImage sends cairo's words without converting them, so the default visual must have exactly
// these channel masks; a screen of the same depth with red and blue swapped is refused.
bool isTrueColour24(Display* display)
{
    XVisualInfo wanted{};
    wanted.screen = DefaultScreen(display);
    wanted.visualid = XVisualIDFromVisual(DefaultVisual(display, wanted.screen));
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualScreenMask | VisualIDMask, &wanted, &count);
    const bool ok = info && count > 0 && info->c_class == TrueColor && info->depth >= 24 && info->red_mask == 0xFF0000
        && info->green_mask == 0xFF00 && info->blue_mask == 0xFF;
    if (info)
        XFree(info);
    return ok;
}

} // namespace

std::unique_ptr<X11Window> X11Window::open(NSWindow& window, std::string& error)
{
    cairo_surface_t* store = window.backingStore();
    if (!store) {
        error = "the window has no pixels";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        error = "cannot open the X display (is DISPLAY set?)";
        return nullptr;
    }
    if (!isTrueColour24(display)) {
        XCloseDisplay(display);
        error = "the X screen is not 24-bit true colour (with xvfb-run: -s \"-screen 0 1024x768x24\")";
        return nullptr;
    }
    // The handler is process-wide, not tied to this display. It is set only once a usable screen
    // has been found.
    XSetIOErrorHandler(connectionLost);
    const int screen = DefaultScreen(display);
    const Window id = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
        unsigned(cairo_image_surface_get_width(store)), unsigned(cairo_image_surface_get_height(store)), 0,
        BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, id, "vantorel-play");
    // Events are selected before the constructor maps the window, so that the first Expose is not
    // missed.
    XSelectInput(display, id, ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask
        | KeyReleaseMask | FocusChangeMask);
    return std::unique_ptr<X11Window>(new X11Window(window, display, id));
}

// nsWindow_ is a plain reference; keepAlive_ shares ownership of the same window so that the
// reference stays valid as long as this object.
X11Window::X11Window(NSWindow& window, Display* display, Window id)
    : nsWindow_(window), keepAlive_(window.retained<NSObject>()), display_(display), window_(id),
      gc_(XCreateGC(display, id, 0, nullptr)), deleteWindow_(XInternAtom(display, "WM_DELETE_WINDOW", False))
{
    // With this protocol set, a window manager asks for closing by a ClientMessage, which dispatch
    // handles, instead of cutting the connection.
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    XMapWindow(display_, window_);
    XFlush(display_);
    // The callback captures this, so the source must be removed before the object dies. The
    // destructor does that through currentRunLoop, and so has to run on the thread that opened the
    // window.
    source_ = NSRunLoop::currentRunLoop().addFileDescriptor(ConnectionNumber(display_), NSFileDescriptorReadable,
        [this](int, unsigned events) { readEvents(events); });
}

X11Window::~X11Window()
{
    // The source goes first, while its descriptor is still open; XCloseDisplay closes it.
    NSRunLoop::currentRunLoop().removeFileDescriptor(source_);
    if (lost_) {
        // Xlib has nothing left to talk to; closing would only call the error handler.
        return;
    }
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

void X11Window::present()
{
    if (lost_)
        return;
    // Child windows (an OpenGL plug-in's, say) are shown over the backing store, which takes a
    // composed picture; without any, the store itself goes to the server.
    cairo_surface_t* composed = nsWindow_.childWindows().empty() ? nullptr : nsWindow_.copyPresentation();
    if (!composed)
        nsWindow_.flushWindow(); // as composing does: what was held back is on screen now
    // If composing gives null, the bare backing store is sent instead. Only the composed copy is
    // released below; the store belongs to the window.
    if (cairo_surface_t* pixels = composed ? composed : nsWindow_.backingStore())
        putImage(pixels);
    if (composed)
        cairo_surface_destroy(composed);
}

void X11Window::putImage(cairo_surface_t* pixels)
{
    // Finishes cairo's pending drawing before the pixel memory is read directly.
    cairo_surface_flush(pixels);
    const int width = cairo_image_surface_get_width(pixels), height = cairo_image_surface_get_height(pixels);
    // cairo's ARGB32 words are the server's 0x00RRGGBB pixels in this machine's byte order.
    XImage* image = XCreateImage(display_, DefaultVisual(display_, DefaultScreen(display_)), 24, ZPixmap, 0,
        reinterpret_cast<char*>(cairo_image_surface_get_data(pixels)), unsigned(width), unsigned(height), 32,
        cairo_image_surface_get_stride(pixels));
    if (!image)
        return;
    // XCreateImage assumes the server's byte order. Naming this machine's order instead lets Xlib
    // swap the bytes when the two differ.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(display_, window_, gc_, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    image->data = nullptr; // the surface's, not Xlib's to free
    XDestroyImage(image);
    XFlush(display_);
}

void X11Window::run(double seconds)
{
    NSRunLoop& loop = NSRunLoop::currentRunLoop();
    // The deadline is fixed once, so time spent drawing and dispatching counts towards it.
    const auto end = NSDate::dateWithTimeIntervalSinceNow(seconds);
    present();
    while (!closed_ && !lost_) {
        const double left = end->timeIntervalSinceNow();
        if (left <= 0)
            break;
        // Waits at most a sixtieth of a second, so that display and present keep running without
        // input, and never past the end: with 0.005 s left the limit is 0.005 s.
        loop.runModeBeforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(std::min(left, 1.0 / 60)));
        nsWindow_.displayIfNeeded();
        present();
        dispatchQueuedEvents();
    }
}

void X11Window::dispatchQueuedEvents()
{
    // QueuedAlready counts only what Xlib has already read and does no input or output, so this
    // loop cannot block.
    while (!lost_ && XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        dispatch(event);
    }
}

void X11Window::readEvents(unsigned events)
{
    // The peek leaves the byte for Xlib. Only a result of 0 means end of stream; -1, as when
    // nothing is waiting, is not taken for a loss. The test comes before XPending, which on a
    // broken connection would end the process through connectionLost.
    char byte;
    // A hang-up, or a readable socket with nothing behind it: the server is gone.
    if ((events & NSFileDescriptorError)
        || ::recv(ConnectionNumber(display_), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) {
        lost_ = true;
        // A socket at its end stays readable and would wake the run loop again and again.
        NSRunLoop::currentRunLoop().removeFileDescriptor(source_);
        source_ = 0;
        return;
    }
    while (!lost_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        dispatch(event);
    }
}

void X11Window::dispatch(XEvent& event)
{
    switch (event.type) {
    case Expose:
        // count is the number of Expose events still to follow. present sends the whole picture,
        // so one call at the last of them is enough.
        if (event.xexpose.count == 0)
            present();
        break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
        sendMouse(event);
        break;
    case KeyPress:
        // Takes the flag and clears it, so one dropped release marks just one press as a repeat.
        sendKey(event.xkey, std::exchange(nextPressRepeats_, false));
        break;
    case KeyRelease:
        if (isAutoRepeatRelease(event.xkey))
            nextPressRepeats_ = true;
        else
            sendKey(event.xkey, false);
        break;
    case FocusIn:
        nsWindow_.makeKeyWindow();
        break;
    case FocusOut:
        nsWindow_.resignKeyWindow();
        break;
    case ClientMessage:
        if (Atom(event.xclient.data.l[0]) == deleteWindow_)
            closed_ = true;
        break;
    default:
        break;
    }
}

// The half points to the centre of the pixel: in a frame 480 high, row 0 becomes 479.5 and row 479
// becomes 0.5.
NSPoint X11Window::baseLocation(int x, int y) const
{
    // X counts rows down from the top of the frame, the window up from the bottom of its content.
    return NSMakePoint(x + 0.5, nsWindow_.frame().size.height - y - 0.5);
}

void X11Window::sendMouse(const XEvent& event)
{
    NSEventType type;
    int x, y;
    unsigned state;
    if (event.type == MotionNotify) {
        x = event.xmotion.x, y = event.xmotion.y, state = event.xmotion.state;
        // The left button wins when both are held; a move with only the middle button down counts
        // as a plain move.
        type = (state & Button1Mask) ? NSLeftMouseDragged : (state & Button3Mask) ? NSRightMouseDragged : NSMouseMoved;
    } else {
        x = event.xbutton.x, y = event.xbutton.y, state = event.xbutton.state;
        const bool press = event.type == ButtonPress;
        if (event.xbutton.button == Button1)
            type = press ? NSLeftMouseDown : NSLeftMouseUp;
        else if (event.xbutton.button == Button3)
            type = press ? NSRightMouseDown : NSRightMouseUp;
        else
            return; // the wheel and other buttons have no Cocoa mouse event here
    }
    nsWindow_.sendEvent(NSEvent::mouseEventWithType(type, baseLocation(x, y), X11Keys::modifierFlags(state),
        GetCurrentEventTime(), &nsWindow_));
}

void X11Window::sendKey(XKeyEvent& event, bool isARepeat)
{
    // Index 0 is the unshifted keysym, so Shift+1 still looks up XK_1 and gets the same key code
    // as 1.
    const KeySym keysym = XLookupKeysym(&event, 0);
    const std::optional<unsigned short> keyCode = X11Keys::macKeyCode(keysym);
    if (!keyCode)
        return;
    const bool press = event.type == KeyPress;
    NSEventModifierFlags flags = X11Keys::modifierFlags(event.state);
    const NSPoint where = baseLocation(event.x, event.y);
    // Pressing Shift alone arrives with state 0 and is sent with the Shift flag; its release
    // arrives with the Shift bit set and is sent without it. This branch returns before keyFilter_
    // is asked.
    if (const NSEventModifierFlags modifier = X11Keys::modifierOfKey(keysym)) {
        // X gives the state before the event; the window wants the flags after it.
        flags = press ? flags | modifier : flags & ~modifier;
        nsWindow_.sendEvent(NSEvent::keyEventWithType(NSFlagsChanged, where, flags, GetCurrentEventTime(), &nsWindow_,
            "", "", false, *keyCode));
        return;
    }
    char bytes[16];
    // XLookupString does not end the text with a zero, so the length must go along with the bytes.
    const int length = XLookupString(&event, bytes, sizeof bytes, nullptr, nullptr);
    XKeyEvent plain = event;
    // Shift and Lock stay, so the second text keeps its case: Ctrl+C gives the byte 0x03 in the
    // first text and "c" in this one.
    plain.state &= ~(ControlMask | Mod1Mask | Mod4Mask);
    char plainBytes[16];
    const int plainLength = XLookupString(&plain, plainBytes, sizeof plainBytes, nullptr, nullptr);
    const std::shared_ptr<NSEvent> key = NSEvent::keyEventWithType(press ? NSKeyDown : NSKeyUp, where, flags,
        GetCurrentEventTime(), &nsWindow_, X11Keys::latin1ToUTF8(bytes, length),
        X11Keys::latin1ToUTF8(plainBytes, plainLength), isARepeat, *keyCode);
    if (key && !(keyFilter_ && keyFilter_(*key)))
        nsWindow_.sendEvent(key);
}

bool X11Window::isAutoRepeatRelease(const XKeyEvent& release)
{
    // XPeekEvent blocks on an empty queue, so the queue is checked first, after reading what has
    // arrived. A press not yet there makes this an ordinary release.
    if (XEventsQueued(display_, QueuedAfterReading) == 0)
        return false;
    XEvent next;
    // Peeking leaves the press in the queue, and dispatch gets it next as the repeat. A release
    // and a press of one key both at time 5000 match; a press at 5030 does not.
    XPeekEvent(display_, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}
