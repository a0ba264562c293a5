// Category Events: the event records the plug-in gets (null, activate, update, focus), the
// null-event timer, and the tracking rectangle.
#include <Vantorel/QZNetscapePluginView.h>

#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSTimer.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/System/Timer.h>

#include "host/PluginCallGate.h"

#include <cstdint>
#include <utility>

namespace {

constexpr NSTimeInterval nullEventInterval = 0.02;

} // namespace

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
    const int16_t result = gate.callOr(0, plugin_, handleEvent, event);
    // Also when the view lost its window meanwhile: what needs no window is still put back.
    restorePortState(portState.get());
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
