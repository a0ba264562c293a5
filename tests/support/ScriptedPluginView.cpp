#include "ScriptedPluginView.h"

#include "BrowserTable.h"
#include "../plugins/common/TextEscapes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The window object only marks identity: the view answers every call on it.
NPClass windowClass = {NP_CLASS_STRUCT_VERSION, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr};

std::string identifierText(NPIdentifier name)
{
    if (!browserTable().identifierisstring(name))
        return std::to_string(browserTable().intfromidentifier(name));
    NPUTF8* text = browserTable().utf8fromidentifier(name);
    std::string result = text ? text : "";
    browserTable().memfree(text);
    return result;
}

bool hasClassFunction(NPObject* object)
{
    return object && object->_class;
}

} // namespace

std::string describeVariant(const NPVariant& variant)
{
    switch (variant.type) {
    case NPVariantType_Void:
        return "void";
    case NPVariantType_Null:
        return "null";
    case NPVariantType_Bool:
        return variant.value.boolValue ? "true" : "false";
    case NPVariantType_Int32:
        return "int:" + std::to_string(variant.value.intValue);
    case NPVariantType_Double:
        return "double:" + textescapes::doubleText(variant.value.doubleValue);
    case NPVariantType_String:
        return "string:\"" + textescapes::quotable(variant.value.stringValue.UTF8Characters, variant.value.stringValue.UTF8Length)
            + '"';
    case NPVariantType_Object:
        return "object";
    }
    return "?";
}

std::shared_ptr<ScriptedPluginView> ScriptedPluginView::create(const NSRect& frame,
    const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
    const std::vector<std::string>& keys, const std::vector<std::string>& values)
{
    auto view = adopt(new ScriptedPluginView);
    if (!view->initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(frame, package, MIMEType,
            keys, values, false))
        return nullptr;
    view->window_ = browserTable().createobject(nullptr, &windowClass);
    return view;
}

void ScriptedPluginView::fini()
{
    QZNetscapePluginView::fini();
    if (auto* window = std::exchange(window_, nullptr))
        browserTable().releaseobject(window);
}

NPObject* ScriptedPluginView::pluginScriptableObject()
{
    if (!isStarted() || !pluginPackage()->NPP_GetValue())
        return nullptr;
    NPObject* object = nullptr;
    if (pluginPackage()->NPP_GetValue()(plugin(), NPPVpluginScriptableNPObject, &object) != NPERR_NO_ERROR)
        return nullptr;
    return object;
}

bool ScriptedPluginView::invoke(NPObject* object, const std::string& name, const std::vector<NPVariant>& arguments,
                                NPVariant* result)
{
    const NPNetscapeFuncs& browser = pluginPackage()->browserFunctions();
    return browser.invoke(plugin(), object, browser.getstringidentifier(name.c_str()), arguments.data(),
                          static_cast<uint32_t>(arguments.size()), result);
}

NPObject* ScriptedPluginView::windowScriptObject()
{
    return window_;
}

bool ScriptedPluginView::invokeMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(NPIdentifier name,
    NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result)
{
    if (!result)
        return false;
    result->type = NPVariantType_Void;
    if (object != window_)
        return hasClassFunction(object) && object->_class->invoke
            && object->_class->invoke(object, name, args, argCount, result);
    const std::string function = identifierText(name);
    std::vector<NPVariant> arguments(args, args + argCount);
    std::string line = function + "(";
    for (uint32_t i = 0; i < argCount; ++i)
        line += (i ? ", " : "") + describeVariant(args[i]);
    windowCalls.push_back(line + ")");
    auto found = functions.find(function);
    if (found == functions.end())
        return false;
    // The table may change inside the call.
    const Function run = found->second;
    return run(arguments, result);
}

bool ScriptedPluginView::evaluateScriptOfObjectWithReturnValue(NPString* script, NPObject* object, NPVariant* result)
{
    if (!result)
        return false;
    result->type = NPVariantType_Void;
    const std::string text(script->UTF8Characters ? script->UTF8Characters : "", script->UTF8Length);
    windowCalls.push_back("evaluate \"" + textescapes::quotable(text.data(), text.size()) + '"');
    if (object != window_ || !evaluate)
        return false;
    const Script run = evaluate;
    return run(text, result);
}

bool ScriptedPluginView::getPropertyOfObjectWithReturnValue(NPIdentifier name, NPObject* object, NPVariant* result)
{
    if (!result)
        return false;
    result->type = NPVariantType_Void;
    return object != window_ && hasClassFunction(object) && object->_class->getProperty
        && object->_class->getProperty(object, name, result);
}

bool ScriptedPluginView::setPropertyOfObjectToValue(NPIdentifier name, NPObject* object, const NPVariant* value)
{
    return object != window_ && hasClassFunction(object) && object->_class->setProperty
        && object->_class->setProperty(object, name, value);
}

bool ScriptedPluginView::removePropertyOfObject(NPIdentifier name, NPObject* object)
{
    return object != window_ && hasClassFunction(object) && object->_class->removeProperty
        && object->_class->removeProperty(object, name);
}

bool ScriptedPluginView::isObjectHasProperty(NPObject* object, NPIdentifier name)
{
    return object != window_ && hasClassFunction(object) && object->_class->hasProperty
        && object->_class->hasProperty(object, name);
}

bool ScriptedPluginView::isObjectHasMethod(NPObject* object, NPIdentifier name)
{
    if (object == window_)
        return functions.count(identifierText(name)) > 0;
    return hasClassFunction(object) && object->_class->hasMethod && object->_class->hasMethod(object, name);
}

namespace variants {

NPVariant of(int32_t value)
{
    NPVariant v{};
    v.type = NPVariantType_Int32;
    v.value.intValue = value;
    return v;
}

NPVariant of(double value)
{
    NPVariant v{};
    v.type = NPVariantType_Double;
    v.value.doubleValue = value;
    return v;
}

NPVariant of(bool value)
{
    NPVariant v{};
    v.type = NPVariantType_Bool;
    v.value.boolValue = value;
    return v;
}

NPVariant of(const std::string& text)
{
    NPVariant v{};
    v.type = NPVariantType_String;
    v.value.stringValue = {text.data(), static_cast<uint32_t>(text.size())};
    return v;
}

NPVariant null()
{
    NPVariant v{};
    v.type = NPVariantType_Null;
    return v;
}

} // namespace variants
