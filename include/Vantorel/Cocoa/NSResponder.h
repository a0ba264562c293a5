// An object that takes part in event handling: views and windows. Events and actions that a
// responder does not handle go on to its next responder (a view's superview, the content view's
// window); at the end of the chain they are dropped.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>

#include <memory>

class NSEvent;

class NSResponder : public NSObject {
public:
    using EventMessage = void (NSResponder::*)(const std::shared_ptr<NSEvent>&);
    using ActionMessage = void (NSResponder::*)(NSObject* sender);

    // Not retained.
    virtual NSResponder* nextResponder() const;

    virtual bool acceptsFirstResponder();
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();

    // Each passes the event on to the next responder.
    virtual void mouseDown(const std::shared_ptr<NSEvent>& event);
    virtual void mouseUp(const std::shared_ptr<NSEvent>& event);
    virtual void mouseDragged(const std::shared_ptr<NSEvent>& event);
    virtual void mouseMoved(const std::shared_ptr<NSEvent>& event);
    virtual void mouseEntered(const std::shared_ptr<NSEvent>& event);
    virtual void mouseExited(const std::shared_ptr<NSEvent>& event);
    virtual void rightMouseDown(const std::shared_ptr<NSEvent>& event);
    virtual void rightMouseUp(const std::shared_ptr<NSEvent>& event);
    virtual void rightMouseDragged(const std::shared_ptr<NSEvent>& event);
    virtual void scrollWheel(const std::shared_ptr<NSEvent>& event);
    virtual void keyDown(const std::shared_ptr<NSEvent>& event);
    virtual void keyUp(const std::shared_ptr<NSEvent>& event);
    virtual void flagsChanged(const std::shared_ptr<NSEvent>& event);

    // Edit actions; each passes the action on to the next responder.
    virtual void cut(NSObject* sender);
    virtual void copy(NSObject* sender);
    virtual void paste(NSObject* sender);
    virtual void selectAll(NSObject* sender);

protected:
    NSResponder() = default;
    // Sends the message to the next responder, which is kept alive for the call.
    void passOn(EventMessage message, const std::shared_ptr<NSEvent>& event) const;
    void passOn(ActionMessage message, NSObject* sender) const;
};
