// The kit's scriptable objects: one NPClass over ScriptNode tables, with overrides, counts and a
// log line per call.
#include "KitInternal.h"

#include <cstdlib>

namespace kit {

namespace {

// Lets the host script a tree of ScriptNode tables through NPAPI objects. createObject has the
// browser make an object of kitClass and then ties it to a table and an instance; the callbacks
// turn identifiers and variants into kit values, look for an override, then use the table. Reading
// a child property makes a further object with a longer path, which is how dotted names are
// reached. Objects hold their table strongly but their instance weakly, so they can outlive the
// instance and then answer false.
struct KitObject : NPObject {
    NPP npp = nullptr;
    std::weak_ptr<Instance> instance;
    std::shared_ptr<ScriptNode> node;
    std::string path;
};

// Valid only for objects of kitClass, since allocateObject is what makes them KitObjects.
KitObject* kitObject(NPObject* object)
{
    return static_cast<KitObject*>(object);
}

std::string identifierName(NPIdentifier name)
{
    if (!name)
        return "(null)";
    // Integer identifiers become decimal text, so items[0] and items["0"] both find the child "0".
    if (!browser.identifierisstring(name))
        return std::to_string(browser.intfromidentifier(name));
    NPUTF8* text = browser.utf8fromidentifier(name);
    std::string result = text ? text : "";
    // The text was handed over in browser memory, so it goes back through the browser's own
    // memfree and not free().
    browser.memfree(text);
    return result;
}

Arguments argumentsOf(const NPVariant* args, uint32_t count)
{
    Arguments result;
    for (uint32_t i = 0; args && i < count; ++i)
        result.push_back(fromVariant(args[i]));
    return result;
}

// Callers run this before anything can fail, so the host never reads an unset result after a false
// answer.
void setVoid(NPVariant* result)
{
    if (result)
        result->type = NPVariantType_Void;
}

// Runs inside browser.createobject, before createObject has filled in npp, instance, node and
// path.
NPObject* allocateObject(NPP, NPClass*)
{
    ++counts().allocated;
    return new KitObject;
}

void deallocateObject(NPObject* object)
{
    // The path has to be logged before the delete. This needs no live instance, so objects
    // released late are still counted.
    logLine("NPO_Deallocate " + kitObject(object)->path);
    ++counts().deallocated;
    delete kitObject(object);
}

bool hasMethod(NPObject* object, NPIdentifier name)
{
    KitObject* self = kitObject(object);
    const std::string n = identifierName(name);
    bool answer = false;
    if (auto instance = self->instance.lock()) {
        // No arguments are known here, so an override for "NAME:FIRST" does not count, only one
        // for plain "NAME". A Fail override still answers true: the method exists, and only
        // calling it fails.
        auto override = findOverride(*instance, n, {});
        answer = override ? override->kind != Answer::Kind::Missing : self->node->methods.count(n) > 0;
    }
    logLine("NPO_HasMethod " + self->path + n + " -> " + (answer ? "true" : "false"));
    return answer;
}

// The override or the method, answered into result; the line describes what happened.
bool answerCall(Instance& instance, ScriptNode& node, const std::string& name, const Arguments& arguments,
                NPVariant* result, std::string& line)
{
    // Comes before the table lookup, so an override can also answer for a method the table does
    // not have. The failing branches leave result void, as invoke set it.
    if (auto override = findOverride(instance, name, arguments)) {
        if (override->kind == Answer::Kind::Missing) {
            line += " -> missing (override)";
            return false;
        }
        if (override->kind == Answer::Kind::Fail) {
            line += " -> failed (override)";
            return false;
        }
        *result = toVariant(override->value);
        line += " -> " + describe(override->value) + " (override)";
        return true;
    }
    auto method = node.methods.find(name);
    if (method == node.methods.end()) {
        line += " -> missing";
        return false;
    }
    // The table may change while the method runs (a movie call can reach the plug-in again).
    const Method run = method->second;
    const Value value = run(instance, arguments);
    *result = toVariant(value);
    line += " -> " + describe(value);
    return true;
}

bool invoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result)
{
    KitObject* self = kitObject(object);
    // The calls below can make the host release this object, so the table is held here, and name,
    // arguments and path are copied out before they run.
    const std::shared_ptr<ScriptNode> node = self->node;
    const std::string n = identifierName(name);
    const Arguments arguments = argumentsOf(args, argCount);
    std::string line = "NPO_Invoke " + self->path + n + "(" + describeArguments(arguments) + ")";
    setVoid(result);
    // The lock also keeps the instance alive until the method returns, even if NPP_Destroy arrives
    // meanwhile.
    auto instance = self->instance.lock();
    if (!instance || !result) {
        logLine(line + (instance ? " -> failed (no result)" : " -> failed (instance gone)"));
        return false;
    }
    // These run before the method, and this call's line is logged only after it, so their lines
    // and those of nested calls stand above it.
    makeEveryCallCalls(*instance);
    const bool answered = answerCall(*instance, *node, n, arguments, result, line);
    logLine(line);
    return answered;
}

bool invokeDefault(NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result)
{
    setVoid(result);
    logLine("NPO_InvokeDefault " + kitObject(object)->path + "(" + describeArguments(argumentsOf(args, argCount))
            + ") -> failed");
    return false;
}

bool hasProperty(NPObject* object, NPIdentifier name)
{
    KitObject* self = kitObject(object);
    const std::string n = identifierName(name);
    const ScriptNode& node = *self->node;
    // Looks at the table only; overrides take effect when the property is read.
    const bool answer = self->instance.lock()
        && (node.getters.count(n) || node.values.count(n) || node.children.count(n));
    logLine("NPO_HasProperty " + self->path + n + " -> " + (answer ? "true" : "false"));
    return answer;
}

// Searches override, child, getter, stored value, in that order, so a value stored under a
// getter's name is kept but not seen. Fail and Missing overrides both make the read fail.
std::optional<Value> propertyValue(KitObject& self, Instance& instance, const std::string& name)
{
    if (auto override = findOverride(instance, name, {})) {
        if (override->kind != Answer::Kind::Value)
            return std::nullopt;
        return override->value;
    }
    ScriptNode& node = *self.node;
    // Each read makes a new object, and adopting() takes over its one reference. For
    // kit.items.0.echo the paths grow from "kit." to "kit.items." to "kit.items.0.", and the final
    // invoke logs the full name.
    if (auto child = node.children.find(name); child != node.children.end())
        return Value::adopting(createObject(self.npp, child->second, self.path + name + "."));
    if (auto getter = node.getters.find(name); getter != node.getters.end()) {
        const auto get = getter->second;
        return get(instance);
    }
    if (auto stored = node.values.find(name); stored != node.values.end())
        return stored->second;
    return std::nullopt;
}

bool getProperty(NPObject* object, NPIdentifier name, NPVariant* result)
{
    KitObject* self = kitObject(object);
    const std::string n = identifierName(name);
    setVoid(result);
    auto instance = self->instance.lock();
    std::optional<Value> value = instance && result ? propertyValue(*self, *instance, n) : std::nullopt;
    logLine("NPO_GetProperty " + self->path + n + " -> " + (value ? describe(*value) : std::string("failed")));
    if (!value)
        return false;
    *result = toVariant(*value);
    return true;
}

bool setProperty(NPObject* object, NPIdentifier name, const NPVariant* value)
{
    KitObject* self = kitObject(object);
    const std::string n = identifierName(name);
    const bool stored = self->instance.lock() && value;
    // The host's variant is its own, so the kit stores a copy. The table is shared by all objects
    // made for this node, and each of them sees the new value.
    const Value v = value ? fromVariant(*value) : Value();
    if (stored)
        self->node->values[n] = v;
    logLine("NPO_SetProperty " + self->path + n + " = " + describe(v) + " -> " + (stored ? "true" : "false"));
    return stored;
}

bool removeProperty(NPObject* object, NPIdentifier name)
{
    KitObject* self = kitObject(object);
    const std::string n = identifierName(name);
    // Only stored values can be removed; for a method, getter or child the answer is false.
    const bool removed = self->instance.lock() && self->node->values.erase(n) > 0;
    logLine("NPO_RemoveProperty " + self->path + n + " -> " + (removed ? "true" : "false"));
    return removed;
}

// The order is that of NPClass. The two null entries are invalidate and enumerate; without
// invalidate, objects learn of the instance's end through their weak pointer.
NPClass kitClass = {
    NP_CLASS_STRUCT_VERSION,
    allocateObject,
    deallocateObject,
    nullptr,
    hasMethod,
    invoke,
    invokeDefault,
    hasProperty,
    getProperty,
    setProperty,
    removeProperty,
    nullptr,
};

} // namespace

NPObject* createObject(NPP npp, std::shared_ptr<ScriptNode> node, const std::string& path)
{
    NPObject* object = browser.createobject(npp, &kitClass);
    if (!object)
        return nullptr;
    KitObject* self = kitObject(object);
    self->npp = npp;
    // Null for an npp that is not registered; the object is still made, but its calls fail.
    self->instance = instanceFor(npp);
    self->node = std::move(node);
    self->path = path;
    return object;
}

} // namespace kit
