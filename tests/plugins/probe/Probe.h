// What the probe's source files share: the browser table, the log, an instance's attributes and
// its browser calls by name. Probe.cpp defines the first group, ProbeScripting.cpp the second.
#pragma once

#include <Vantorel/NPAPI.h>

#include <map>
#include <optional>
#include <string>

namespace probe {

const NPNetscapeFuncs& browserTable();
void log(const std::string& line);
// The instance's attributes; null for an instance the probe does not know (or a NULL NPP).
const std::map<std::string, std::string>* attributesOf(NPP npp);
// Runs the space-separated browser calls named in a value, as the "<hook>-calls" attributes do.
void runBrowserCallsOf(NPP npp, const std::string& names);
// Bytes with control characters and non-ASCII bytes as escapes, for one log line.
std::string escapedText(const char* bytes, size_t length);

} // namespace probe

namespace probe::scripting {

// "script:<name>" runs the scripting call that the instance's "<name>-..." attributes describe;
// answers false for any other word.
bool runCall(NPP npp, const std::string& word);
void instanceCreated(NPP npp);
void instanceDestroyed(NPP npp);
// The answer to NPP_GetValue when the scripting side handles the variable (the scriptable
// object); nullopt otherwise.
std::optional<NPError> getValue(NPP npp, NPPVariable variable, void* value);
// A TP_Control command of the scripting side; -1 when the command is not one.
int control(const std::string& command);

} // namespace probe::scripting
