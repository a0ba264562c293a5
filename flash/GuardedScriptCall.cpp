#include "flash/GuardedScriptCall.h"

#include "script/ScriptFunctionCall.h"
#include "script/ScriptGlobal.h"
#include "script/ScriptValueConverter.h"

#include <jsapi.h>

namespace GuardedScriptCall {

std::optional<HostValue> call(ScriptGlobal& global, const char* name, const std::vector<HostValue>& arguments)
{
    if (!global.isLive())
        return std::nullopt;
    JSContext* cx = global.context();
    const ScriptGlobal::Entry entry(global);
    // Rooted here: the function may tear the view's engine down, and the global must outlive the
    // call all the same.
    JS::RootedObject object(cx, global.object());
    // Rooted until the call returns: converting one argument may collect.
    JS::RootedVector<JS::Value> values(cx);
    if (!values.reserve(arguments.size()))
        return std::nullopt;
    JS::RootedValue value(cx);
    for (const HostValue& argument : arguments) {
        // A value that cannot be made in full still goes, as the part of it that could (or null).
        ScriptValueConverter::convertNSObjectToJSVal(argument, &value, cx);
        if (!values.append(value))
            return std::nullopt;
    }
    JS::RootedValue result(cx);
    if (!ScriptFunctionCall::callByName(cx, object, name, JS::HandleValueArray(values), &result))
        return std::nullopt;
    return ScriptValueConverter::convertJSValToNSObject(result, cx);
}

} // namespace GuardedScriptCall
