/*
 * Evaluates a script in the view's window or calls the plug-in's scriptable method, and turns the
 * outcome into text. evaluate works directly on the view's SpiderMonkey context, while call
 * converts command-line words to HostValues and leaves the invocation to the view. Both put the
 * type before simple values, so that the number 1 and the string "1" can be told apart.
 */
#include "PlayScripting.h"

#include <jsapi.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/SourceText.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

std::string stringOf(JSContext* cx, JS::HandleValue value)
{
    // Converting an object may run its own toString, which can throw. The result is then null, and
    // the exception is cleared below so that it does not stay pending on the context.
    JS::RootedString string(cx, JS::ToString(cx, value));
    JS::UniqueChars text = string ? JS_EncodeStringToUTF8(cx, string) : nullptr;
    JS_ClearPendingException(cx);
    return text ? text.get() : "(no text)";
}

std::string scriptValueText(JSContext* cx, JS::HandleValue value)
{
    if (value.isUndefined())
        return "undefined";
    if (value.isNull())
        return "null";
    if (value.isBoolean())
        return std::string("boolean ") + (value.toBoolean() ? "true" : "false");
    if (value.isNumber())
        return "number " + stringOf(cx, value);
    if (value.isString())
        return "string \"" + stringOf(cx, value) + "\"";
    if (value.isObject())
        return "object " + stringOf(cx, value);
    return "value " + stringOf(cx, value);
}

} // namespace

std::string PlayScripting::evaluate(QZScriptingPluginView& view, const std::string& script)
{
    // Asking a view without a global would build an engine for nothing.
    if (!view.hasGlobalObject())
        return "eval: the view has no window";
    JSContext* cx = view.context();
    // The window's realm must be entered before compiling, so that the script runs against that
    // global.
    JSAutoRealm realm(cx, view.globalObject());
    JS::CompileOptions options(cx);
    options.setFileAndLine("vantorel-play", 1);
    JS::SourceText<mozilla::Utf8Unit> text;
    JS::RootedValue value(cx);
    // Borrowed means the engine does not take ownership of the characters; `script` outlives the
    // evaluation. A failure of either step leads to the exception report below.
    if (text.init(cx, script.data(), script.size(), JS::SourceOwnership::Borrowed) && JS::Evaluate(cx, options, text, &value))
        return "eval: " + scriptValueText(cx, value);
    JS::RootedValue exception(cx);
    const bool thrown = JS_GetPendingException(cx, &exception);
    // Cleared before the exception is turned into text, since that conversion may itself run
    // script.
    JS_ClearPendingException(cx);
    return "eval: exception " + (thrown ? stringOf(cx, exception) : std::string("(uncatchable)"));
}

std::string PlayScripting::call(QZScriptingPluginView& view, const std::string& name,
    const std::vector<std::string>& arguments)
{
    HostValue list = HostValue::array();
    for (const std::string& word : arguments)
        list.addObject(argumentValue(word));
    return "call " + name + ": " + typedText(view.invokeFunctionWithArguments(name, list));
}

HostValue PlayScripting::argumentValue(const std::string& word)
{
    if (word == "true" || word == "false")
        return HostValue::numberWithBool(word == "true");
    if (word == "null")
        return HostValue::null();
    char* end = nullptr;
    // strtol reports overflow only through errno, so an old value must not linger. "7" becomes an
    // int; "7.5" and "3000000000", which exceeds INT_MAX, go on to strtod and become doubles. The
    // tests for an empty word keep it a string.
    errno = 0;
    const long integer = std::strtol(word.c_str(), &end, 10);
    if (!word.empty() && *end == '\0' && errno == 0 && integer >= INT_MIN && integer <= INT_MAX)
        return HostValue::numberWithInt(static_cast<int32_t>(integer));
    const double number = std::strtod(word.c_str(), &end);
    if (!word.empty() && *end == '\0')
        return HostValue::numberWithDouble(number);
    return HostValue::string(word);
}

std::string PlayScripting::typedText(const HostValue& value)
{
    if (value.isNil())
        return "nil";
    if (value.isNull())
        return "null";
    if (value.isString())
        return "string \"" + value.UTF8String() + "\"";
    if (!value.isNumber())
        return value.description();
    const std::string kind = value.objCType();
    // "c" is the type encoding of a signed char, which also stands for BOOL, so any number stored
    // as a char prints as a bool.
    if (kind == "c")
        return std::string("bool ") + (value.boolValue() ? "true" : "false");
    if (kind == "f" || kind == "d")
        return "double " + value.description();
    return "int " + value.description();
}
