// The answers to the plug-in's scripting calls, run in the view's engine, and "javascript:" URLs.
//
// Every answer that reaches the engine first checks that the view has a global, so no answer
// builds an engine and bridge objects that outlived theirs are refused. A script may reach the
// host (through the catch-all), and the host may stop or drop the view there: each answer holds
// the view, and after the engine ran it checks that the global it began with still lives before
// it makes a bridge object for the plug-in.
#include <Vantorel/QZScriptingPluginView.h>

#include "script/ConversionText.h"
#include "script/MissingFunctionCatchAll.h"
#include "script/ScriptFunctionCall.h"
#include "script/ScriptGlobal.h"
#include "script/ScriptRewrite.h"
#include "script/ScriptValueConverter.h"

#include "host/BrowserFunctions.h"
#include "host/IdentifierSet.h"
#include "host/PluginCallGate.h"

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <cstring>
#include <optional>
#include <string_view>

namespace {

// The file name and line the engine is given with every script the plug-in evaluates.
constexpr const char* scriptFileName = "flash plugin";
constexpr unsigned scriptLine = 0;

// The engine refuses calls with more arguments than this; a plug-in's count beyond it is refused
// before anything is reserved for it.
constexpr uint32_t maximumArgumentCount = 500 * 1000;

void fillVoid(NPVariant* result)
{
    if (result)
        ConversionText::fillVoidVariant(result);
}

// The UTF-8 name of a string identifier; an integer identifier is no name.
std::optional<std::string_view> nameOf(NPIdentifier identifier)
{
    if (!identifier || !NPN_IdentifierIsString(identifier))
        return std::nullopt;
    return std::string_view(IdentifierSet::entry(identifier)->name);
}

// A property id of UTF-8 text (the engine's C-string names are Latin-1).
// A script value for the plug-in. The catch-all's stub for a missing name reads as undefined.
void fillResultForPlugin(JSContext* cx, JS::HandleValue value, NPVariant* result)
{
    if (value.isObject() && MissingFunctionCatchAll::isStub(&value.toObject())) {
        fillVoid(result);
        return;
    }
    ScriptValueConverter::convertJSValToNPObject(value, result, cx);
}

bool evaluateSource(JSContext* cx, JS::HandleObject scope, std::string_view source, JS::MutableHandleValue value)
{
    JS::CompileOptions options(cx);
    options.setFileAndLine(scriptFileName, scriptLine);
    JS::SourceText<mozilla::Utf8Unit> text;
    if (!text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed))
        return false;
    if (!scope)
        return JS::Evaluate(cx, options, text, value);
    // Another object as the scope: `this` is that object and declarations land on it.
    options.setNonSyntacticScope(true);
    JS::RootedScript script(cx, JS::Compile(cx, options, text));
    JS::RootedObjectVector chain(cx);
    return script && chain.append(scope) && JS_ExecuteScript(cx, chain, script, value);
}

} // namespace

// ---- "javascript:" URLs

NPError QZScriptingPluginView::loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(const char* url,
    const char* target, void* notifyData, bool sendNotification, bool isPost, uint32_t len, const char* buf,
    NPBool file)
{
    const std::string_view prefix = ScriptRewrite::scriptPrefix;
    if (url && std::strncmp(url, prefix.data(), prefix.size()) == 0 && url[prefix.size()] != '\0') {
        NPString script{url, static_cast<uint32_t>(std::strlen(url))};
        evaluateScriptOfObjectWithReturnValue(&script, nullptr, nullptr);
        return NPERR_NO_ERROR;
    }
    return QZNetscapePluginView::loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(url, target, notifyData,
        sendNotification, isPost, len, buf, file);
}

// ---- Evaluation

bool QZScriptingPluginView::evaluateScriptOfObjectWithReturnValue(NPString* script, NPObject* object,
    NPVariant* result)
{
    if (!hasGlobalObject() || !script || (!script->UTF8Characters && script->UTF8Length > 0)) {
        fillVoid(result);
        return false;
    }
    const auto self = retained<QZScriptingPluginView>();
    const std::string_view bytes(script->UTF8Characters ? script->UTF8Characters : "", script->UTF8Length);
    const std::optional<std::string> rewritten = ScriptRewrite::rewrite(bytes);
    const std::string_view source = rewritten ? std::string_view(*rewritten) : bytes;
    JSContext* cx = context();
    const uint64_t generation = scriptGlobal()->generation();
    const ScriptGlobal::Entry entry(*scriptGlobal());
    JS::RootedObject scope(cx);
    // A bridge object of another view's engine is refused: its objects never cross.
    if (scriptGlobal()->unwrap(object, &scope) == ScriptGlobal::Unwrapped::Foreign) {
        fillVoid(result);
        return false;
    }
    if (scope.get() == scriptGlobal()->object())
        scope = nullptr;
    JS::RootedValue value(cx);
    const bool evaluated = evaluateSource(cx, scope, source, &value);
    JS_MaybeGC(cx);
    // The host may have stopped the view from inside the script: its engine is gone then.
    const bool engineLives = hasGlobalObject() && scriptGlobal()->generation() == generation;
    if (!evaluated || !engineLives) {
        fillVoid(result);
        return false;
    }
    if (result)
        fillResultForPlugin(cx, value, result);
    return true;
}

