// The kit's plug-in side: the entry points, the instances with their attributes and streams, the
// movie-side calls and the control interface. The player behind it is kit::player().
#include "KitInternal.h"

#include <algorithm>
#include <cstring>

namespace kit {

// Connects a host to the player through the NPAPI entry points and to a test through TP_Log and
// TP_Control. NP_Initialize must come first, because it fills the browser table that objects and
// movie calls use. kitNew registers an instance under its NPP, later entry points look it up
// there, and kitDestroy removes it. Movie calls from attributes or TP_Control wait in one queue
// until kitHandleEvent makes them. Log, queue and control overrides are shared by all instances
// and have no lock, so calls must come on one thread.
NPNetscapeFuncs browser;

namespace {

std::string logText;
// Owns the instances. A caller that holds its own shared_ptr keeps one alive past kitDestroy.
std::map<NPP, std::shared_ptr<Instance>> instances;
// Outlives the instances: overrides stay until "answer-clear", or until the same key is set again.
std::map<std::string, Answer> controlOverrides;
std::vector<MovieCall> pendingCalls;
// One flag for all instances, so while one instance's every-call calls run, no other instance
// starts its own.
bool inEveryCall = false;
// A stream's bytes are kept up to this size; a movie needs far less.
constexpr size_t kMaxStreamBytes = 64u << 20;

std::string quoted(const char* text)
{
    // A null pointer gives the bare word null, which tells it apart from an empty string's "".
    return text ? '"' + escaped(text) + '"' : std::string("null");
}

// The pointer lasts only while the map holds the instance; code that may trigger NPP_Destroy and
// use the instance afterwards must hold instanceFor's result instead.
Instance* instanceOf(NPP npp)
{
    return instanceFor(npp).get();
}

// kit-paths=1: objects for dotted paths, with a number in the middle: "kit.echo", "kit.items.0.echo",
// "kit.items.count". echo answers its arguments' log form as a string.
void addPathObjects(Instance& instance)
{
    const Method echo = [](Instance&, const Arguments& arguments) { return Value::of(describeArguments(arguments)); };
    auto item = std::make_shared<ScriptNode>();
    item->methods["echo"] = echo;
    auto items = std::make_shared<ScriptNode>();
    items->children["0"] = item;
    items->values["count"] = Value::of(int32_t(1));
    auto paths = std::make_shared<ScriptNode>();
    paths->methods["echo"] = echo;
    paths->children["items"] = items;
    instance.root->children["kit"] = paths;
}

void readAttributes(Instance& instance)
{
    if (instance.attribute("kit-paths") == "1")
        addPathObjects(instance);
    for (const auto& [name, value] : instance.attributes) {
        if (name.rfind("answer-", 0) == 0) {
            if (auto answer = parseAnswer(value))
                instance.overrides[name.substr(7)] = *answer;
            else
                logLine("bad answer " + name + "=\"" + escaped(value) + '"');
        }
    }
    if (auto calls = instance.attribute("movie-calls"))
        for (const MovieCall& call : parseMovieCalls(*calls))
            queueMovieCall(call);
    if (auto calls = instance.attribute("every-call"))
        instance.everyCall = parseMovieCalls(*calls);
}

NPError kitNew(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char* argn[], char* argv[], NPSavedData*)
{
    std::string line = "NPP_New type=" + quoted(type) + " mode=" + std::to_string(mode) + " argc=" + std::to_string(argc);
    auto instance = std::make_shared<Instance>();
    instance->npp = npp;
    instance->type = type ? type : "";
    // If either array is null, no attributes are read, though the log still shows the argc
    // received. Null names and values are stored as empty strings.
    for (int16_t i = 0; argn && argv && i < argc; ++i) {
        line += std::string(" ") + (argn[i] ? argn[i] : "null") + "=" + quoted(argv[i]);
        instance->attributes.emplace_back(argn[i] ? argn[i] : "", argv[i] ? argv[i] : "");
    }
    logLine(line);
    if (!npp)
        return NPERR_INVALID_INSTANCE_ERROR;
    instances[npp] = instance;
    npp->pdata = instance.get();
    // Comes before didCreate, so the player starts with the overrides, path objects and queued
    // calls in place.
    readAttributes(*instance);
    if (player().didCreate)
        player().didCreate(*instance);
    return NPERR_NO_ERROR;
}

NPError kitDestroy(NPP npp, NPSavedData**)
{
    logLine("NPP_Destroy");
    // kitNew stores no null npp, so a match here also means npp can be written to below.
    auto found = instances.find(npp);
    if (found == instances.end())
        return NPERR_INVALID_INSTANCE_ERROR;
    // Objects the host still holds fail from now on; the instance ends when the last call on it does.
    const std::shared_ptr<Instance> instance = found->second;
    // The instance is still registered, so the player can use the kit as usual during its cleanup.
    if (player().willDestroy)
        player().willDestroy(*instance);
    // Erased by key and not through found, since the player's code may have changed the map in
    // between.
    instances.erase(npp);
    npp->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError kitSetWindow(NPP npp, NPWindow* window)
{
    logLine(window ? "NPP_SetWindow width=" + std::to_string(window->width) + " height=" + std::to_string(window->height)
                   : std::string("NPP_SetWindow window=null"));
    if (Instance* instance = instanceOf(npp))
        instance->window = window;
    return NPERR_NO_ERROR;
}

NPError kitNewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool, uint16_t* stype)
{
    logLine("NPP_NewStream type=" + quoted(type) + " url=" + quoted(stream ? stream->url : nullptr));
    Instance* instance = instanceOf(npp);
    if (!instance || !stream)
        return NPERR_INVALID_INSTANCE_ERROR;
    if (stype)
        *stype = NP_NORMAL;
    // Creates the entry, or empties an old one if the host uses the same NPStream address again.
    instance->streams[stream].clear();
    return NPERR_NO_ERROR;
}

int32_t kitWriteReady(NPP, NPStream*)
{
    // A large number, so the host can pass on chunks of whatever size it likes.
    return 0x0FFFFFFF;
}

int32_t kitWrite(NPP npp, NPStream* stream, int32_t, int32_t len, void* buffer)
{
    Instance* instance = instanceOf(npp);
    // A negative len must be turned away before the casts below, which would make it a huge size.
    if (!instance || len < 0 || !buffer)
        return len;
    auto open = instance->streams.find(stream);
    if (open != instance->streams.end() && open->second.size() + static_cast<size_t>(len) <= kMaxStreamBytes)
        open->second.append(static_cast<const char*>(buffer), static_cast<size_t>(len));
    // Reports the bytes as taken even if they were not kept; a smaller number would make the host
    // send the rest again, and a negative one would end the stream.
    return len;
}

NPError kitDestroyStream(NPP npp, NPStream* stream, NPReason reason)
{
    logLine("NPP_DestroyStream url=" + quoted(stream ? stream->url : nullptr) + " reason=" + std::to_string(reason));
    Instance* instance = instanceOf(npp);
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    auto open = instance->streams.find(stream);
    if (open == instance->streams.end())
        return NPERR_NO_ERROR;
    // The bytes are moved out and the entry erased before the player runs, so code that calls back
    // into the plug-in finds the stream closed and cannot disturb the iterator.
    const std::string bytes = std::move(open->second);
    const std::string url = stream && stream->url ? stream->url : "";
    instance->streams.erase(open);
    // Streams that broke off or were cancelled are dropped without telling the player.
    if (reason == NPRES_DONE && player().streamDone)
        player().streamDone(*instance, url, bytes);
    return NPERR_NO_ERROR;
}

void kitStreamAsFile(NPP, NPStream*, const char*)
{
}

int16_t kitHandleEvent(NPP npp, void* event)
{
    const auto* record = static_cast<const EventRecord*>(event);
    // Idle events arrive all the time and would bury the other lines.
    if (!record || record->what != nullEvent)
        logLine(record ? "NPP_HandleEvent what=" + std::to_string(record->what) : std::string("NPP_HandleEvent event=null"));
    // Held for the whole event, because the movie calls below may lead the host to destroy the
    // instance. An unknown npp returns before the queue is taken, so the calls stay for a later
    // event.
    const std::shared_ptr<Instance> instance = instanceFor(npp);
    if (!instance)
        return 0;
    // Calls queued while these run wait for the next event.
    const std::vector<MovieCall> calls = std::exchange(pendingCalls, {});
    for (const MovieCall& call : calls)
        makeMovieCall(*instance, call);
    makeEveryCallCalls(*instance);
    // The calls above may have ended this instance, or put a new one under the same npp; the
    // player gets the event only if it is still the same one.
    if (player().handleEvent && instanceFor(npp) == instance)
        player().handleEvent(*instance, record);
    return 0;
}

void kitPrint(NPP, NPPrint*)
{
    logLine("NPP_Print");
}

void kitURLNotify(NPP, const char* url, NPReason reason, void*)
{
    logLine("NPP_URLNotify url=" + quoted(url) + " reason=" + std::to_string(reason));
}

NPError kitGetValue(NPP npp, NPPVariable variable, void* value)
{
    Instance* instance = instanceOf(npp);
    NPError error = NPERR_GENERIC_ERROR;
    // The presence of no-scriptable decides, whatever its value. The object's one reference passes
    // to the host.
    if (variable == NPPVpluginScriptableNPObject && instance && value && !instance->attribute("no-scriptable")) {
        *static_cast<NPObject**>(value) = createObject(npp, instance->root, "");
        error = NPERR_NO_ERROR;
    }
    logLine("NPP_GetValue variable=" + std::to_string(variable) + " -> " + std::to_string(error));
    return error;
}

NPError kitSetValue(NPP, NPNVariable variable, void*)
{
    logLine("NPP_SetValue variable=" + std::to_string(variable));
    return NPERR_GENERIC_ERROR;
}

// Returns nullopt for a command the kit does not know, which lets the player try it; -1 means the
// kit knew it but could not use its words, as in "count other".
std::optional<int> kitControl(const std::vector<std::string>& w)
{
    if (w.size() == 1 && w[0] == "clear") {
        logText.clear();
        return 0;
    }
    if (w.size() == 3 && w[0] == "answer") {
        auto answer = parseAnswer(w[2]);
        if (!answer)
            return -1;
        controlOverrides[w[1]] = *answer;
        return 0;
    }
    if (w.size() == 1 && w[0] == "answer-clear") {
        controlOverrides.clear();
        return 0;
    }
    if (w.size() == 2 && w[0] == "count") {
        const Counts& c = counts();
        if (w[1] == "allocated")
            return static_cast<int>(c.allocated);
        if (w[1] == "deallocated")
            return static_cast<int>(c.deallocated);
        // Objects still held somewhere: 5 made and 3 freed give 2. "clear" does not reset the
        // counts, so compare two readings.
        if (w[1] == "live")
            return static_cast<int>(c.allocated - c.deallocated);
        return -1;
    }
    if (w.size() == 1 && w[0] == "instances")
        return static_cast<int>(instances.size());
    return std::nullopt;
}

} // namespace

void logLine(const std::string& line)
{
    logText += line;
    logText += '\n';
}

Counts& counts()
{
    // Created on first use and handed out by reference, so the object callbacks raise the same
    // counters that "count" reads.
    static Counts all;
    return all;
}

std::shared_ptr<Instance> instanceFor(NPP npp)
{
    // find() runs only for a non-null npp. Callers that keep the returned pointer keep the
    // instance alive.
    auto found = npp ? instances.find(npp) : instances.end();
    return found == instances.end() ? nullptr : found->second;
}

std::vector<Instance*> liveInstances()
{
    // The pointers last until their instances are destroyed, and they come in the map's key order,
    // not in order of creation.
    std::vector<Instance*> all;
    for (const auto& [npp, instance] : instances)
        all.push_back(instance.get());
    return all;
}

std::optional<std::string> Instance::attribute(const std::string& name) const
{
    // The last of equal names, as a page's later attribute wins.
    std::optional<std::string> found;
    for (const auto& [key, value] : attributes)
        if (key == name)
            found = value;
    return found;
}

std::optional<Answer> findOverride(const Instance& instance, const std::string& name, const Arguments& arguments)
{
    std::vector<std::string> keys;
    // Only a string as first argument makes the narrower key: GetVariable("totTime") looks for
    // "GetVariable:totTime" first, then "GetVariable".
    if (!arguments.empty() && arguments[0].kind == Value::Kind::String)
        keys.push_back(name + ":" + arguments[0].text);
    keys.push_back(name);
    using Table = std::map<std::string, Answer>;
    // The table is the outer loop, so a control override for "GetVariable" wins even over an
    // attribute's "GetVariable:totTime". The cast gives both list entries one pointer type.
    for (const Table* table : {static_cast<const Table*>(&controlOverrides), &instance.overrides}) {
        for (const std::string& key : keys) {
            auto found = table->find(key);
            if (found != table->end())
                return found->second;
        }
    }
    return std::nullopt;
}

void queueMovieCall(const MovieCall& call)
{
    pendingCalls.push_back(call);
}

void makeEveryCallCalls(Instance& instance)
{
    if (inEveryCall || instance.everyCall.empty())
        return;
    inEveryCall = true;
    // Works on a copy, as a call can reach the plug-in again. The callers hold the instance, so it
    // lasts until the loop ends.
    const std::vector<MovieCall> calls = instance.everyCall;
    for (const MovieCall& call : calls)
        makeMovieCall(instance, call);
    inEveryCall = false;
}

// Returns nullopt both when there is no window object and when the call fails; a successful call
// without a result gives a void Value. The line is logged afterwards, so whatever the call sets
// off in the plug-in is logged above it.
std::optional<Value> makeMovieCall(Instance& instance, const MovieCall& call)
{
    const std::string what = call.evaluate ? "NPN_Evaluate \"" + escaped(call.name) + '"'
                                           : "NPN_Invoke " + call.name + "(" + describeArguments(call.arguments) + ")";
    NPP npp = instance.npp;
    NPObject* window = nullptr;
    const NPError error = browser.getvalue(npp, NPNVWindowNPObject, &window);
    if (error != NPERR_NO_ERROR || !window) {
        logLine("NPN_GetValue(NPNVWindowNPObject) -> " + std::to_string(error) + " object=null");
        logLine(what + " -> no window object");
        return std::nullopt;
    }
    NPVariant result{};
    // Gives fromVariant something defined to read when the host fails without setting a result.
    result.type = NPVariantType_Void;
    bool ok;
    if (call.evaluate) {
        // Passed with its length and not copied, so call.name must stay unchanged until evaluate
        // returns.
        NPString script{call.name.data(), static_cast<uint32_t>(call.name.size())};
        ok = browser.evaluate(npp, window, &script, &result);
    } else {
        std::vector<NPVariant> args;
        for (const Value& argument : call.arguments)
            args.push_back(toVariant(argument));
        ok = browser.invoke(npp, window, browser.getstringidentifier(call.name.c_str()), args.data(),
                            static_cast<uint32_t>(args.size()), &result);
        // The variants are copies made for this call; their strings and object references would
        // leak if not given back.
        for (NPVariant& argument : args)
            browser.releasevariantvalue(&argument);
    }
    // Copied into kit memory before the release below frees the browser's string or object.
    const Value answer = fromVariant(result);
    if (ok)
        browser.releasevariantvalue(&result);
    // getvalue returned the window object with a reference for the caller, so each path that got
    // one has to give it back.
    browser.releaseobject(window);
    logLine(what + " -> " + (ok ? "true " + describe(answer) : std::string("false")));
    return ok ? std::optional<Value>(answer) : std::nullopt;
}

} // namespace kit

