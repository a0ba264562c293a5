#include "script/BridgeObject.h"

#include "script/ScriptGlobal.h"

#include <cassert>
#include <new>

namespace {

NPObject* allocateBridgeObject(NPP, NPClass*)
{
    return new (std::nothrow) BridgeObject;
}

void deallocateBridgeObject(NPObject* object)
{
    auto* record = static_cast<BridgeObject*>(object);
    if (record->owner)
        record->owner->forget(record);
    record->detach();
    delete record;
}

} // namespace

NPClass NPNoScriptClass = {
    NP_CLASS_STRUCT_VERSION, allocateBridgeObject, deallocateBridgeObject,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

BridgeObject* BridgeObject::fromNPObject(NPObject* object)
{
    return object && object->_class == &NPNoScriptClass ? static_cast<BridgeObject*>(object) : nullptr;
}

// jsObject names the root, not the engine object: the collector moves objects, and the root is
// what it keeps up to date. It is non-null exactly while the record wraps something.
void BridgeObject::attach(ScriptGlobal* global, uint64_t globalGeneration, JSContext* cx, JS::HandleObject object)
{
    assert(!owner);
    root = std::make_unique<JS::PersistentRootedObject>(cx, object);
    owner = global;
    generation = globalGeneration;
    jsObject = root.get();
}

void BridgeObject::detach()
{
    root.reset();
    owner = nullptr;
    generation = 0;
    jsObject = nullptr;
}