// ---- Calls

bool QZScriptingPluginView::invokeMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(NPIdentifier name,
    NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result)
{
    if (!hasGlobalObject())
        return false;
    const std::optional<std::string_view> method = nameOf(name);
    if (!method || (!args && argCount > 0) || argCount > maximumArgumentCount) {
        fillVoid(result);
        return false;
    }
    const auto self = retained<QZScriptingPluginView>();
    JSContext* cx = context();
    JS::RootedObject target(cx);
    const ScriptGlobal::Unwrapped kind = scriptGlobal()->unwrap(object, &target);
    if (kind == ScriptGlobal::Unwrapped::Object) {
        const uint64_t generation = scriptGlobal()->generation();
        bool called = false;
        {
            const ScriptGlobal::Entry entry(*scriptGlobal());
            // Rooted for as long as the call may need them.
            JS::RootedValueVector arguments(cx);
            if (arguments.resize(argCount)) {
                for (uint32_t i = 0; i < argCount; ++i)
                    ScriptValueConverter::convertNPObjectToJSVal(&args[i], arguments[i], cx);
                JS::RootedValue value(cx);
                called = ScriptFunctionCall::callByName(cx, target, *method, arguments, &value);
                JS_MaybeGC(cx);
                if (called && result) {
                    if (hasGlobalObject() && scriptGlobal()->generation() == generation)
                        fillResultForPlugin(cx, value, result);
                    else
                        fillVoid(result);
                }
            }
        }
        if (!called)
            _sendMethodWithArgumentsArgumentsCountWithReturnValue(HostValue::string(*method), args, argCount, result);
        return true;
    }
    // The plug-in's own objects (and bridge objects that wrap nothing, whose class has no invoke).
    NPInvokeFunctionPtr invoke = kind == ScriptGlobal::Unwrapped::NotBridge && object->_class ? object->_class->invoke
                                                                                              : nullptr;
    bool answer = false;
    PluginCallGate gate(*this);
    if (!invoke || !gate.enter(plugin(), [&] { answer = invoke(object, name, args, argCount, result); })) {
        fillVoid(result);
        return false;
    }
    return answer;
}

void QZScriptingPluginView::_sendMethodWithArgumentsArgumentsCountWithReturnValue(const HostValue& name,
    const NPVariant* args, uint32_t argCount, NPVariant* result)
{
    HostValue arguments;
    if (argCount > 0) {
        arguments = HostValue::arrayWithCapacity(argCount);
        for (uint32_t i = 0; i < argCount; ++i) {
            HostValue argument = convertNPObjectToNSObject(&args[i]);
            arguments.addObject(argument.isNil() ? HostValue::null() : std::move(argument));
        }
    }
    const HostValue answer = pluginDidCallFunctionWithArguments(name, arguments);
    if (result)
        convertNSObjectToNPObject(answer, result);
}

bool QZScriptingPluginView::invokeDefaultMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(NPObject*,
    const NPVariant*, uint32_t, NPVariant*)
{
    return false;
}

HostValue QZScriptingPluginView::predefinedMethods()
{
    return {};
}

// ---- Properties

bool QZScriptingPluginView::getPropertyOfObjectWithReturnValue(NPIdentifier name, NPObject* object,
    NPVariant* result)
{
    if (!result)
        return false;
    const std::optional<std::string_view> property = nameOf(name);
    if (!hasGlobalObject() || !property) {
        fillVoid(result);
        return false;
    }
    const auto self = retained<QZScriptingPluginView>();
    JSContext* cx = context();
    const uint64_t generation = scriptGlobal()->generation();
    const ScriptGlobal::Entry entry(*scriptGlobal());
    JS::RootedObject target(cx);
    JS::RootedId id(cx);
    JS::RootedValue value(cx);
    // A getter may run script, and the script may reach the host, which may stop the view.
    const bool read = scriptGlobal()->unwrap(object, &target) == ScriptGlobal::Unwrapped::Object
        && ScriptFunctionCall::propertyId(cx, *property, &id) && JS_GetPropertyById(cx, target, id, &value)
        && hasGlobalObject() && scriptGlobal()->generation() == generation;
    if (!read) {
        fillVoid(result);
        return false;
    }
    fillResultForPlugin(cx, value, result);
    return true;
}

bool QZScriptingPluginView::isObjectHasProperty(NPObject* object, NPIdentifier name)
{
    const std::optional<std::string_view> property = nameOf(name);
    if (!hasGlobalObject() || !property)
        return false;
    const auto self = retained<QZScriptingPluginView>();
    JSContext* cx = context();
    const ScriptGlobal::Entry entry(*scriptGlobal());
    JS::RootedObject target(cx);
    JS::RootedId id(cx);
    bool found = false;
    return scriptGlobal()->unwrap(object, &target) == ScriptGlobal::Unwrapped::Object && ScriptFunctionCall::propertyId(cx, *property, &id)
        && JS_HasPropertyById(cx, target, id, &found) && found;
}
