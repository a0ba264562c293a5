/*
 * Gives every event and action a default that hands it to the next responder, so a message climbs
 * the chain until some class handles it or the chain ends. The defaults differ only in the member
 * pointer they give to passOn. Each hop is a nested call, so the chain has to end in a null next
 * responder.
 */
#include <Vantorel/Cocoa/NSResponder.h>

// Null ends the chain: the defaults in this class then drop the message silently.
NSResponder* NSResponder::nextResponder() const
{
    return nullptr;
}

bool NSResponder::acceptsFirstResponder()
{
    return false;
}

bool NSResponder::becomeFirstResponder()
{
    return true;
}

bool NSResponder::resignFirstResponder()
{
    return true;
}

// A pointer to a virtual method calls the override of the object it is applied to, so a responder
// that handles the message ends the climb here, while one that does not comes back to passOn for
// its own successor.
void NSResponder::passOn(EventMessage message, const std::shared_ptr<NSEvent>& event) const
{
    NSResponder* next = nextResponder();
    if (!next)
        return;
    // The result of retained() stays in scope until the handler has returned, since the handler
    // may alter the chain it was reached through.
    const auto keep = next->retained();
    (next->*message)(event);
}

// The sender is handed along unchanged, so the responder that acts sees who sent the action first.
void NSResponder::passOn(ActionMessage message, NSObject* sender) const
{
    NSResponder* next = nextResponder();
    if (!next)
        return;
    const auto keep = next->retained();
    (next->*message)(sender);
}

void NSResponder::mouseDown(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::mouseDown, e); }
void NSResponder::mouseUp(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::mouseUp, e); }
void NSResponder::mouseDragged(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::mouseDragged, e); }
void NSResponder::mouseMoved(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::mouseMoved, e); }
void NSResponder::mouseEntered(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::mouseEntered, e); }
void NSResponder::mouseExited(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::mouseExited, e); }
void NSResponder::rightMouseDown(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::rightMouseDown, e); }
void NSResponder::rightMouseUp(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::rightMouseUp, e); }
void NSResponder::rightMouseDragged(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::rightMouseDragged, e); }
void NSResponder::scrollWheel(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::scrollWheel, e); }
void NSResponder::keyDown(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::keyDown, e); }
void NSResponder::keyUp(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::keyUp, e); }
void NSResponder::flagsChanged(const std::shared_ptr<NSEvent>& e) { passOn(&NSResponder::flagsChanged, e); }

void NSResponder::cut(NSObject* sender) { passOn(&NSResponder::cut, sender); }
void NSResponder::copy(NSObject* sender) { passOn(&NSResponder::copy, sender); }
void NSResponder::paste(NSObject* sender) { passOn(&NSResponder::paste, sender); }
void NSResponder::selectAll(NSObject* sender) { passOn(&NSResponder::selectAll, sender); }
