// The catch-all for functions a window lacks. The engine no longer calls a global's
// __noSuchMethod__, so the global's prototype becomes a forwarding proxy: a name that the chain
// behind it has (and any symbol, "then" and "toJSON") reads as usual; any other name reads as a
// stub that looks undefined (typeof, ==, truthiness, its text) but can be called, and a call
// reaches ScriptGlobal::missingFunctionCalled with the name and the arguments. The global's
// prototype is then made immutable, so a script cannot take the catch-all out.
//
// Compiled without RTTI: the proxy handler subclasses an engine class.
#pragma once

#include <jsapi.h>

class MissingFunctionCatchAll {
public:
    static bool install(JSContext* cx, JS::HandleObject global);
    // YES for the stub a missing name reads as.
    static bool isStub(JSObject* object);
};
