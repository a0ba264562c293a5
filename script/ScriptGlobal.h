// One scripting view's global object: made in a realm (and zone) of its own on the shared
// context, rooted while it lives, with the catch-all for missing functions in its prototype
// chain. Every entry into the engine for the view enters this realm (Entry); the realm's private
// pointer names this object, which is how natives, the catch-all and the converters find the
// view's global from the context alone.
//
// Teardown drops the root and detaches every bridge object; a later collection frees the global.
// That is safe from inside a native that the global's own script called: the script keeps the
// global alive until it returns, and after teardown nothing here is reached from the realm.
#pragma once

#include <Vantorel/Cocoa/HostValue.h>
#include <Vantorel/NPAPI.h>

#include <jsapi.h>

#include <cstdint>
#include <memory>
#include <unordered_set>

struct BridgeObject;

// Who hears about calls of functions the window lacks (the scripting view).
class ScriptGlobalClient {
public:
    // The missing function's name and the call's arguments; the answer becomes the call's value
    // (nil gives undefined).
    virtual HostValue scriptDidCallMissingFunction(const HostValue& name, const HostValue& arguments) = 0;

protected:
    ~ScriptGlobalClient() = default;
};

class ScriptGlobal {
public:
    // A new global in its own realm, its prototype chain holding the catch-all; null when the
    // engine does not run or cannot make it. The client is not retained.
    static std::unique_ptr<ScriptGlobal> create(JSContext* cx, ScriptGlobalClient* client);
    ~ScriptGlobal();

    ScriptGlobal(const ScriptGlobal&) = delete;
    ScriptGlobal& operator=(const ScriptGlobal&) = delete;

    // The global of the realm the context is in; null outside every live global's realm.
    static ScriptGlobal* current(JSContext* cx);

    // Defines the global's own __noSuchMethod__ (not enumerable, two declared arguments), which
    // scripts may call directly; a window defines it after its other properties.
    bool defineNoSuchMethod();

    // Enters the global's realm for the life of the entry.
    // Script errors are dropped, as the engine reports nothing: an exception still pending when
    // the entry ends is cleared there.
    class Entry {
    public:
        explicit Entry(const ScriptGlobal& global) : cx_(global.cx_), realm_(global.cx_, global.object()) { }
        ~Entry() { JS_ClearPendingException(cx_); }

        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        JSContext* cx_;
        JSAutoRealm realm_;
    };

    JSContext* context() const { return cx_; }
    // Null after teardown.
    JSObject* object() const { return root_ ? root_->get() : nullptr; }
    bool isLive() const { return root_ != nullptr; }
    uint64_t generation() const { return generation_; }
    size_t bridgeObjectCount() const { return bridges_.size(); }

    // A new bridge object (reference count 1, owned by the caller) for an object of this global's
    // compartment; null after teardown, for a foreign object, or when no record can be made.
    NPObject* wrap(JS::HandleObject object);

    enum class Unwrapped { NotBridge, WrapsNothing, Foreign, Object };
    // What a plug-in's NPObject stands for here: Object (with the script object) only for a
    // bridge object attached to this very global.
    Unwrapped unwrap(NPObject* object, JS::MutableHandleObject result) const;

    // Drops the root, detaches the bridge objects and leaves the engine's list of globals.
    void teardown();
    // Sent by a bridge object being freed.
    void forget(BridgeObject* record);

    // The catch-all's way in: a call of the missing function `name`; the call's arguments are
    // its arguments. Never fails: the script sees the client's answer or undefined.
    static bool missingFunctionCalled(JSContext* cx, JS::HandleValue name, const JS::CallArgs& args);
    // The same for an array of arguments (the global's __noSuchMethod__ is called directly).
    static void answerMissingFunction(JSContext* cx, JS::HandleValue name, const HostValue& arguments,
        JS::MutableHandleValue result);

private:
    ScriptGlobal(JSContext* cx, ScriptGlobalClient* client) : cx_(cx), client_(client) { }
    static JSObject* newGlobalObject(JSContext* cx);

    JSContext* cx_;
    ScriptGlobalClient* client_;
    uint64_t generation_ = 0;
    std::unique_ptr<JS::PersistentRootedObject> root_;
    std::unordered_set<BridgeObject*> bridges_;
};
