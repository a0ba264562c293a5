// The probe's scripting side: NPRuntime calls it makes on the browser's objects, and the
// scriptable object it hands out.
//
// A scripting call is described by attributes of the instance, like a URL request: "script:<name>"
// (in any "<hook>-calls" attribute, or TP_Control("script <name> [<probe-id>]") outside every
// plug-in call) reads
//   <name>-op      evaluate, invoke (default), invokedefault, get, set, remove, hasproperty, hasmethod
//   <name>-on      the object: window (default), element, own, own:<probe-id>, kept:<slot>, null
//   <name>-id      the identifier: a name (escapes allowed), int:<n>, or null
//   <name>-args    typed arguments, space-separated: void null true false i:<n> d:<x> dbits:<hex>
//                  s:<text> (escapes: \x00 for a NUL, \x20 for a space) snull:<length> o:<object>;
//                  or nullargs:<n> alone: a NULL argument pointer with that count
//   <name>-script  the script of evaluate (escapes allowed); <name>-script-form: text (default),
//                  length:<n> (only the first n bytes), nullstring (no NPString at all),
//                  nullchars:<length> (NULL bytes with a length)
//   <name>-result  null: no result pointer; otherwise a poisoned variant, logged as "unwritten"
//                  when the browser left it so
//   <name>-keep    a slot that keeps an Object result (the slot's reference is the result's);
//                  TP_Control("release <slot>") or the word "release:<slot>" gives it up ("kept"
//                  is not a slot name: TP_Control("release kept") is Probe.cpp's)
// and logs "NPN_<Function>(<name>) -> <answer> result=<typed result>".
//
// The scriptable object ("scriptable" attribute: object (the default), none, error or unwritten:
// NPERR_NO_ERROR with the object, with NULL, an error, or nothing written) is the root of
// a small tree: root.a, root.a.b, each with the properties num (Int32 7), text, nullobject (true
// with an Object variant holding NULL), garbage (a variant of unknown type) and the child. Every
// object has the methods listed in `methods` below. "scriptable-ops" lists the class operations
// present (default: all); allocate and deallocate are always there. TP_Control("objects") logs
// how many objects were allocated and deallocated.
#include "Probe.h"

#include "../common/TextEscapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const NPNetscapeFuncs& npn()
{
    return probe::browserTable();
}

std::string attribute(NPP npp, const std::string& key, const std::string& otherwise = "")
{
    const auto* attributes = probe::attributesOf(npp);
    if (!attributes)
        return otherwise;
    auto value = attributes->find(key);
    return value == attributes->end() ? otherwise : value->second;
}

using textescapes::words;

// ---- Objects of the probe's own class.

struct Owner {
    NPP npp = nullptr;
};

struct ProbeObject : NPObject {
    std::shared_ptr<Owner> owner;
    std::string path;
    std::map<std::string, NPObject*> children;
};

struct ObjectCounts {
    long allocated = 0;
    long deallocated = 0;
};

ObjectCounts counts;
// Objects whose memory is ours now; a pointer outside it was freed (or was never ours).
std::set<const NPObject*> liveObjects;
// The instance whose NPN_CreateObject is under way, with the path the new object gets.
std::shared_ptr<Owner> creatingOwner;
std::string creatingPath;

NPObject* probeAllocate(NPP, NPClass*)
{
    auto* object = new ProbeObject;
    object->owner = creatingOwner ? creatingOwner : std::make_shared<Owner>();
    object->path = creatingPath;
    ++counts.allocated;
    liveObjects.insert(object);
    return object;
}

void probeDeallocate(NPObject* npobj)
{
    if (!liveObjects.erase(npobj)) {
        probe::log("object.deallocate of a freed object");
        return;
    }
    auto* object = static_cast<ProbeObject*>(npobj);
    probe::log("object.deallocate path=" + object->path);
    for (auto& [name, child] : object->children)
        npn().releaseobject(child);
    ++counts.deallocated;
    delete object;
}

bool isProbeObject(const NPObject* object)
{
    return object && liveObjects.count(object) && object->_class && object->_class->allocate == probeAllocate;
}

std::string identifierText(NPIdentifier identifier)
{
    if (!identifier)
        return "null";
    if (!npn().identifierisstring(identifier))
        return "int:" + std::to_string(npn().intfromidentifier(identifier));
    NPUTF8* name = npn().utf8fromidentifier(identifier);
    std::string text = name ? '"' + probe::escapedText(name, std::strlen(name)) + '"' : "null";
    npn().memfree(name);
    return text;
}