using namespace kit;

// The pointer goes stale with the next logged line or "clear", so callers should copy the text
// first.
TP_EXPORT const char* TP_Log()
{
    return logText.c_str();
}

TP_EXPORT int TP_Control(const char* command)
{
    if (!command)
        return -1;
    const std::string text = command;
    // Taken before the split into words, so the call keeps its text as written; 6 is the length of
    // "movie " with its blank.
    if (text.rfind("movie ", 0) == 0) {
        auto call = parseMovieCall(text.substr(6));
        if (!call)
            return -1;
        queueMovieCall(*call);
        return 0;
    }
    const std::vector<std::string> w = words(text);
    // The kit goes first, so a player command with the name and word count of a kit command is
    // never reached.
    if (auto answer = kitControl(w))
        return *answer;
    if (player().control)
        if (auto answer = player().control(w))
            return *answer;
    return -1;
}

TP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* funcs)
{
    // A shorter table would be read past its end by the copy below. As it is a copy, the host need
    // not keep its own.
    if (!funcs || funcs->size < sizeof(NPNetscapeFuncs))
        return NPERR_INVALID_FUNCTABLE_ERROR;
    browser = *funcs;
    logLine("NP_Initialize");
    return NPERR_NO_ERROR;
}

// Does not use the browser table, so it can be called before or after NP_Initialize.
TP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* funcs)
{
    if (!funcs || funcs->size < sizeof(NPPluginFuncs))
        return NPERR_INVALID_FUNCTABLE_ERROR;
    funcs->version = NP_VERSION_MINOR;
    funcs->newp = kitNew;
    funcs->destroy = kitDestroy;
    funcs->setwindow = kitSetWindow;
    funcs->newstream = kitNewStream;
    funcs->destroystream = kitDestroyStream;
    funcs->asfile = kitStreamAsFile;
    funcs->writeready = kitWriteReady;
    funcs->write = kitWrite;
    funcs->print = kitPrint;
    funcs->event = kitHandleEvent;
    funcs->urlnotify = kitURLNotify;
    funcs->getvalue = kitGetValue;
    funcs->setvalue = kitSetValue;
    return NPERR_NO_ERROR;
}

// Only logs; log text, counts and overrides stay as they are, so a test can still read them
// afterwards.
TP_EXPORT NPError NP_Shutdown()
{
    logLine("NP_Shutdown");
    return NPERR_NO_ERROR;
}
