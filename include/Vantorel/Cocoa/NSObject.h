// Root of every object with identity (packages, views, streams, connections, ...). Such objects live
// in std::shared_ptr made by a static factory; "retain" is taking a shared_ptr, "not retained" a raw
// or weak pointer. Run-loop entries and observers that name an object as their target hold it weakly
// and can be cancelled by target.
#pragma once

#include <memory>

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    virtual ~NSObject() = default;

    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    // A strong reference to this object, as the class T it is known to be; empty while no
    // shared_ptr owns it (during construction and destruction).
    template <class T = NSObject>
    std::shared_ptr<T> retained()
    {
        return std::static_pointer_cast<T>(weak_from_this().lock());
    }

    template <class T = NSObject>
    std::weak_ptr<T> weakSelf()
    {
        return std::static_pointer_cast<T>(weak_from_this().lock());
    }

protected:
    NSObject() = default;
};