std::string nameOf(NPIdentifier identifier)
{
    if (!identifier || !npn().identifierisstring(identifier))
        return "";
    NPUTF8* name = npn().utf8fromidentifier(identifier);
    std::string text = name ? name : "";
    npn().memfree(name);
    return text;
}

std::string doubleText(double value)
{
    char text[64];
    if (std::isnan(value)) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        std::snprintf(text, sizeof text, "nan(0x%016llx)", static_cast<unsigned long long>(bits));
    } else
        std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string objectText(const NPObject* object)
{
    if (!object)
        return "object:null";
    if (isProbeObject(object))
        return "object:probe:" + static_cast<const ProbeObject*>(object)->path;
    return "object:host";
}

std::string variantText(const NPVariant& variant)
{
    switch (variant.type) {
    case NPVariantType_Void:
        return "void";
    case NPVariantType_Null:
        return "null";
    case NPVariantType_Bool:
        return std::string("bool:") + (variant.value.boolValue ? "true" : "false");
    case NPVariantType_Int32:
        return "int32:" + std::to_string(variant.value.intValue);
    case NPVariantType_Double:
        return "double:" + doubleText(variant.value.doubleValue);
    case NPVariantType_String: {
        const NPString& string = variant.value.stringValue;
        if (!string.UTF8Characters)
            return "string:null/" + std::to_string(string.UTF8Length);
        return "string:\"" + probe::escapedText(string.UTF8Characters, string.UTF8Length) + '"';
    }
    case NPVariantType_Object:
        return objectText(variant.value.objectValue);
    default:
        return "type:" + std::to_string(variant.type);
    }
}

std::string argumentsText(const NPVariant* args, uint32_t argCount)
{
    if (!args)
        return argCount ? "null/" + std::to_string(argCount) : "none";
    std::string text;
    for (uint32_t i = 0; i < argCount; ++i)
        text += (i ? "," : "") + variantText(args[i]);
    return text.empty() ? "empty" : text;
}

