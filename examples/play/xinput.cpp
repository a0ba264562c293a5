// vantorel-xinput: clicks and types into the window of vantorel-play on the X display, for
// scripts and tests that drive the example host without a person at the keyboard.
//
//   vantorel-xinput [--window ID] [click X Y | drag X Y X2 Y2 | type TEXT | key KEYSYM]...
//
// Without --window it waits up to 10 s for a shown window named "vantorel-play". X and Y are
// pixels of the window from its top-left corner; keys are sent at the last click's (or drag's end) place. The events are sent to the window itself
// (XSendEvent), press and release for each click and each character.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

Window findShown(Display* display, Window parent)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && std::strcmp(name, "vantorel-play") == 0
            && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        if (name)
            XFree(name);
        if (!found)
            found = findShown(display, children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

void send(Display* display, Window window, int type, unsigned detail, int x, int y, unsigned state)
{
    XEvent event{};
    const long mask = type == ButtonPress ? ButtonPressMask : type == ButtonRelease ? ButtonReleaseMask
        : type == MotionNotify ? PointerMotionMask : type == KeyPress ? KeyPressMask : KeyReleaseMask;
    if (type == MotionNotify)
        event.xmotion = {type, 0, True, display, window, DefaultRootWindow(display), 0, CurrentTime, x, y, x, y, state,
            False, True};
    else if (type == ButtonPress || type == ButtonRelease)
        event.xbutton = {type, 0, True, display, window, DefaultRootWindow(display), 0, CurrentTime, x, y, x, y, state,
            detail, True};
    else
        event.xkey = {type, 0, True, display, window, DefaultRootWindow(display), 0, CurrentTime, x, y, x, y, state,
            detail, True};
    XSendEvent(display, window, True, mask, &event);
}

// Press and release of the key that gives the keysym, with shift when only the shifted level
// gives it.
bool sendKeysym(Display* display, Window window, KeySym keysym, int x, int y)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (!code)
        return false;
    const unsigned state = XkbKeycodeToKeysym(display, code, 0, 0) == keysym ? 0 : ShiftMask;
    send(display, window, KeyPress, code, x, y, state);
    send(display, window, KeyRelease, code, x, y, state);
    return true;
}

int usage()
{
    std::fputs("usage: vantorel-xinput [--window ID] [click X Y | drag X Y X2 Y2 | type TEXT | key KEYSYM]...\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("vantorel-xinput: cannot open the X display (is DISPLAY set?)\n", stderr);
        return 1;
    }
    size_t at = 0;
    Window window = 0;
    if (words.size() >= 2 && words[0] == "--window") {
        window = Window(std::strtoul(words[1].c_str(), nullptr, 0));
        at = 2;
    }
    for (int tries = 0; !window && tries < 200; ++tries) {
        window = findShown(display, DefaultRootWindow(display));
        if (!window)
            ::usleep(50000);
    }
    if (!window) {
        std::fputs("vantorel-xinput: no vantorel-play window is shown\n", stderr);
        return 1;
    }
    // Keys carry the pointer's place, which is where the last click left it.
    int x = 0, y = 0;
    for (; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (word == "click" && at + 2 < words.size()) {
            x = std::atoi(words[at + 1].c_str()), y = std::atoi(words[at + 2].c_str());
            send(display, window, ButtonPress, Button1, x, y, 0);
            send(display, window, ButtonRelease, Button1, x, y, Button1Mask);
            at += 2;
        } else if (word == "drag" && at + 4 < words.size()) {
            // The left button held from the first place to the second, with one motion between.
            x = std::atoi(words[at + 1].c_str()), y = std::atoi(words[at + 2].c_str());
            send(display, window, ButtonPress, Button1, x, y, 0);
            x = std::atoi(words[at + 3].c_str()), y = std::atoi(words[at + 4].c_str());
            send(display, window, MotionNotify, 0, x, y, Button1Mask);
            send(display, window, ButtonRelease, Button1, x, y, Button1Mask);
            at += 4;
        } else if (word == "type" && at + 1 < words.size()) {
            for (const unsigned char c : words[++at]) {
                if (!sendKeysym(display, window, KeySym(c), x, y))
                    std::fprintf(stderr, "vantorel-xinput: no key gives '%c'\n", c);
            }
        } else if (word == "key" && at + 1 < words.size()) {
            if (!sendKeysym(display, window, XStringToKeysym(words[++at].c_str()), x, y))
                std::fprintf(stderr, "vantorel-xinput: no key gives %s\n", words[at].c_str());
        } else {
            XCloseDisplay(display);
            return usage();
        }
    }
    XCloseDisplay(display);
    return 0;
}
