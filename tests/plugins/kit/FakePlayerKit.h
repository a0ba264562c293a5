// The fake-player kit: what the fake Flash, RealPlayer and Silverlight plug-ins share. Each fake is a
// real NPAPI bundle built from the kit's sources and one player source that supplies its MIME
// behaviour through kit::player(). The kit owns the plug-in table, the scriptable objects, the
// answer overrides, the movie-side calls and the log.
//
// ---- The log (TP_Log) ---------------------------------------------------------------------
// One line per call, in order:
//   NPP_New type="..." mode=1 argc=N name="value" ...   every attribute, in the order received
//   NPP_Destroy, NPP_SetWindow width=W height=H, NPP_NewStream url="...", NPP_DestroyStream ...
//   NPP_HandleEvent what=N                               null events (what=0) are not logged
//   NPP_GetValue variable=N -> error                     the scriptable object request (a new
//                                                       object over the instance's table each time)
//   NPO_HasMethod Name -> true|false
//   NPO_Invoke Name(kind:value, ...) -> kind:value | failed | missing   ("(override)" when an
//                                                       override answered in the method's place)
//   NPO_InvokeDefault, NPO_HasProperty, NPO_GetProperty, NPO_SetProperty, NPO_RemoveProperty alike
//   NPO_Deallocate path                                  an object of the kit freed
//   NPN_Invoke Name(args) -> true kind:value | false    movie-side calls on the window object
//   NPN_Evaluate "script" -> true kind:value | false
//   NPN_GetValue(NPNVWindowNPObject) -> error object=null   when the host gives no window object
// Players add their own lines (Flash_EnforceLocalSecurity, "movie ...", "FLV ...", ...).
//
// ---- Values ---------------------------------------------------------------------------------
// One word each, in answers, arguments and log lines:
//   void  null  true  false  int:-7  double:3.7  double:nan  double:inf  double:1e20
//   string:TEXT   TEXT with escapes \xHH (any byte: \x00 for NUL, \xFF for non-UTF-8, \x20 for a
//                 blank, \x3B for ';'), \\, \n, \r, \t; logged quoted, with \xHH for control
//                 bytes, bytes from 0x7F, and '"'; \\ for a backslash
//   object        a fresh object of the kit, without methods
// Overrides also take two words that are no values:
//   fail          the method is there, invoke answers false (result void)
//   missing       hasMethod answers false and invoke answers false
//
// ---- Attribute switches (per instance, read at NPP_New) -------------------------------------
//   answer-METHOD=VALUE           METHOD answers VALUE in its place (the method does not run)
//   answer-METHOD:FIRST=VALUE     the same, only when the first argument is the string FIRST
//                                 ("answer-GetVariable:totTime=string:12")
//   movie-calls=CALL;CALL...      queued at NPP_New, made at the next NPP_HandleEvent
//   every-call=CALL;CALL...       made from inside every NPO_Invoke and every NPP_HandleEvent
//                                 (not again from inside one of these calls)
//   kit-paths=1                   objects for dotted paths with a number in the middle: kit.echo,
//                                 kit.items.0.echo (echo answers its arguments' log form as a
//                                 string) and the stored property kit.items.count = int:1
//   no-scriptable=1               NPP_GetValue(NPPVpluginScriptableNPObject) answers an error
// A CALL is "invoke NAME ARG..." (NPN_Invoke on the window object, ARG as values) or
// "evaluate SCRIPT" (NPN_Evaluate on the window object, SCRIPT unescaped as a string value).
//
// ---- Control interface (dlsym in the plug-in's executable) ----------------------------------
//   const char* TP_Log()          the log text
//   int TP_Control(const char*)   one command; -1 for an unknown or malformed one
//     clear                       empties the log
//     answer METHOD[:FIRST] VALUE override for every instance, checked before the attributes'
//     answer-clear                drops the overrides made here
//     movie CALL                  queued, made at the next NPP_HandleEvent of any instance
//     count allocated|deallocated|live   kit objects made, freed, alive (the answer)
//     instances                   live instances (the answer)
//     anything else               the player's own commands (see each fake's source)
#pragma once

#include <Vantorel/NPAPI.h>
#include <Vantorel/System/Events.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#define TP_EXPORT extern "C" __attribute__((visibility("default")))