void setString(NPVariant* result, const std::string& bytes)
{
    auto* copy = static_cast<NPUTF8*>(npn().memalloc(static_cast<uint32_t>(bytes.size())));
    if (copy && !bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    result->type = NPVariantType_String;
    result->value.stringValue.UTF8Characters = copy;
    result->value.stringValue.UTF8Length = copy ? static_cast<uint32_t>(bytes.size()) : 0;
}

void setObject(NPVariant* result, NPObject* object)
{
    result->type = NPVariantType_Object;
    result->value.objectValue = object;
}

// A copy the caller owns: its own bytes and its own reference.
void copyVariant(const NPVariant& from, NPVariant* to)
{
    if (from.type == NPVariantType_String && from.value.stringValue.UTF8Characters) {
        setString(to, std::string(from.value.stringValue.UTF8Characters, from.value.stringValue.UTF8Length));
        return;
    }
    *to = from;
    if (from.type == NPVariantType_Object && from.value.objectValue)
        npn().retainobject(from.value.objectValue);
}

NPClass* classWithOperations(const std::string& operations);

NPObject* createObject(const std::shared_ptr<Owner>& owner, NPClass* objectClass, const std::string& path)
{
    creatingOwner = owner;
    creatingPath = path;
    NPObject* object = npn().createobject(owner->npp, objectClass);
    creatingOwner.reset();
    return object;
}

// The tree is root -> a -> b: each object has at most one child.
std::string childNameOf(const ProbeObject* object)
{
    return object->path.empty() ? "a" : object->path == "a" ? "b" : "";
}

// The child under `name`, made on first use and held by its parent; null when it has none.
NPObject* childOf(ProbeObject* object, const std::string& name)
{
    const std::string childName = childNameOf(object);
    if (childName.empty() || name != childName)
        return nullptr;
    NPObject*& child = object->children[name];
    if (!child)
        child = createObject(object->owner, object->_class, object->path.empty() ? name : object->path + '.' + name);
    return child;
}

// ---- The class operations.

using Method = bool (*)(ProbeObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result);

bool writeInt(NPVariant* result, int32_t value)
{
    result->type = NPVariantType_Int32;
    result->value.intValue = value;
    return true;
}

bool writeDouble(NPVariant* result, double value)
{
    result->type = NPVariantType_Double;
    result->value.doubleValue = value;
    return true;
}

bool writeType(NPVariant* result, int32_t type)
{
    std::memset(&result->value, 0, sizeof result->value);
    result->type = type;
    return true;
}

const std::map<std::string, Method> methods = {
    // The first argument back, as a copy the caller owns; Void without arguments.
    {"echo",
     [](ProbeObject*, const NPVariant* args, uint32_t argCount, NPVariant* result) {
         if (args && argCount > 0)
             copyVariant(args[0], result);
         else
             writeType(result, NPVariantType_Void);
         return true;
     }},
    {"count", [](ProbeObject*, const NPVariant*, uint32_t argCount, NPVariant* result) {
         return writeInt(result, static_cast<int32_t>(argCount));
     }},
    {"c", [](ProbeObject* object, const NPVariant*, uint32_t, NPVariant* result) {
         setString(result, object->path);
         return true;
     }},
    {"void", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) {
         return writeType(result, NPVariantType_Void);
     }},
    {"null", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) {
         return writeType(result, NPVariantType_Null);
     }},
    {"true", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) {
         writeType(result, NPVariantType_Bool);
         result->value.boolValue = 1;
         return true;
     }},
    {"int", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) { return writeInt(result, -42); }},
    {"double", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) { return writeDouble(result, 2.5); }},
    // A NaN with a payload, as a hostile plug-in may answer one.
    {"nan", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) {
         const uint64_t bits = 0xFFFE000012345678ull;
         double value;
         std::memcpy(&value, &bits, sizeof value);
         return writeDouble(result, value);
     }},
    {"string", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) {
         setString(result, "h\xC3\xA9llo");
         return true;
     }},
    {"nulstring", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) {
         setString(result, std::string("a\0b", 3));
         return true;
     }},
    {"badstring", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) {
         setString(result, "a\xFF");
         return true;
     }},
    // A String whose bytes are missing but whose length is not.
    {"nullchars", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) {
         writeType(result, NPVariantType_String);
         result->value.stringValue.UTF8Length = 5;
         return true;
     }},
    {"self", [](ProbeObject* object, const NPVariant*, uint32_t, NPVariant* result) {
         setObject(result, npn().retainobject(object));
         return true;
     }},
    {"garbage", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant* result) { return writeType(result, 99); }},
    {"fail", [](ProbeObject*, const NPVariant*, uint32_t, NPVariant*) { return false; }},
    // Runs the browser calls of the instance's "object-calls" attribute from inside the call.
    {"calls", [](ProbeObject* object, const NPVariant*, uint32_t, NPVariant* result) {
         if (NPP npp = object->owner->npp)
             probe::runBrowserCallsOf(npp, attribute(npp, "object-calls"));
         return writeType(result, NPVariantType_Void);
     }},
};

const std::set<std::string> plainProperties = {"num", "text", "nullobject", "garbage"};

ProbeObject* probeObject(NPObject* npobj, const char* operation)
{
    if (!liveObjects.count(npobj)) {
        probe::log(std::string("object.") + operation + " on a freed object");
        return nullptr;
    }
    return static_cast<ProbeObject*>(npobj);
}

void probeInvalidate(NPObject* npobj)
{
    if (ProbeObject* object = probeObject(npobj, "invalidate"))
        probe::log("object.invalidate path=" + object->path);
}

bool probeHasMethod(NPObject* npobj, NPIdentifier name)
{
    ProbeObject* object = probeObject(npobj, "hasMethod");
    if (!object)
        return false;
    const bool found = methods.count(nameOf(name)) > 0;
    probe::log("object.hasMethod path=" + object->path + " name=" + identifierText(name) + " -> "
               + (found ? "true" : "false"));
    return found;
}

bool probeInvoke(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result)
{
    ProbeObject* object = probeObject(npobj, "invoke");
    if (!object)
        return false;
    std::string line = "object.invoke path=" + object->path + " name=" + identifierText(name)
        + " args=" + argumentsText(args, argCount);
    auto method = methods.find(nameOf(name));
    // The log line is written before the method runs: it may make browser calls that log too.
    if (method == methods.end() || !result) {
        probe::log(line + " -> false");
        return false;
    }
    probe::log(line);
    const bool answer = method->second(object, args, argCount, result);
    probe::log("object.invoke " + method->first + " -> " + (answer ? "true " + variantText(*result) : "false"));
    return answer;
}

