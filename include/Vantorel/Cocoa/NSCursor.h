// Mouse cursors. Nothing is drawn: the current cursor is a state the host reads (and shows).
#pragma once

#include <Vantorel/Cocoa/NSObject.h>

#include <memory>
#include <string>

class NSCursor : public NSObject {
public:
    static const std::shared_ptr<NSCursor>& arrowCursor();
    static const std::shared_ptr<NSCursor>& openHandCursor();
    // The arrow until another cursor is set.
    static std::shared_ptr<NSCursor> currentCursor();

    void set();
    // "arrow", "openHand".
    const std::string& name() const { return name_; }

private:
    explicit NSCursor(std::string name) : name_(std::move(name)) { }

    std::string name_;
};