namespace kit {

extern NPNetscapeFuncs browser;

void logLine(const std::string& line);

// A script value owned by the kit (strings as bytes, objects retained).
struct Value {
    enum class Kind { Void, Null, Bool, Int, Double, String, Object };
    Kind kind = Kind::Void;
    bool boolean = false;
    int32_t integer = 0;
    double number = 0;
    std::string text;
    NPObject* object = nullptr;

    Value() = default;
    Value(const Value& other);
    Value& operator=(const Value& other);
    ~Value();

    static Value null();
    static Value of(bool flag);
    static Value of(int32_t value);
    static Value of(double value);
    static Value of(std::string text);
    // Takes over one reference.
    static Value adopting(NPObject* object);

    // A number from an int, a double, or a string a script would read as one; nullopt otherwise.
    std::optional<double> numeric() const;
    std::optional<std::string> string() const;
};

// "int:12", "string:\"a\\x00b\"", "object", ...; parse() takes the words of the header comment.
std::string describe(const Value& value);
std::optional<Value> parseValue(const std::string& word);
std::string describeArguments(const std::vector<Value>& values);
std::string unescaped(const std::string& text);
std::string escaped(const std::string& bytes);
std::vector<std::string> words(const std::string& text);

// A copy for the browser: strings in browser memory, objects retained.
NPVariant toVariant(const Value& value);
Value fromVariant(const NPVariant& variant);

struct Instance;
using Arguments = std::vector<Value>;
using Method = std::function<Value(Instance&, const Arguments&)>;

// One scriptable object's table: methods, read-only computed properties, stored properties and
// child objects (for dotted paths, "a.b.c" reached by getProperty a, getProperty b, invoke c).
struct ScriptNode {
    std::map<std::string, Method> methods;
    std::map<std::string, std::function<Value(Instance&)>> getters;
    std::map<std::string, Value> values;
    std::map<std::string, std::shared_ptr<ScriptNode>> children;
};

// What an override gives in a method's place.
struct Answer {
    enum class Kind { Value, Fail, Missing };
    Kind kind = Kind::Value;
    Value value;
};
std::optional<Answer> parseAnswer(const std::string& word);

struct MovieCall {
    bool evaluate = false;
    std::string name; // the function, or the script
    Arguments arguments;
};
std::optional<MovieCall> parseMovieCall(const std::string& text);
// Calls separated by ';'.
std::vector<MovieCall> parseMovieCalls(const std::string& text);

struct Instance {
    NPP npp = nullptr;
    std::string type;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::shared_ptr<ScriptNode> root = std::make_shared<ScriptNode>();
    std::map<std::string, Answer> overrides;
    std::vector<MovieCall> everyCall;
    // The browser's window record, as the last NPP_SetWindow gave it.
    const NPWindow* window = nullptr;
    // The bytes of each open stream, and its URL.
    std::map<NPStream*, std::string> streams;
    // The player's state; each fake keeps its own type here.
    std::shared_ptr<void> state;

    std::optional<std::string> attribute(const std::string& name) const;
    template <class T>
    T& stateAs()
    {
        return *static_cast<T*>(state.get());
    }
};

// Queued for the next NPP_HandleEvent of any instance.
void queueMovieCall(const MovieCall& call);
// Makes the call now on the window object of the instance; logs it and its result.
std::optional<Value> makeMovieCall(Instance& instance, const MovieCall& call);

// A kit object with the node's table, owned by the caller (one reference); counted like the others.
// Its calls reach the instance of npp while it lives, and fail after.
NPObject* createObject(NPP npp, std::shared_ptr<ScriptNode> node, const std::string& path);

// What each fake supplies. Empty members do nothing.
struct Player {
    std::function<void(Instance&)> didCreate;
    std::function<void(Instance&)> willDestroy;
    // After the queued movie calls of the event.
    std::function<void(Instance&, const EventRecord*)> handleEvent;
    // A stream ended normally with these bytes.
    std::function<void(Instance&, const std::string& url, const std::string& bytes)> streamDone;
    // Player commands of TP_Control; nullopt for one it does not know.
    std::function<std::optional<int>(const std::vector<std::string>& words)> control;
};
const Player& player();

// The live instances, for player commands that reach all of them.
std::vector<Instance*> liveInstances();

} // namespace kit