bool probeInvokeDefault(NPObject* npobj, const NPVariant* args, uint32_t argCount, NPVariant* result)
{
    ProbeObject* object = probeObject(npobj, "invokeDefault");
    if (!object)
        return false;
    probe::log("object.invokeDefault path=" + object->path + " args=" + argumentsText(args, argCount));
    return result && writeInt(result, static_cast<int32_t>(argCount));
}

bool hasProbeProperty(ProbeObject* object, const std::string& name)
{
    const std::string childName = childNameOf(object);
    return plainProperties.count(name) || (!childName.empty() && name == childName);
}

bool probeHasProperty(NPObject* npobj, NPIdentifier name)
{
    ProbeObject* object = probeObject(npobj, "hasProperty");
    if (!object)
        return false;
    const bool found = hasProbeProperty(object, nameOf(name));
    probe::log("object.hasProperty path=" + object->path + " name=" + identifierText(name) + " -> "
               + (found ? "true" : "false"));
    return found;
}

bool readProperty(ProbeObject* object, const std::string& name, NPVariant* result)
{
    if (NPObject* child = childOf(object, name)) {
        setObject(result, npn().retainobject(child));
        return true;
    }
    if (name == "num")
        return writeInt(result, 7);
    if (name == "text") {
        setString(result, "probe");
        return true;
    }
    if (name == "nullobject") {
        setObject(result, nullptr);
        return true;
    }
    if (name == "garbage")
        return writeType(result, 99);
    return false;
}

bool probeGetProperty(NPObject* npobj, NPIdentifier name, NPVariant* result)
{
    ProbeObject* object = probeObject(npobj, "getProperty");
    if (!object)
        return false;
    const bool answer = result && readProperty(object, nameOf(name), result);
    probe::log("object.getProperty path=" + object->path + " name=" + identifierText(name) + " -> "
               + (answer ? "true " + variantText(*result) : "false"));
    return answer;
}

bool probeSetProperty(NPObject* npobj, NPIdentifier name, const NPVariant* value)
{
    ProbeObject* object = probeObject(npobj, "setProperty");
    if (!object)
        return false;
    probe::log("object.setProperty path=" + object->path + " name=" + identifierText(name)
               + " value=" + (value ? variantText(*value) : "null"));
    return true;
}

bool probeRemoveProperty(NPObject* npobj, NPIdentifier name)
{
    ProbeObject* object = probeObject(npobj, "removeProperty");
    if (!object)
        return false;
    probe::log("object.removeProperty path=" + object->path + " name=" + identifierText(name));
    return true;
}

bool probeEnumerate(NPObject* npobj, NPIdentifier**, uint32_t*)
{
    if (ProbeObject* object = probeObject(npobj, "enumerate"))
        probe::log("object.enumerate path=" + object->path);
    return false;
}

// One class per set of operations, kept for the life of the process: objects may outlive their
// instance, and their class with them.
NPClass* classWithOperations(const std::string& operations)
{
    static auto* classes = new std::map<std::string, NPClass>;
    auto known = classes->find(operations);
    if (known != classes->end())
        return &known->second;
    const std::vector<std::string> names = words(operations);
    auto has = [&](const char* name) { return operations == "all" || std::count(names.begin(), names.end(), name); };
    NPClass& made = (*classes)[operations];
    made.structVersion = NP_CLASS_STRUCT_VERSION;
    made.allocate = probeAllocate;
    made.deallocate = probeDeallocate;
    made.invalidate = has("invalidate") ? probeInvalidate : nullptr;
    made.hasMethod = has("hasMethod") ? probeHasMethod : nullptr;
    made.invoke = has("invoke") ? probeInvoke : nullptr;
    made.invokeDefault = has("invokeDefault") ? probeInvokeDefault : nullptr;
    made.hasProperty = has("hasProperty") ? probeHasProperty : nullptr;
    made.getProperty = has("getProperty") ? probeGetProperty : nullptr;
    made.setProperty = has("setProperty") ? probeSetProperty : nullptr;
    made.removeProperty = has("removeProperty") ? probeRemoveProperty : nullptr;
    made.enumerate = has("enumerate") ? probeEnumerate : nullptr;
    return &made;
}

// ---- Instances and their scriptable objects.

