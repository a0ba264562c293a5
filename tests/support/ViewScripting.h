// Scripts run in a scripting view's window from a test. Only for suites that link the engine
// (pkg-config mozjs-102).
#pragma once

#include <Vantorel/QZScriptingPluginView.h>

#include "script/ScriptGlobal.h"
#include "script/ScriptValueConverter.h"

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <string>

// Evaluates in the view's window, building its engine; nil when the script threw.
inline HostValue evaluateIn(QZScriptingPluginView& view, const std::string& source)
{
    JSContext* cx = view.context();
    view.globalObject();
    const ScriptGlobal::Entry entry(*view.scriptGlobal());
    JS::CompileOptions options(cx);
    JS::SourceText<mozilla::Utf8Unit> text;
    JS::RootedValue value(cx);
    if (!text.init(cx, source.data(), source.size(), JS::SourceOwnership::Borrowed)
        || !JS::Evaluate(cx, options, text, &value))
        return {};
    return ScriptValueConverter::convertJSValToNSObject(value, cx);
}
