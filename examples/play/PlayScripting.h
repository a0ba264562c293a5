// What vantorel-play asks of its scripting view after the run: a script evaluated in the view's
// window, and a call of the plug-in's scriptable method. Each answers the line it prints.
#pragma once

#include <Vantorel/Cocoa/HostValue.h>
#include <Vantorel/QZScriptingPluginView.h>

#include <string>
#include <vector>

namespace PlayScripting {

// "eval: <type> <value>", or "eval: exception <text>" when the script threw.
std::string evaluate(QZScriptingPluginView& view, const std::string& script);
// "call <name>: <type> <value>"; "nil" when the plug-in gave no usable answer.
std::string call(QZScriptingPluginView& view, const std::string& name, const std::vector<std::string>& arguments);

// A command-line word as an argument: true, false, null, an integer, a number, else a string.
HostValue argumentValue(const std::string& word);
std::string typedText(const HostValue& value);

} // namespace PlayScripting