struct ScriptingInstance {
    NPP npp = nullptr;
    std::string id;
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
    NPObject* root = nullptr; // the instance's own reference
};

std::deque<ScriptingInstance> instances;

ScriptingInstance* scriptingInstance(NPP npp)
{
    for (auto& instance : instances) {
        if (instance.npp == npp)
            return &instance;
    }
    return nullptr;
}

ScriptingInstance* instanceWithId(const std::string& id)
{
    for (auto& instance : instances) {
        if (instance.id == id)
            return &instance;
    }
    return nullptr;
}

NPObject* rootOf(ScriptingInstance& instance)
{
    if (!instance.root)
        instance.root = createObject(instance.owner, classWithOperations(attribute(instance.npp, "scriptable-ops", "all")),
            "");
    return instance.root;
}

// Objects kept across calls (and instances) by slot name, each with one reference.
std::map<std::string, NPObject*> keptObjects;

void keep(const std::string& slot, NPObject* object)
{
    NPObject*& kept = keptObjects[slot];
    if (kept)
        npn().releaseobject(kept);
    kept = object;
}

void releaseKept(const std::string& slot)
{
    auto kept = keptObjects.find(slot);
    if (kept == keptObjects.end())
        return;
    npn().releaseobject(kept->second);
    keptObjects.erase(kept);
}

// The object a call names, with a reference the caller releases; null for "null" and for an
// object that cannot be had.
NPObject* objectNamed(NPP npp, const std::string& name)
{
    if (name == "window" || name == "element") {
        NPObject* object = nullptr;
        const NPNVariable variable = name == "window" ? NPNVWindowNPObject : NPNVPluginElementNPObject;
        return npn().getvalue(npp, variable, &object) == NPERR_NO_ERROR ? object : nullptr;
    }
    ScriptingInstance* instance = nullptr;
    if (name == "own")
        instance = scriptingInstance(npp);
    else if (name.rfind("own:", 0) == 0)
        instance = instanceWithId(name.substr(4));
    if (instance)
        return npn().retainobject(rootOf(*instance));
    if (name.rfind("kept:", 0) == 0) {
        auto kept = keptObjects.find(name.substr(5));
        return kept == keptObjects.end() ? nullptr : npn().retainobject(kept->second);
    }
    return nullptr;
}

// ---- Scripting calls.

// Argument variants with the bytes and references they hold, released when the call is done.
class Arguments {
public:
    Arguments(NPP npp, const std::string& text)
    {
        if (text.rfind("nullargs:", 0) == 0) {
            nullCount_ = static_cast<uint32_t>(std::strtoul(text.c_str() + 9, nullptr, 10));
            return;
        }
        const std::vector<std::string> tokens = words(text);
        variants_.resize(tokens.size());
        bytes_.reserve(tokens.size());
        for (size_t i = 0; i < tokens.size(); ++i)
            parse(npp, tokens[i], variants_[i]);
    }
    ~Arguments()
    {
        for (NPObject* object : objects_)
            npn().releaseobject(object);
    }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    const NPVariant* data() const { return variants_.empty() ? nullptr : variants_.data(); }
    uint32_t count() const { return variants_.empty() ? nullCount_ : static_cast<uint32_t>(variants_.size()); }

private:
    void parse(NPP npp, const std::string& token, NPVariant& variant)
    {
        std::memset(&variant, 0, sizeof variant);
        const std::string value = token.substr(std::min(token.find(':') + 1, token.size()));
        if (token == "null")
            variant.type = NPVariantType_Null;
        else if (token == "true" || token == "false") {
            variant.type = NPVariantType_Bool;
            variant.value.boolValue = token == "true";
        } else if (token.rfind("i:", 0) == 0) {
            variant.type = NPVariantType_Int32;
            variant.value.intValue = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
        } else if (token.rfind("d:", 0) == 0) {
            variant.type = NPVariantType_Double;
            variant.value.doubleValue = std::strtod(value.c_str(), nullptr);
        } else if (token.rfind("dbits:", 0) == 0) {
            const uint64_t bits = std::strtoull(value.c_str(), nullptr, 16);
            variant.type = NPVariantType_Double;
            std::memcpy(&variant.value.doubleValue, &bits, sizeof bits);
        } else if (token.rfind("s:", 0) == 0) {
            // Each string in a block of exactly its length, so that a read past its end is the
            // sanitizer's to see.
            const std::string text = textescapes::unescaped(value);
            bytes_.emplace_back(text.begin(), text.end());
            variant.type = NPVariantType_String;
            variant.value.stringValue.UTF8Characters = bytes_.back().empty() ? "" : bytes_.back().data();
            variant.value.stringValue.UTF8Length = static_cast<uint32_t>(text.size());
        } else if (token.rfind("snull:", 0) == 0) {
            variant.type = NPVariantType_String;
            variant.value.stringValue.UTF8Length = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        } else if (token.rfind("o:", 0) == 0) {
            NPObject* object = objectNamed(npp, value);
            if (object)
                objects_.push_back(object);
            variant.type = NPVariantType_Object;
            variant.value.objectValue = object;
        } else
            variant.type = NPVariantType_Void;
    }

