// Calls from the host into the plug-in's scriptable object. They do not involve the engine: the
// host's values become variants, the plug-in's class operations run inside the plug-in call gate,
// and the result comes back as a host value.
//
// Each call is tied to the instance it began with. A stop asked for inside one of its plug-in
// calls (from a delegate a script reached, say) takes effect when that call's bracket closes;
// the gate then refuses every later operation on that instance's objects, so the rest of the
// host call only gives up what it holds and answers nil.
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZScriptingPluginView.h>

#include "host/BrowserFunctions.h"
#include "host/PluginCallGate.h"

#include <string_view>
#include <vector>

namespace {

// The plug-in's objects are given up inside the gate while their instance runs: deallocate is
// plug-in code. Once the instance is gone the release is made all the same (the reference is
// ours), outside any bracket.
void releasePluginObject(PluginCallGate& gate, NPP instance, NPObject* object)
{
    if (!object)
        return;
    if (!gate.enter(instance, [&] { NPN_ReleaseObject(object); }))
        NPN_ReleaseObject(object);
}

void releasePluginVariant(PluginCallGate& gate, NPP instance, NPVariant& variant)
{
    if (!gate.enter(instance, [&] { NPN_ReleaseVariantValue(&variant); }))
        NPN_ReleaseVariantValue(&variant);
}

// The host's argument list as variants the call owns; `refused` for a list that is neither an
// array nor nil.
class ArgumentVariants {
public:
    explicit ArgumentVariants(const HostValue& arguments) : refused(!arguments.isNil() && !arguments.isArray())
    {
        if (refused)
            return;
        variants_.resize(arguments.count());
        for (size_t i = 0; i < variants_.size(); ++i) {
            variants_[i].type = NPVariantType_Void;
            variants_[i].value.objectValue = nullptr;
            QZScriptingPluginView::convertNSObjectToNPObject(arguments.objectAtIndex(i), &variants_[i]);
        }
    }
    // The conversions only make strings and plain values: nothing here reaches the plug-in.
    ~ArgumentVariants()
    {
        for (NPVariant& variant : variants_)
            NPN_ReleaseVariantValue(&variant);
    }
    ArgumentVariants(const ArgumentVariants&) = delete;
    ArgumentVariants& operator=(const ArgumentVariants&) = delete;

    const NPVariant* data() const { return variants_.empty() ? nullptr : variants_.data(); }
    uint32_t count() const { return static_cast<uint32_t>(variants_.size()); }

    const bool refused;

private:
    std::vector<NPVariant> variants_;
};

std::vector<std::string_view> dottedParts(std::string_view name)
{
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t dot = name.find('.', start);
        parts.push_back(name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos)
            return parts;
        start = dot + 1;
    }
}

NPIdentifier identifierOf(std::string_view name)
{
    return NPN_GetStringIdentifier(std::string(name).c_str());
}

} // namespace

NPObject* QZScriptingPluginView::createPluginScriptableObject()
{
    const auto& package = instancePackage();
    NPP_GetValueProcPtr getValue = package ? package->NPP_GetValue() : nullptr;
    if (!getValue || !isStarted())
        return nullptr;
    NPObject* object = nullptr;
    PluginCallGate gate(*this);
    const NPError error = gate.callOr(NPERR_GENERIC_ERROR, plugin(), getValue, NPPVpluginScriptableNPObject,
        static_cast<void*>(&object));
    if (error != NPERR_NO_ERROR)
        return nullptr;
    return object;
}

bool QZScriptingPluginView::isPluginObjectHasMethod(NPObject* object, NPIdentifier name)
{
    NPClass* objectClass = object ? object->_class : nullptr;
    if (!objectClass || !objectClass->hasMethod || !name)
        return false;
    bool found = false;
    PluginCallGate gate(*this);
    gate.enter(plugin(), [&] { found = objectClass->hasMethod(object, name); });
    return found;
}

bool QZScriptingPluginView::hasFunction(const std::string& name)
{
    PluginCallGate gate(*this);
    const NPP instance = plugin();
    NPObject* object = createPluginScriptableObject();
    const bool found = object && isPluginObjectHasMethod(object, identifierOf(name));
    releasePluginObject(gate, instance, object);
    return found;
}

HostValue QZScriptingPluginView::invokeFunction(const std::string& name)
{
    return invokeFunctionWithArguments(name, HostValue());
}

HostValue QZScriptingPluginView::invokeFunctionWithArgument(const std::string& name, const HostValue& argument)
{
    // An array cannot hold nil: the call is refused as Cocoa would refuse to build its list.
    if (argument.isNil())
        return {};
    return invokeFunctionWithArguments(name, HostValue::array({argument}));
}

namespace {

// One step of a dotted walk: the property `part` of `current`, which must be an object. The
// current object is released whatever happens; the answer (with the plug-in's reference) is
// the next one, or null when the step failed.
NPObject* walkStep(PluginCallGate& gate, NPP instance, NPObject* current, std::string_view part)
{
    NPClass* objectClass = current->_class;
    NPObject* next = nullptr;
    if (objectClass && objectClass->hasProperty && objectClass->getProperty) {
        const NPIdentifier identifier = identifierOf(part);
        NPVariant result;
        result.type = NPVariantType_Void;
        result.value.objectValue = nullptr;
        bool found = false;
        gate.enter(instance, [&] {
            found = objectClass->hasProperty(current, identifier) && objectClass->getProperty(current, identifier, &result);
        });
        // True with an Object variant holding NULL is no object either.
        if (found && result.type == NPVariantType_Object && result.value.objectValue)
            next = result.value.objectValue;
        else if (found)
            releasePluginVariant(gate, instance, result);
    }
    releasePluginObject(gate, instance, current);
    return next;
}

} // namespace

HostValue QZScriptingPluginView::invokeFunctionWithArguments(const std::string& name, const HostValue& arguments)
{
    PluginCallGate gate(*this);
    const NPP instance = plugin();
    NPObject* current = createPluginScriptableObject();
    const std::vector<std::string_view> parts = dottedParts(name);
    for (size_t i = 0; current && i + 1 < parts.size(); ++i)
        current = walkStep(gate, instance, current, parts[i]);
    if (!current)
        return {};
    HostValue answer = invokeFunctionOfObjectWithArguments(std::string(parts.back()), current, arguments);
    releasePluginObject(gate, instance, current);
    return answer;
}

HostValue QZScriptingPluginView::invokeFunctionOfObjectWithArguments(const std::string& name, NPObject* object,
    const HostValue& arguments)
{
    const NPIdentifier identifier = identifierOf(name);
    const ArgumentVariants variants(arguments);
    if (variants.refused || !object || !isPluginObjectHasMethod(object, identifier))
        return {};
    NPInvokeFunctionPtr invoke = object->_class->invoke;
    if (!invoke)
        return {};
    NPVariant result;
    result.type = NPVariantType_Void;
    result.value.objectValue = nullptr;
    bool invoked = false;
    PluginCallGate gate(*this);
    const NPP instance = plugin();
    gate.enter(instance, [&] { invoked = invoke(object, identifier, variants.data(), variants.count(), &result); });
    // The instance may have stopped when the bracket closed: its answer is not used then.
    HostValue answer = invoked && gate.admits(instance) ? convertNPObjectToNSObject(&result) : HostValue();
    releasePluginVariant(gate, instance, result);
    return answer;
}
