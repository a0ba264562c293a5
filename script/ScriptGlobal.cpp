#include "script/ScriptGlobal.h"

#include "script/BridgeObject.h"
#include "script/MissingFunctionCatchAll.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValueConverter.h"

#include "host/BrowserFunctions.h"

#include <js/Array.h>
#include <js/Object.h>

#include <cassert>

namespace {

// Standard classes resolve lazily: a global then costs about half as much of the shared heap.
const JSClassOps globalClassOps = {
    nullptr, nullptr, nullptr,
    JS_NewEnumerateStandardClasses, JS_ResolveStandardClass, JS_MayResolveStandardClass,
    nullptr, nullptr, nullptr, JS_GlobalObjectTraceHook,
};

const JSClass globalClass = {
    "global", JSCLASS_GLOBAL_FLAGS, &globalClassOps, JS_NULL_CLASS_SPEC, JS_NULL_CLASS_EXT, JS_NULL_OBJECT_OPS,
};

uint64_t lastGeneration = 0;

// The global's __noSuchMethod__, for scripts that call it themselves: (name, arguments). Fewer
// than two arguments or a name that is no string answer undefined without the client; arguments
// that are no array reach the client as an empty array.
bool noSuchMethod(JSContext* cx, unsigned argc, JS::Value* vp)
{
    const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    args.rval().setUndefined();
    if (args.length() < 2 || !args[0].isString())
        return true;
    bool isArray = false;
    HostValue arguments;
    if (args[1].isObject() && JS::IsArrayObject(cx, args[1], &isArray) && isArray)
        arguments = ScriptValueConverter::convertJSValToNSObject(args[1], cx);
    JS_ClearPendingException(cx);
    if (!arguments.isArray())
        arguments = HostValue::array();
    ScriptGlobal::answerMissingFunction(cx, args[0], arguments, args.rval());
    return true;
}

} // namespace

JSObject* ScriptGlobal::newGlobalObject(JSContext* cx)
{
    JS::RealmOptions options;
    options.creationOptions().setNewCompartmentAndZone();
    JSObject* object = JS_NewGlobalObject(cx, &globalClass, nullptr, JS::FireOnNewGlobalHook, options);
    if (!object) {
        // The heap may only be full of dropped globals that no collection has freed yet.
        JS_GC(cx);
        object = JS_NewGlobalObject(cx, &globalClass, nullptr, JS::FireOnNewGlobalHook, options);
    }
    return object;
}

std::unique_ptr<ScriptGlobal> ScriptGlobal::create(JSContext* cx, ScriptGlobalClient* client)
{
    if (!cx || cx != ScriptEngine::runningContext() || ScriptEngine::takeFailureForTesting(ScriptEngine::Stage::Global))
        return nullptr;
    JS::RootedObject object(cx, newGlobalObject(cx));
    if (!object)
        return nullptr;
    std::unique_ptr<ScriptGlobal> global(new ScriptGlobal(cx, client));
    global->generation_ = ++lastGeneration;
    global->root_ = std::make_unique<JS::PersistentRootedObject>(cx, object);
    JS::SetRealmPrivate(JS::GetObjectRealmOrNull(object), global.get());
    ScriptEngine::addGlobal(global.get());
    JSAutoRealm realm(cx, object);
    // A global without the catch-all still serves; only missing functions then fail as usual.
    MissingFunctionCatchAll::install(cx, object);
    JS_ClearPendingException(cx);
    return global;
}

bool ScriptGlobal::defineNoSuchMethod()
{
    if (!root_)
        return false;
    JSAutoRealm realm(cx_, root_->get());
    JS::RootedObject global(cx_, root_->get());
    const bool defined = JS_DefineFunction(cx_, global, "__noSuchMethod__", noSuchMethod, 2, 0);
    JS_ClearPendingException(cx_);
    return defined;
}

ScriptGlobal::~ScriptGlobal()
{
    teardown();
}

ScriptGlobal* ScriptGlobal::current(JSContext* cx)
{
    JS::Realm* realm = cx ? JS::GetCurrentRealmOrNull(cx) : nullptr;
    return realm ? static_cast<ScriptGlobal*>(JS::GetRealmPrivate(realm)) : nullptr;
}

void ScriptGlobal::teardown()
{
    if (!root_)
        return;
    for (BridgeObject* record : bridges_)
        record->detach();
    bridges_.clear();
    JS::SetRealmPrivate(JS::GetObjectRealmOrNull(root_->get()), nullptr);
    root_.reset();
    ScriptEngine::removeGlobal(this);
}

void ScriptGlobal::forget(BridgeObject* record)
{
    bridges_.erase(record);
}

NPObject* ScriptGlobal::wrap(JS::HandleObject object)
{
    if (!root_ || !object || JS::GetCompartment(object) != JS::GetCompartment(root_->get()))
        return nullptr;
    NPObject* created = NPN_CreateObject(nullptr, &NPNoScriptClass);
    BridgeObject* record = BridgeObject::fromNPObject(created);
    if (!record)
        return created;
    record->attach(this, generation_, cx_, object);
    bridges_.insert(record);
    return record;
}

ScriptGlobal::Unwrapped ScriptGlobal::unwrap(NPObject* object, JS::MutableHandleObject result) const
{
    result.set(nullptr);
    const BridgeObject* record = BridgeObject::fromNPObject(object);
    if (!record)
        return Unwrapped::NotBridge;
    if (!record->isAttached())
        return Unwrapped::WrapsNothing;
    if (record->owner != this || record->generation != generation_ || !root_)
        return Unwrapped::Foreign;
    result.set(record->root->get());
    return Unwrapped::Object;
}

bool ScriptGlobal::missingFunctionCalled(JSContext* cx, JS::HandleValue name, const JS::CallArgs& args)
{
    const HostValue arguments = ScriptValueConverter::convertJSValsToNSArray(
        JS::HandleValueArray::fromMarkedLocation(args.length(), args.array()), cx);
    answerMissingFunction(cx, name, arguments, args.rval());
    return true;
}

// The client may stop its view or drop it meanwhile: nothing of this global is used after the
// client answers.
void ScriptGlobal::answerMissingFunction(JSContext* cx, JS::HandleValue name, const HostValue& arguments,
    JS::MutableHandleValue result)
{
    result.setUndefined();
    ScriptGlobal* global = current(cx);
    if (!global || !global->client_)
        return;
    const HostValue hostName = ScriptValueConverter::convertJSValToNSObject(name, cx);
    HostValue answer;
    // No C++ exception may unwind through the engine's frames.
    try {
        answer = global->client_->scriptDidCallMissingFunction(hostName, arguments);
    } catch (...) {
        answer = HostValue();
    }
    ScriptValueConverter::convertNSObjectToJSVal(answer, result, cx);
    JS_ClearPendingException(cx);
}