    std::vector<NPVariant> variants_;
    std::vector<std::vector<char>> bytes_;
    std::vector<NPObject*> objects_;
    uint32_t nullCount_ = 0; // "nullargs:<n>": no argument pointer, with a count
};

NPIdentifier identifierNamed(const std::string& text)
{
    if (text == "null")
        return nullptr;
    if (text.rfind("int:", 0) == 0)
        return npn().getintidentifier(static_cast<int32_t>(std::strtol(text.c_str() + 4, nullptr, 10)));
    return npn().getstringidentifier(textescapes::unescaped(text).c_str());
}

// A result variant filled with a pattern no browser writes, so that one left alone shows.
class ResultVariant {
public:
    explicit ResultVariant(bool wanted) : wanted_(wanted) { std::memset(&variant_, poison, sizeof variant_); }

    NPVariant* pointer() { return wanted_ ? &variant_ : nullptr; }
    bool written() const
    {
        NPVariant poisoned;
        std::memset(&poisoned, poison, sizeof poisoned);
        return std::memcmp(&variant_, &poisoned, sizeof poisoned) != 0;
    }
    std::string text() const
    {
        if (!wanted_)
            return "none";
        return written() ? variantText(variant_) : "unwritten";
    }
    // Keeps an Object result in the slot; otherwise gives up whatever the browser wrote.
    void finish(const std::string& slot)
    {
        if (!wanted_ || !written())
            return;
        if (!slot.empty() && variant_.type == NPVariantType_Object && variant_.value.objectValue)
            keep(slot, variant_.value.objectValue);
        else
            npn().releasevariantvalue(&variant_);
    }

private:
    static constexpr int poison = 0xA5;
    bool wanted_;
    NPVariant variant_;
};

struct Script {
    std::vector<char> bytes;
    NPString string{};
    bool present = true;
};

Script scriptOf(NPP npp, const std::string& name)
{
    Script script;
    const std::string text = textescapes::unescaped(attribute(npp, name + "-script"));
    const std::string form = attribute(npp, name + "-script-form", "text");
    script.bytes.assign(text.begin(), text.end());
    script.string.UTF8Characters = script.bytes.empty() ? "" : script.bytes.data();
    script.string.UTF8Length = static_cast<uint32_t>(script.bytes.size());
    if (form == "nullstring")
        script.present = false;
    else if (form.rfind("length:", 0) == 0)
        script.string.UTF8Length = std::min(script.string.UTF8Length,
            static_cast<uint32_t>(std::strtoul(form.c_str() + 7, nullptr, 10)));
    else if (form.rfind("nullchars:", 0) == 0) {
        script.string.UTF8Characters = nullptr;
        script.string.UTF8Length = static_cast<uint32_t>(std::strtoul(form.c_str() + 10, nullptr, 10));
    }
    return script;
}

const std::map<std::string, std::string> functionNames = {
    {"evaluate", "NPN_Evaluate"}, {"invoke", "NPN_Invoke"}, {"invokedefault", "NPN_InvokeDefault"},
    {"get", "NPN_GetProperty"}, {"set", "NPN_SetProperty"}, {"remove", "NPN_RemoveProperty"},
    {"hasproperty", "NPN_HasProperty"}, {"hasmethod", "NPN_HasMethod"},
};

