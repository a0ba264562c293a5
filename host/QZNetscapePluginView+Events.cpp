// Category Events: the Carbon records the plug-in gets, filled from the system's input state or
// from a Cocoa event, their dispatch, the activate, update and null events, and the null-event
// timer. Mouse, focus and keys are in +Input.
#include <Vantorel/QZNetscapePluginView.h>

#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSScreen.h>
#include <Vantorel/Cocoa/NSTimer.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/System/HIGeometry.h>
#include <Vantorel/System/Menus.h>
#include <Vantorel/System/Timer.h>

#include "host/PluginCallGate.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr NSTimeInterval nullEventInterval = 0.02;

// ---- Events

// A coordinate in points times the display's scale, truncated toward zero to 16 bits.
int16_t scaledCoordinate(int16_t points, float scale)
{
    const float pixels = std::trunc(float(points) * scale);
    if (!(std::fabs(pixels) < 2147483648.0f))
        return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(pixels))));
}

} // namespace

void QZNetscapePluginView::getCarbonEvent(EventRecord* event)
{
    if (!event)
        return;
    event->what = nullEvent;
    event->message = 0;
    event->when = TickCount();
    Point mouse{};
    GetGlobalMouse(&mouse);
    const float scale = HIGetScaleFactor();
    event->where = {scaledCoordinate(mouse.v, scale), scaledCoordinate(mouse.h, scale)};
    event->modifiers = static_cast<EventModifiers>(GetCurrentKeyModifiers());
    if (!Button())
        event->modifiers |= btnState;
}

void QZNetscapePluginView::getCarbonEventWithEvent(EventRecord* event, const NSEvent& cocoaEvent)
{
    if (!event)
        return;
    event->what = nullEvent;
    event->message = 0;
    // A timestamp that is not a number gives 0, not whatever its conversion would make.
    event->when = EventTimeToTicks(cocoaEvent.timestamp());
    NSWindow* eventWindow = cocoaEvent.window();
    const NSPoint location = cocoaEvent.locationInWindow();
    event->where = NSScreen::globalPoint(eventWindow ? eventWindow->convertBaseToScreen(location) : location);
    event->modifiers = modifiersForEvent(cocoaEvent);
}

uint16_t QZNetscapePluginView::modifiersForEvent(const NSEvent& event)
{
    const bool press = event.type() == NSLeftMouseDown || event.type() == NSRightMouseDown;
    auto modifiers = static_cast<uint16_t>(NSEvent::carbonKeyModifiers(event.modifierFlags()));
    if (!press)
        modifiers |= btnState;
    if (event.type() == NSRightMouseDown)
        modifiers |= controlKey;
    return modifiers;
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
    // ---- Port set-up: the surface of the drawing model is lent for the event.
    PortState portState;
    if (drawingModel_ == NPDrawingModelQuickDraw || event->what == updateEvt) {
        portState = saveAndSetNewPortStateForUpdate(event->what == updateEvt);
        setWindowIfNecessary();
        // A stop asked for during NPP_SetWindow has ended the instance.
        if (!isStarted()) {
            restorePortState(portState.get());
            return false;
        }
    }
    // ---- End of the port set-up.
    const int16_t result = gate.callOr(0, plugin_, handleEvent, event);
    // ---- Port restore: also when the view lost its window meanwhile, what needs no window is
    // still put back.
    restorePortState(portState.get());
    // ---- End of the port restore.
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

void QZNetscapePluginView::sendNullEvent()
{
    EventRecord event;
    getCarbonEvent(&event);
    MenuTrackingData menu{};
    const bool menuOpen = GetMenuTrackingData(nullptr, &menu) == noErr && menu.menu;
    if (!window() || !window()->isKeyWindow() || menuOpen)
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
