// Bridge objects: the NPObjects of the class NPNoScriptClass that stand for script objects on the
// plug-in's side. NPN_CreateObject makes their records through the class's allocate operation;
// a record is attached to one global (ScriptGlobal::wrap), which roots the script object until
// the record is freed or the global is torn down, whichever comes first. A detached record wraps
// nothing, and freeing it touches no engine state.
#pragma once

#include <Vantorel/NPAPI.h>

#include <jsapi.h>

#include <cstdint>
#include <memory>

class ScriptGlobal;

// Only allocate and deallocate are set: the plug-in's calls on bridge objects go to the view.
extern NPClass NPNoScriptClass;

struct BridgeObject : NPObject {
    // The global the record belongs to and that global's generation; null and 0 once detached.
    ScriptGlobal* owner = nullptr;
    uint64_t generation = 0;
    std::unique_ptr<JS::PersistentRootedObject> root;

    // A bridge object's record, or null for any other NPObject.
    static BridgeObject* fromNPObject(NPObject* object);

    void attach(ScriptGlobal* global, uint64_t generation, JSContext* cx, JS::HandleObject object);
    void detach();
    bool isAttached() const { return owner != nullptr; }
};