void runScriptCall(NPP npp, const std::string& name)
{
    const std::string op = attribute(npp, name + "-op", "invoke");
    auto function = functionNames.find(op);
    if (function == functionNames.end()) {
        probe::log("unknown script op " + op);
        return;
    }
    NPObject* object = objectNamed(npp, attribute(npp, name + "-on", "window"));
    const NPIdentifier identifier = identifierNamed(attribute(npp, name + "-id", "null"));
    Arguments arguments(npp, attribute(npp, name + "-args"));
    ResultVariant result(attribute(npp, name + "-result") != "null");
    // Read before the call: the host may destroy the instance (and its attributes) inside it.
    const std::string keepSlot = attribute(npp, name + "-keep");
    Script script = scriptOf(npp, name);
    const NPNetscapeFuncs& b = npn();
    bool answer = false;
    if (op == "evaluate")
        answer = b.evaluate(npp, object, script.present ? &script.string : nullptr, result.pointer());
    else if (op == "invoke")
        answer = b.invoke(npp, object, identifier, arguments.data(), arguments.count(), result.pointer());
    else if (op == "invokedefault")
        answer = b.invokeDefault(npp, object, arguments.data(), arguments.count(), result.pointer());
    else if (op == "get")
        answer = b.getproperty(npp, object, identifier, result.pointer());
    else if (op == "set") {
        NPVariant none{};
        answer = b.setproperty(npp, object, identifier, arguments.count() ? arguments.data() : &none);
    } else if (op == "remove")
        answer = b.removeproperty(npp, object, identifier);
    else if (op == "hasproperty")
        answer = b.hasproperty(npp, object, identifier);
    else
        answer = b.hasmethod(npp, object, identifier);
    const bool hasResult = op == "evaluate" || op == "invoke" || op == "invokedefault" || op == "get";
    probe::log(function->second + "(" + name + ") -> " + (answer ? "true" : "false")
               + (hasResult ? " result=" + result.text() : ""));
    result.finish(keepSlot);
    if (object)
        b.releaseobject(object);
}

} // namespace

namespace probe::scripting {

bool runCall(NPP npp, const std::string& word)
{
    if (word.rfind("script:", 0) == 0) {
        runScriptCall(npp, word.substr(7));
        return true;
    }
    if (word.rfind("release:", 0) == 0) {
        releaseKept(word.substr(8));
        probe::log("released " + word.substr(8));
        return true;
    }
    return false;
}

void instanceCreated(NPP npp)
{
    ScriptingInstance instance;
    instance.npp = npp;
    instance.id = attribute(npp, "probe-id");
    instance.owner->npp = npp;
    instances.push_back(std::move(instance));
}

void instanceDestroyed(NPP npp)
{
    auto found = std::find_if(instances.begin(), instances.end(), [&](const auto& i) { return i.npp == npp; });
    if (found == instances.end())
        return;
    found->owner->npp = nullptr;
    if (found->root) {
        // The browser may have released our reference already: that would be its fault to log.
        if (liveObjects.count(found->root))
            npn().releaseobject(found->root);
        else
            probe::log("object.root released by the browser");
    }
    instances.erase(found);
}

std::optional<NPError> getValue(NPP npp, NPPVariable variable, void* value)
{
    if (variable != NPPVpluginScriptableNPObject)
        return std::nullopt;
    const std::string form = attribute(npp, "scriptable", "object");
    ScriptingInstance* instance = scriptingInstance(npp);
    if (form == "error" || !instance || !value)
        return NPERR_GENERIC_ERROR;
    if (form == "unwritten")
        return NPERR_NO_ERROR;
    auto* object = static_cast<NPObject**>(value);
    *object = form == "none" ? nullptr : npn().retainobject(rootOf(*instance));
    return NPERR_NO_ERROR;
}

int control(const std::string& command)
{
    const std::vector<std::string> parts = words(command);
    if (parts.size() >= 2 && parts.size() <= 3 && parts[0] == "script") {
        ScriptingInstance* instance = parts.size() == 3 ? instanceWithId(parts[2])
                                                        : (instances.empty() ? nullptr : &instances.back());
        if (!instance)
            return 1;
        runScriptCall(instance->npp, parts[1]);
        return 0;
    }
    if (parts.size() == 2 && parts[0] == "release") {
        releaseKept(parts[1]);
        return 0;
    }
    if (parts.size() == 1 && parts[0] == "objects") {
        probe::log("objects allocated=" + std::to_string(counts.allocated) + " deallocated="
                   + std::to_string(counts.deallocated) + " live=" + std::to_string(liveObjects.size()));
        return 0;
    }
    return -1;
}

} // namespace probe::scripting
