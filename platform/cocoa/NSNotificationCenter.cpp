/*
 * Delivers posted notifications to handlers registered by observer, name and object. Registrations
 * hold observers and objects weakly, so they lapse when either one dies. Posting walks a copy of
 * the list that shares its entries with the live list, so a removal made by a handler still counts
 * within the same post.
 */
#include <Vantorel/Cocoa/NSNotificationCenter.h>

#include <Vantorel/Cocoa/NSLog.h>

#include <algorithm>

struct NSNotificationCenter::Registration {
    std::weak_ptr<NSObject> observer;
    const NSObject* observerPointer;
    std::string name;
    std::weak_ptr<NSObject> object;
    // Null means the registration takes notifications about any object; the weak pointer beside it
    // tells when a given object has died.
    const NSObject* objectPointer;
    Handler handler;
    bool removed = false;

    bool isStale() const
    {
        return removed || observer.expired() || (objectPointer && object.expired());
    }
};

NSNotificationCenter& NSNotificationCenter::defaultCenter()
{
    static NSNotificationCenter* const center = new NSNotificationCenter;
    return *center;
}

void NSNotificationCenter::addObserver(NSObject* observer, std::string name, NSObject* object, Handler handler)
{
    if (!observer || !handler)
        return;
    // weak_from_this() is empty for an object that no shared_ptr owns, which includes one still
    // under construction, so such a registration is refused below.
    auto weakObserver = observer->weak_from_this();
    auto weakObject = object ? object->weak_from_this() : std::weak_ptr<NSObject>();
    if (weakObserver.expired() || (object && weakObject.expired())) {
        NSLog("notification observer or object not owned by a shared_ptr; \"%s\" not observed", name.c_str());
        return;
    }
    std::erase_if(registrations_, [](const auto& r) { return r->isStale(); });
    registrations_.push_back(std::make_shared<Registration>(Registration{
        std::move(weakObserver), observer, std::move(name), std::move(weakObject), object, std::move(handler)}));
}

void NSNotificationCenter::removeObserver(const NSObject* observer)
{
    removeObserver(observer, {}, nullptr);
}

// An empty name matches every name and a null object every object. A given object matches only
// registrations made for it, not those made for any object.
void NSNotificationCenter::removeObserver(const NSObject* observer, std::string_view name, const NSObject* object)
{
    // Handlers are destroyed only after the list is consistent again.
    std::vector<std::shared_ptr<Registration>> removed;
    for (const auto& r : registrations_) {
        if (r->observerPointer == observer && (name.empty() || r->name == name) && (!object || r->objectPointer == object)) {
            r->removed = true;
            removed.push_back(r);
        }
    }
    std::erase_if(registrations_, [](const auto& r) { return r->removed; });
}

void NSNotificationCenter::postNotificationName(std::string name, const std::shared_ptr<NSObject>& object)
{
    postNotification(NSNotification{std::move(name), object});
}

void NSNotificationCenter::postNotification(const NSNotification& notification)
{
    // A registration added by a handler is not in this copy and first hears the next post.
    const auto snapshot = registrations_;
    for (const auto& r : snapshot) {
        if (r->isStale() || (!r->name.empty() && r->name != notification.name))
            continue;
        if (r->objectPointer && r->objectPointer != notification.object.get())
            continue;
        // Holding the observer here keeps it alive until its handler returns.
        const auto observer = r->observer.lock();
        if (!observer)
            continue;
        const Handler handler = r->handler;
        handler(notification);
    }
}
