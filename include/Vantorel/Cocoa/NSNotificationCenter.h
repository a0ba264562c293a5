// Named notifications from an object to its observers. Observers and observed objects are held
// weakly: a registration whose observer or object is gone is dropped, never called. A post
// iterates over a copy of the registrations, so handlers may add or remove observers; one
// removed during a post is not called afterwards. Main thread only.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct NSNotification {
    std::string name;
    std::shared_ptr<NSObject> object;
};

class NSNotificationCenter {
public:
    using Handler = std::function<void(const NSNotification&)>;

    static NSNotificationCenter& defaultCenter();

    // handler runs for every post of name (empty: any name) by object (null: any object). The
    // observer must be owned by a shared_ptr; the handler may capture it raw, since it is held
    // alive while its handler runs.
    void addObserver(NSObject* observer, std::string name, NSObject* object, Handler handler);
    void removeObserver(const NSObject* observer);
    // Removes the observer's registrations for name (empty: any) and object (null: any).
    void removeObserver(const NSObject* observer, std::string_view name, const NSObject* object = nullptr);

    void postNotificationName(std::string name, const std::shared_ptr<NSObject>& object);
    void postNotification(const NSNotification& notification);

private:
    struct Registration;

    NSNotificationCenter() = default;

    std::vector<std::shared_ptr<Registration>> registrations_;
};
