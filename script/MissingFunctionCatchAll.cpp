#include "script/MissingFunctionCatchAll.h"

#include "script/ScriptGlobal.h"

#include <js/Proxy.h>
#include <js/Wrapper.h>
#include <js/Conversions.h>
#include <js/Symbol.h>

#include <cstring>

namespace {

constexpr uint32_t stubNameSlot = 0;
constexpr uint32_t stubPrototypeSlot = 0;

bool callStub(JSContext* cx, unsigned argc, JS::Value* vp)
{
    const JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedValue name(cx, JS::GetReservedSlot(&args.callee(), stubNameSlot));
    return ScriptGlobal::missingFunctionCalled(cx, name, args);
}

const JSClassOps stubClassOps = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, callStub, nullptr, nullptr,
};

const JSClass stubClass = {
    "MissingFunction", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_EMULATES_UNDEFINED, &stubClassOps,
    JS_NULL_CLASS_SPEC, JS_NULL_CLASS_EXT, JS_NULL_OBJECT_OPS,
};

bool answerUndefined(JSContext* cx, unsigned argc, JS::Value* vp)
{
    JS::CallArgsFromVp(argc, vp).rval().setUndefined();
    (void)cx;
    return true;
}

// Names a promise resolution or JSON.stringify asks for: they must stay absent, or every window
// would look like a thenable with a toJSON method.
bool isPassedThrough(JSContext* cx, JS::HandleId id)
{
    if (id.isSymbol())
        return true;
    if (!id.isString())
        return false;
    bool match = false;
    for (const char* name : {"then", "toJSON"}) {
        if (JS_StringEqualsAscii(cx, id.toString(), name, &match) && match)
            return true;
    }
    return false;
}

class CatchAllHandler final : public js::ForwardingProxyHandler {
public:
    static const char family;
    constexpr CatchAllHandler() : js::ForwardingProxyHandler(&family) { }

    bool get(JSContext* cx, JS::HandleObject proxy, JS::HandleValue receiver, JS::HandleId id,
        JS::MutableHandleValue vp) const override
    {
        bool found = isPassedThrough(cx, id);
        if (!found && !js::ForwardingProxyHandler::has(cx, proxy, id, &found))
            return false;
        if (found)
            return js::ForwardingProxyHandler::get(cx, proxy, receiver, id, vp);
        return makeStub(cx, proxy, id, vp);
    }

private:
    static bool makeStub(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::MutableHandleValue vp)
    {
        JS::RootedObject prototype(cx, &js::GetProxyReservedSlot(proxy, stubPrototypeSlot).toObject());
        JS::RootedObject stub(cx, JS_NewObjectWithGivenProto(cx, &stubClass, prototype));
        JS::RootedValue name(cx);
        if (!stub || !JS_IdToValue(cx, id, &name))
            return false;
        JSString* text = JS::ToString(cx, name);
        if (!text)
            return false;
        JS::SetReservedSlot(stub, stubNameSlot, JS::StringValue(text));
        vp.setObject(*stub);
        return true;
    }
};

const char CatchAllHandler::family = 0;
const CatchAllHandler catchAllHandler;

// The stubs' shared prototype: its Symbol.toPrimitive answers undefined, so a stub's text is
// "undefined" and its number NaN, as for the value it stands in for.
JSObject* makeStubPrototype(JSContext* cx)
{
    JS::RootedObject prototype(cx, JS_NewPlainObject(cx));
    if (!prototype)
        return nullptr;
    JS::RootedId toPrimitive(cx, JS::GetWellKnownSymbolKey(cx, JS::SymbolCode::toPrimitive));
    if (!JS_DefineFunctionById(cx, prototype, toPrimitive, answerUndefined, 1, 0))
        return nullptr;
    return prototype;
}

} // namespace

bool MissingFunctionCatchAll::install(JSContext* cx, JS::HandleObject global)
{
    JS::RootedObject target(cx, JS_NewPlainObject(cx));
    JS::RootedObject stubPrototype(cx, makeStubPrototype(cx));
    if (!target || !stubPrototype)
        return false;
    JS::RootedValue targetValue(cx, JS::ObjectValue(*target));
    JS::RootedObject proxy(cx, js::NewProxyObject(cx, &catchAllHandler, targetValue, nullptr));
    if (!proxy)
        return false;
    js::SetProxyReservedSlot(proxy, stubPrototypeSlot, JS::ObjectValue(*stubPrototype));
    bool locked = false;
    return JS_SetPrototype(cx, global, proxy) && JS_SetImmutablePrototype(cx, global, &locked) && locked;
}

bool MissingFunctionCatchAll::isStub(JSObject* object)
{
    return object && JS::GetClass(object) == &stubClass;
}
