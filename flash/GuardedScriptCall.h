// Calls a script function of a view's global by name, reading the name first: only a real function
// is called. A name the window lacks reads as the catch-all's stub, and calling that would send the
// call back to the view's missing-function hook, which may be the very caller (a Flash view's
// request path with no "__flash__request" defined would recurse without end).
#pragma once

#include <Vantorel/Cocoa/HostValue.h>

#include <optional>
#include <vector>

class ScriptGlobal;

namespace GuardedScriptCall {

// The function's result as a host value; nothing when the global is gone, the name is no
// function (or reads as the stub), memory runs out, or the call threw. An argument that cannot be
// converted in full goes as far as it was (null for text that is not UTF-8).
std::optional<HostValue> call(ScriptGlobal& global, const char* name, const std::vector<HostValue>& arguments);

} // namespace GuardedScriptCall
