/*
 * Looks a function up by its UTF-8 name and calls the very value that lookup gave, so a getter
 * behind the name runs only once.
 */
#include "script/ScriptFunctionCall.h"

#include "script/MissingFunctionCatchAll.h"

#include <js/CallAndConstruct.h>

namespace ScriptFunctionCall {

bool propertyId(JSContext* cx, std::string_view name, JS::MutableHandleId id)
{
    JS::RootedString string(cx, JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(name.data(), name.size())));
    return string && JS_StringToId(cx, string, id);
}

// False can leave an exception pending, from the property read or from the call itself; a
// surrounding ScriptGlobal::Entry clears it when it ends.
bool callByName(JSContext* cx, JS::HandleObject object, std::string_view name, const JS::HandleValueArray& args,
    JS::MutableHandleValue value)
{
    JS::RootedId id(cx);
    JS::RootedValue function(cx);
    if (!propertyId(cx, name, &id) || !JS_GetPropertyById(cx, object, id, &function) || !function.isObject())
        return false;
    JSObject* callee = &function.toObject();
    if (MissingFunctionCatchAll::isStub(callee) || !JS::IsCallable(callee))
        return false;
    return JS_CallFunctionValue(cx, object, function, args, value);
}

} // namespace ScriptFunctionCall
