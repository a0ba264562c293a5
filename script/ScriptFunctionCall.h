// Calls of script functions by name that must fail for a missing one. With the catch-all in the
// global's prototype chain a missing name reads as a callable stub, and calling that would reach
// the view's missing-function hook (which may be the caller itself). So the name is read first,
// and only a real function is called.
#pragma once

#include <jsapi.h>

#include <string_view>

namespace ScriptFunctionCall {

// The property id of a name given as UTF-8 (the engine's C-string names are Latin-1).
bool propertyId(JSContext* cx, std::string_view name, JS::MutableHandleId id);

// Calls the function `name` of the object with the arguments, `this` being the object. NO without
// calling anything when the name reads as the catch-all's stub or as a value that is not callable;
// NO also when the call throws.
bool callByName(JSContext* cx, JS::HandleObject object, std::string_view name, const JS::HandleValueArray& args,
    JS::MutableHandleValue value);

} // namespace ScriptFunctionCall
