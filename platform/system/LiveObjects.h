// The objects of one kind that are alive, so that a handle a plug-in passes in is followed only
// when it names one of them. One thread uses the stand-ins, as it uses the original system.
#pragma once

#include <unordered_set>

template <class T>
class LiveObjects {
public:
    void add(const T* object) { objects_.insert(object); }
    void remove(const T* object) { objects_.erase(object); }
    bool contains(const T* object) const { return object && objects_.count(object) != 0; }
    size_t size() const { return objects_.size(); }

private:
    std::unordered_set<const T*> objects_;
};
