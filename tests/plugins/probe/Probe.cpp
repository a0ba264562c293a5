// The general test plug-in. It logs every call it receives, in order, with its arguments, and
// behaves per instance as its attributes say. Tests read the log and steer it through TP_Log and
// TP_Control, found with dlsym in the loaded executable.
//
// Instance behaviours are rows of one table: an attribute name, the entry point it acts in, and
// the handler that runs there with the attribute's value. A new behaviour is a new row.
#include "Probe.h"

#include <Vantorel/NPAPI.h>
#include <Vantorel/System/Appearance.h>
#include <Vantorel/System/AudioUnit.h>
#include <Vantorel/System/Events.h>
#include <Vantorel/System/Files.h>
#include <Vantorel/System/Sound.h>

#include "../../support/ProbePattern.h"
#include "../common/TextEscapes.h"
#include "ProbeDrawing.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#define TP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

NPNetscapeFuncs browser;
// The table as the browser gave it, for behaviours that read it as a newer plug-in would.
const NPNetscapeFuncs* givenTable = nullptr;
std::string logText;
// NPP_HandleEvent calls of all instances, logged or not.
int eventCount = 0;

void logLine(const std::string& line)
{
    logText += line;
    logText += '\n';
}

std::string quoted(const char* text)
{
    return text ? '"' + std::string(text) + '"' : std::string("null");
}

std::string pointer(const void* address)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return address ? text : "null";
}

struct Instance {
    std::map<std::string, std::string> attributes;
    // Scripted stream answers: each call takes the next word, the last one repeats.
    std::vector<std::string> writeReadyAnswers;
    std::vector<std::string> writeAnswers;
    size_t writeReadyCalls = 0;
    size_t writeCalls = 0;
    NPStream* lastStream = nullptr;
    bool quietStreams = false;
    // NPP_HandleEvent: scripted answers like the stream ones; the event codes that the
    // "event-calls" are made for (all when empty); no log lines when quiet.
    std::vector<std::string> eventAnswers;
    size_t eventCalls = 0;
    std::vector<std::string> eventCallsWhat;
    bool quietEvents = false;
    // Indices into the behaviour table, with the attribute's value.
    std::vector<std::pair<size_t, std::string>> behaviours;
    // The browser's window record, as the last NPP_SetWindow gave it; "paint" is "updates",
    // "events" or empty.
    const NPWindow* window = nullptr;
    std::string paint;
    // "gl-render=once": an OpenGL probe paints only at its first update.
    bool renderOnce = false;
    bool rendered = false;
};

using textescapes::words;

// Control characters shown as escapes, so that a header text stays on one log line.
std::string escaped(const char* text, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

std::string quotedEscaped(const char* text)
{
    return text ? '"' + escaped(text, std::strlen(text)) + '"' : std::string("null");
}

Instance* instanceOf(NPP npp)
{
    return npp ? static_cast<Instance*>(npp->pdata) : nullptr;
}

// ---- Browser calls a behaviour can make, by name.

using BrowserCall = void (*)(NPP npp);

void callUserAgent(NPP npp)
{
    logLine("NPN_UserAgent -> " + quoted(browser.uagent(npp)));
}

void callUserAgentWithoutInstance(NPP)
{
    logLine("NPN_UserAgent(NULL) -> " + quoted(browser.uagent(nullptr)));
}

// The window's objects: "getvalue-window" and "getvalue-element" ask and release at once;
// "keep-window" and "keep-element" keep the reference past the instance's end, until
// TP_Control("release kept").
std::vector<NPObject*> keptObjects;

// Asks for the window object or the element object; releases it at once, or keeps it.
template <NPNVariable variable, bool keep>
void callScriptObject(NPP npp)
{
    const char* name = variable == NPNVWindowNPObject ? "NPNVWindowNPObject" : "NPNVPluginElementNPObject";
    NPObject* object = reinterpret_cast<NPObject*>(0x1);
    NPError error = browser.getvalue(npp, variable, &object);
    logLine(std::string("NPN_GetValue(") + name + ")" + (keep ? " kept" : "") + " -> " + std::to_string(error)
        + " object=" + pointer(object));
    if (error != NPERR_NO_ERROR || !object)
        return;
    if (keep)
        keptObjects.push_back(object);
    else
        browser.releaseobject(object);
}

void callStatus(NPP npp)
{
    browser.status(npp, "probe status");
    logLine("NPN_Status");
}

void callGetURL(NPP npp)
{
    NPError error = browser.geturl(npp, "probe:get", "_self");
    logLine("NPN_GetURL -> " + std::to_string(error));
}

void callGetDrawingModel(NPP npp)
{
    int32_t model = 12345;
    NPError error = browser.getvalue(npp, NPNVpluginDrawingModel, &model);
    logLine("NPN_GetValue(NPNVpluginDrawingModel) -> " + std::to_string(error) + " model=" + std::to_string(model));
}

void callForceRedraw(NPP npp)
{
    browser.forceredraw(npp);
    logLine("NPN_ForceRedraw");
}

void callDestroyStream(NPP npp)
{
    Instance* instance = npp ? static_cast<Instance*>(npp->pdata) : nullptr;
    NPError error = browser.destroystream(npp, instance ? instance->lastStream : nullptr, NPRES_USER_BREAK);
    logLine("NPN_DestroyStream -> " + std::to_string(error));
}

const std::map<std::string, BrowserCall> browserCalls = {
    {"useragent", callUserAgent},
    {"useragent-null", callUserAgentWithoutInstance},
    {"getvalue-window", callScriptObject<NPNVWindowNPObject, false>},
    {"getvalue-element", callScriptObject<NPNVPluginElementNPObject, false>},
    {"keep-window", callScriptObject<NPNVWindowNPObject, true>},
    {"keep-element", callScriptObject<NPNVPluginElementNPObject, true>},
    {"getvalue-drawingmodel", callGetDrawingModel},
    {"status", callStatus},
    {"geturl", callGetURL},
    {"forceredraw", callForceRedraw},
    {"destroystream", callDestroyStream},
};

const std::map<std::string, BrowserCall>& hostileCalls();

// Attribute text with escapes for the bytes an attribute cannot hold as they are.
using textescapes::unescaped;

// A URL request described by the attributes "<name>-form" (get, getnotify, post, postnotify),
// "<name>-url" and "<name>-target" (absent: a null pointer), "<name>-buf" (the post buffer, its
// length the unescaped length), "<name>-file" (1: the buffer is a file path) and
// "<name>-notify" (notifyData as a hexadecimal number). "request:<name>" makes it and logs the
// answer as "NPN_<form>(<name>) -> <error>".
struct URLRequestCall {
    std::string form;
    std::optional<std::string> url;
    std::optional<std::string> target;
    std::string buffer;
    NPBool file = false;
    void* notifyData = nullptr;
};

std::optional<std::string> unescapedAttribute(const Instance& instance, const std::string& key)
{
    auto value = instance.attributes.find(key);
    if (value == instance.attributes.end())
        return std::nullopt;
    return unescaped(value->second);
}

URLRequestCall urlRequestCall(const Instance& instance, const std::string& name)
{
    URLRequestCall call;
    call.form = unescapedAttribute(instance, name + "-form").value_or("get");
    call.url = unescapedAttribute(instance, name + "-url");
    call.target = unescapedAttribute(instance, name + "-target");
    call.buffer = unescapedAttribute(instance, name + "-buf").value_or("");
    call.file = unescapedAttribute(instance, name + "-file").value_or("0") == "1";
    const std::string notify = unescapedAttribute(instance, name + "-notify").value_or("0");
    call.notifyData = reinterpret_cast<void*>(static_cast<uintptr_t>(std::strtoull(notify.c_str(), nullptr, 16)));
    return call;
}

void callURLRequest(NPP npp, const std::string& name)
{
    Instance* instance = instanceOf(npp);
    if (!instance) {
        logLine("request " + name + " without an instance");
        return;
    }
    const URLRequestCall call = urlRequestCall(*instance, name);
    const char* url = call.url ? call.url->c_str() : nullptr;
    const char* target = call.target ? call.target->c_str() : nullptr;
    // The buffer is handed over in a block of exactly its length, so that a read past its end
    // is the sanitizer's to see.
    std::vector<char> buffer(call.buffer.begin(), call.buffer.end());
    const char* buf = buffer.empty() ? nullptr : buffer.data();
    const auto len = static_cast<uint32_t>(buffer.size());
    NPError error;
    std::string function;
    if (call.form == "getnotify") {
        function = "NPN_GetURLNotify";
        error = browser.geturlnotify(npp, url, target, call.notifyData);
    } else if (call.form == "post") {
        function = "NPN_PostURL";
        error = browser.posturl(npp, url, target, len, buf, call.file);
    } else if (call.form == "postnotify") {
        function = "NPN_PostURLNotify";
        error = browser.posturlnotify(npp, url, target, len, buf, call.file, call.notifyData);
    } else {
        function = "NPN_GetURL";
        error = browser.geturl(npp, url, target);
    }
    logLine(function + "(" + name + ") -> " + std::to_string(error));
}

int32_t drawingModelOf(NPP npp)
{
    int32_t model = -1;
    browser.getvalue(npp, NPNVpluginDrawingModel, &model);
    return model;
}

// NPN_SetValue with a number: "setvalue:<variable>:<value>".
void callSetValue(NPP npp, const std::string& arguments)
{
    const size_t colon = arguments.find(':');
    const long variable = std::atol(arguments.substr(0, colon).c_str());
    const long value = colon == std::string::npos ? 0 : std::atol(arguments.substr(colon + 1).c_str());
    NPError error = browser.setvalue(npp, static_cast<NPPVariable>(variable),
                                     reinterpret_cast<void*>(static_cast<intptr_t>(value)));
    logLine("NPN_SetValue(" + std::to_string(variable) + ", " + std::to_string(value) + ") -> " + std::to_string(error));
}

// ---- System calls, made through the plug-in's own imports as a Mac plug-in makes them. Each
// logs "System <call> -> <answer>"; made from a thread of the plug-in's own, "System[thread]".

thread_local const char* systemPrefix = "System ";

void logSystem(const std::string& line)
{
    logLine(systemPrefix + line);
}

void callSetThemeCursor(const std::string& number)
{
    const auto cursor = static_cast<ThemeCursor>(std::strtoul(number.c_str(), nullptr, 10));
    const OSStatus status = SetThemeCursor(cursor);
    logSystem("SetThemeCursor(" + number + ") -> " + std::to_string(status));
}

// A unit started and left running, with the volume it has right after the start.
void callAudioOutputUnit()
{
    AudioComponentDescription description{kAudioUnitType_Output, 0, 0, 0, 0};
    AudioUnit unit = nullptr;
    const OSStatus made = AudioComponentInstanceNew(AudioComponentFindNext(nullptr, &description), &unit);
    const OSStatus started = AudioOutputUnitStart(unit);
    AudioUnitParameterValue volume = -1;
    AudioUnitGetParameter(unit, kHALOutputParam_Volume, kAudioUnitScope_Output, 0, &volume);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", volume);
    logSystem("AudioOutputUnitStart -> " + std::to_string(made) + " " + std::to_string(started) + " volume=" + text
              + " unit=" + pointer(unit));
}

// A channel made, its volume read, and disposed of.
void callSoundChannel()
{
    SndChannelPtr channel = nullptr;
    const OSErr made = SndNewChannel(&channel, sampledSynth, 0, nullptr);
    UInt32 volume = 0;
    SndCommand command{getVolumeCmd, 0, reinterpret_cast<long>(&volume)};
    const OSErr asked = SndDoCommand(channel, &command, false);
    const OSErr disposed = SndDisposeChannel(channel, true);
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", volume);
    logSystem("SndNewChannel -> " + std::to_string(made) + " " + std::to_string(asked) + " volume=" + text
              + " SndDisposeChannel -> " + std::to_string(disposed));
}

// The attributes "folder-parent" (a POSIX path) and "folder-name" name the folder asked for.
void callFolder(NPP npp)
{
    Instance* instance = instanceOf(npp);
    const std::string parentPath = instance ? instance->attributes["folder-parent"] : "";
    const std::string name = instance ? instance->attributes["folder-name"] : "";
    FSRef parent{};
    const OSStatus found = FSPathMakeRef(reinterpret_cast<const UInt8*>(parentPath.c_str()), &parent, nullptr);
    std::vector<UniChar> units(name.begin(), name.end());
    FSRef folder{};
    const OSErr made = FSMakeFSRefUnicode(&parent, units.size(), units.data(), kTextEncodingUnknown, &folder);
    UInt8 path[1024] = {0};
    if (made == noErr)
        FSRefMakePath(&folder, path, sizeof path);
    logSystem("FSMakeFSRefUnicode -> " + std::to_string(found) + " " + std::to_string(made) + " path="
              + quoted(reinterpret_cast<const char*>(path)));
}

// Answers whether the name was a system call.
bool runSystemCall(NPP npp, const std::string& name)
{
    if (name.rfind("cursor:", 0) == 0)
        callSetThemeCursor(name.substr(7));
    else if (name == "audio")
        callAudioOutputUnit();
    else if (name == "channel")
        callSoundChannel();
    else if (name == "folder")
        callFolder(npp);
    else
        return false;
    return true;
}

// "thread:<call>" makes the system call on a new thread and waits for it.
bool runSystemCallOnThread(NPP npp, const std::string& name)
{
    bool known = false;
    std::thread([&] {
        systemPrefix = "System[thread] ";
        known = runSystemCall(npp, name);
    }).join();
    return known;
}

// Runs the space-separated browser and system calls named in a value; unknown names are logged,
// not run.
void runBrowserCalls(NPP npp, const std::string& names)
{
    for (const std::string& name : words(names)) {
        if (name.rfind("setvalue:", 0) == 0) {
            callSetValue(npp, name.substr(9));
            continue;
        }
        if (name.rfind("request:", 0) == 0) {
            callURLRequest(npp, name.substr(8));
            continue;
        }
        if (name.rfind("invalidateregion:", 0) == 0) {
            logLine(probedrawing::invalidateRegion(npp, browser, drawingModelOf(npp), name.substr(17)));
            continue;
        }
        if (probe::scripting::runCall(npp, name))
            continue;
        if (name.rfind("thread:", 0) == 0 ? runSystemCallOnThread(npp, name.substr(7)) : runSystemCall(npp, name))
            continue;
        auto call = browserCalls.find(name);
        auto hostile = hostileCalls().find(name);
        if (call != browserCalls.end())
            call->second(npp);
        else if (hostile != hostileCalls().end())
            hostile->second(npp);
        else
            logLine("unknown call " + name);
    }
}

// ---- Hostile behaviours: a plug-in abusing the browser side, each case a browser call by name,
// made from any entry point ("<hook>-calls") or, for calls that need no instance, through
// TP_Control("call <names>").

// An NPP kept past its NPP_Destroy, as a plug-in with a stale global would keep it.
NPP keptInstance = nullptr;
size_t ownMemAllocCalls = 0;

// NPN_Write answers a count of bytes taken; the plain view takes none from a plug-in's stream.
void callWriteToBrowser(NPP npp)
{
    char bytes[] = "hello";
    Instance* instance = instanceOf(npp);
    const int32_t written = browser.write(npp, instance ? instance->lastStream : nullptr, 5, bytes);
    logLine("NPN_Write -> " + std::to_string(written));
}

void callKeepInstance(NPP npp)
{
    keptInstance = npp;
    logLine("kept instance");
}

void callUseKeptInstance(NPP)
{
    logLine("NPN_UserAgent(kept) -> " + quoted(browser.uagent(keptInstance)));
    NPObject* window = reinterpret_cast<NPObject*>(0x1);
    const NPError error = browser.getvalue(keptInstance, NPNVWindowNPObject, &window);
    logLine("NPN_GetValue(kept) -> " + std::to_string(error) + " object=" + pointer(window));
    logLine("NPN_GetURL(kept) -> " + std::to_string(browser.geturl(keptInstance, "data:,kept", nullptr)));
}

// Browser calls from a thread of the plug-in's own, answered there; the lines are logged once the
// thread has ended, so the log itself is only touched by the main thread.
void callFromAnotherThread(NPP npp)
{
    std::vector<std::string> lines;
    std::thread([&] {
        const NPError request = browser.geturlnotify(npp, "data:,off-thread", nullptr, reinterpret_cast<void*>(0x7));
        lines.push_back("off-thread NPN_GetURLNotify -> " + std::to_string(request));
        lines.push_back("off-thread NPN_GetStringIdentifier -> " + pointer(browser.getstringidentifier("off-thread")));
        lines.push_back("off-thread NPN_UserAgent -> " + quoted(browser.uagent(npp)));
        void* memory = browser.memalloc(16);
        lines.push_back(std::string("off-thread NPN_MemAlloc -> ") + (memory ? "set" : "null"));
        browser.memfree(memory);
    }).join();
    for (const std::string& line : lines)
        logLine(line);
}

std::string hostileURL(NPP npp)
{
    Instance* instance = instanceOf(npp);
    return instance ? unescapedAttribute(*instance, "hostile-url").value_or("") : "";
}

// A URL of more than a mebibyte, more than libcurl will put into one request.
void callHugeURL(NPP npp)
{
    const std::string url = hostileURL(npp) + std::string(1 << 20, 'a');
    const NPError error = browser.geturlnotify(npp, url.c_str(), nullptr, reinterpret_cast<void*>(0x12));
    logLine("NPN_GetURLNotify(huge) -> " + std::to_string(error));
}

// Slots a plug-in built against a newer interface reads without checking the table's size.
void callReadNewerSlots(NPP)
{
    constexpr int newestSlotCount = 58;
    const auto* entries = reinterpret_cast<const char*>(givenTable) + offsetof(NPNetscapeFuncs, geturl);
    int set = 0;
    for (int i = NP_BROWSER_FUNCTION_COUNT; givenTable && i < newestSlotCount; ++i) {
        void* entry = nullptr;
        std::memcpy(&entry, entries + i * sizeof(void*), sizeof entry);
        set += entry != nullptr;
    }
    logLine("newer slots read=" + std::to_string(newestSlotCount - NP_BROWSER_FUNCTION_COUNT)
            + " set=" + std::to_string(set));
}

void callInvalidate(NPP npp)
{
    NPRect rect{0, 0, 10, 10};
    browser.invalidaterect(npp, &rect);
    logLine("NPN_InvalidateRect");
}

void* callOwnMemAlloc(uint32_t size);

void callMemAllocHelper(NPP)
{
    const size_t before = ownMemAllocCalls;
    void* memory = callOwnMemAlloc(8);
    browser.memfree(memory);
    logLine(std::string("NPN_MemAlloc helper reached: ") + (ownMemAllocCalls > before ? "own" : "other"));
}

const std::map<std::string, BrowserCall>& hostileCalls()
{
    static const std::map<std::string, BrowserCall> calls = {
        {"write-to-browser", callWriteToBrowser},
        {"keep-instance", callKeepInstance},
        {"use-kept-instance", callUseKeptInstance},
        {"off-main-thread", callFromAnotherThread},
        {"huge-url", callHugeURL},
        {"read-newer-slots", callReadNewerSlots},
        {"memalloc-helper", callMemAllocHelper},
        {"invalidate", callInvalidate},
    };
    return calls;
}

// ---- Behaviours by attribute.

enum class Hook { New, Destroy, SetWindow, NewStream, WriteReady, Write, StreamAsFile, DestroyStream, HandleEvent, URLNotify,
    GetValue, Print };

struct Call {
    NPP npp;
    NPError result = NPERR_NO_ERROR;
    const EventRecord* event = nullptr;
};

struct Behaviour {
    const char* attribute;
    Hook hook;
    void (*run)(Call& call, const std::string& value);
};

void runCalls(Call& call, const std::string& value)
{
    runBrowserCalls(call.npp, value);
}

void runEventCalls(Call& call, const std::string& value)
{
    const Instance* instance = instanceOf(call.npp);
    const auto& codes = instance->eventCallsWhat;
    if (!codes.empty() && call.event
        && std::find(codes.begin(), codes.end(), std::to_string(call.event->what)) == codes.end())
        return;
    runBrowserCalls(call.npp, value);
}

// "<hook>-calls" makes the named browser calls from inside that entry point; a test's delegate
// reached through them (the user agent, say) can stop the view or load another movie there.
const Behaviour behaviours[] = {
    {"new-calls", Hook::New, runCalls},
    {"new-result", Hook::New,
     [](Call& call, const std::string& value) { call.result = static_cast<NPError>(std::atoi(value.c_str())); }},
    {"destroy-calls", Hook::Destroy, runCalls},
    {"setwindow-calls", Hook::SetWindow, runCalls},
    {"newstream-calls", Hook::NewStream, runCalls},
    {"newstream-result", Hook::NewStream,
     [](Call& call, const std::string& value) { call.result = static_cast<NPError>(std::atoi(value.c_str())); }},
    {"writeready-calls", Hook::WriteReady, runCalls},
    {"write-calls", Hook::Write, runCalls},
    {"asfile-calls", Hook::StreamAsFile, runCalls},
    {"destroystream-calls", Hook::DestroyStream, runCalls},
    {"event-calls", Hook::HandleEvent, runEventCalls},
    {"urlnotify-calls", Hook::URLNotify, runCalls},
    {"print-calls", Hook::Print, runCalls},
    // "drawing-model" chooses the model by number during NPP_New; "paint" paints the pattern.
    {"drawing-model", Hook::New,
     [](Call& call, const std::string& value) {
         callSetValue(call.npp, std::to_string(NPPVpluginDrawingModel) + ":" + value);
     }},
    {"paint", Hook::New, [](Call& call, const std::string& value) { instanceOf(call.npp)->paint = value; }},
    {"getvalue-calls", Hook::GetValue, runCalls},
};

NPError runBehaviours(Hook hook, NPP npp, const EventRecord* event = nullptr)
{
    Call call{npp};
    call.event = event;
    Instance* instance = instanceOf(npp);
    if (!instance)
        return call.result;
    // The instance's behaviours were looked up once, at NPP_New: stream calls come by the million.
    for (const auto& [index, value] : instance->behaviours) {
        if (behaviours[index].hook == hook)
            behaviours[index].run(call, value);
    }
    return call.result;
}

void chooseBehaviours(Instance& instance)
{
    for (size_t i = 0; i < sizeof behaviours / sizeof behaviours[0]; ++i) {
        auto value = instance.attributes.find(behaviours[i].attribute);
        if (value != instance.attributes.end())
            instance.behaviours.emplace_back(i, value->second);
    }
}

// ---- The plug-in table.

NPError probeNew(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                 NPSavedData* saved)
{
    std::string line = "NPP_New type=" + quoted(type) + " mode=" + std::to_string(mode)
        + " argc=" + std::to_string(argc) + " saved=" + pointer(saved);
    auto* instance = new Instance;
    for (int16_t i = 0; argn && argv && i < argc; ++i) {
        line += std::string(" ") + (argn[i] ? argn[i] : "null") + "=" + quoted(argv[i]);
        if (argn[i])
            instance->attributes[argn[i]] = argv[i] ? argv[i] : "";
    }
    logLine(line);
    if (!npp) {
        delete instance;
        return NPERR_INVALID_INSTANCE_ERROR;
    }
    instance->writeReadyAnswers = words(instance->attributes["writeready-answers"]);
    instance->writeAnswers = words(instance->attributes["write-answers"]);
    instance->quietStreams = instance->attributes.count("quiet-streams") > 0;
    instance->eventAnswers = words(instance->attributes["event-answers"]);
    instance->eventCallsWhat = words(instance->attributes["event-calls-what"]);
    instance->quietEvents = instance->attributes.count("quiet-events") > 0;
    instance->renderOnce = instance->attributes["gl-render"] == "once";
    chooseBehaviours(*instance);
    npp->pdata = instance;
    probe::scripting::instanceCreated(npp);
    const NPError error = runBehaviours(Hook::New, npp);
    // As plug-ins written for browsers do: a refused instance frees its data, since no
    // NPP_Destroy follows a failed NPP_New.
    if (error != NPERR_NO_ERROR) {
        delete instance;
        npp->pdata = nullptr;
        return error;
    }
    // The arrays belong to the browser until NPP_New returns; a plug-in may read them after its
    // browser calls, when the host may have set new attributes.
    if (instance->attributes.count("reread-attributes")) {
        std::string reread = "NPP_New reread";
        for (int16_t i = 0; argn && argv && i < argc; ++i)
            reread += std::string(" ") + (argn[i] ? argn[i] : "null") + "=" + quoted(argv[i]);
        logLine(reread);
    }
    return error;
}

NPError probeDestroy(NPP npp, NPSavedData** save)
{
    logLine("NPP_Destroy save=" + pointer(save));
    runBehaviours(Hook::Destroy, npp);
    probe::scripting::instanceDestroyed(npp);
    if (npp) {
        delete instanceOf(npp);
        npp->pdata = nullptr;
    }
    return NPERR_NO_ERROR;
}

NPError probeSetWindow(NPP npp, NPWindow* window)
{
    if (!window) {
        logLine("NPP_SetWindow window=null");
        return NPERR_NO_ERROR;
    }
    logLine("NPP_SetWindow x=" + std::to_string(window->x) + " y=" + std::to_string(window->y)
            + " width=" + std::to_string(window->width) + " height=" + std::to_string(window->height)
            + " type=" + std::to_string(window->type));
    if (Instance* instance = instanceOf(npp))
        instance->window = window;
    logLine(probedrawing::describePort(window, drawingModelOf(npp)));
    return runBehaviours(Hook::SetWindow, npp);
}

std::string streamFields(const NPStream* stream)
{
    if (!stream)
        return "stream=null";
    return "url=" + quoted(stream->url) + " end=" + std::to_string(stream->end)
        + " lastmodified=" + std::to_string(stream->lastmodified) + " notifyData=" + pointer(stream->notifyData)
        + " headers=" + quotedEscaped(stream->headers) + " ndata=" + (stream->ndata ? "set" : "null");
}

// The next scripted answer: "len" is the offered length, "len+N" and "len-N" offset from it.
int32_t scriptedAnswer(const std::vector<std::string>& answers, size_t& calls, int32_t len, int32_t otherwise)
{
    if (answers.empty())
        return otherwise;
    const std::string& word = answers[std::min(calls, answers.size() - 1)];
    ++calls;
    if (word.rfind("len", 0) == 0)
        return len + static_cast<int32_t>(std::atol(word.c_str() + 3));
    return static_cast<int32_t>(std::atol(word.c_str()));
}

NPError probeNewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype)
{
    Instance* instance = instanceOf(npp);
    logLine("NPP_NewStream type=" + quoted(type) + " " + streamFields(stream) + " seekable=" + std::to_string(seekable)
            + " stype=" + (stype ? std::to_string(*stype) : "null"));
    if (instance) {
        instance->lastStream = stream;
        auto mode = instance->attributes.find("stream-mode");
        if (mode != instance->attributes.end() && stype)
            *stype = static_cast<uint16_t>(std::atoi(mode->second.c_str()));
    }
    return runBehaviours(Hook::NewStream, npp);
}

NPError probeDestroyStream(NPP npp, NPStream* stream, NPReason reason)
{
    logLine("NPP_DestroyStream url=" + quoted(stream ? stream->url : nullptr) + " reason=" + std::to_string(reason));
    Instance* instance = instanceOf(npp);
    NPError result = runBehaviours(Hook::DestroyStream, npp);
    if (instance && instance->lastStream == stream)
        instance->lastStream = nullptr;
    return result;
}

std::string fileContents(const char* path)
{
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return "(unreadable)";
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    std::fclose(file);
    return '"' + escaped(bytes.data(), bytes.size()) + '"';
}

void probeStreamAsFile(NPP npp, NPStream* stream, const char* fname)
{
    logLine("NPP_StreamAsFile url=" + quoted(stream ? stream->url : nullptr) + " file=" + quoted(fname)
            + " contents=" + fileContents(fname));
    runBehaviours(Hook::StreamAsFile, npp);
}

int32_t probeWriteReady(NPP npp, NPStream* stream)
{
    Instance* instance = instanceOf(npp);
    int32_t ready = instance ? scriptedAnswer(instance->writeReadyAnswers, instance->writeReadyCalls, 0, 0x0FFFFFFF)
                             : 0x0FFFFFFF;
    if (!instance || !instance->quietStreams)
        logLine("NPP_WriteReady url=" + quoted(stream ? stream->url : nullptr) + " -> " + std::to_string(ready));
    runBehaviours(Hook::WriteReady, npp);
    return ready;
}

int32_t probeWrite(NPP npp, NPStream*, int32_t offset, int32_t len, void* buffer)
{
    Instance* instance = instanceOf(npp);
    int32_t written = instance ? scriptedAnswer(instance->writeAnswers, instance->writeCalls, len, len) : len;
    if (!instance || !instance->quietStreams) {
        std::string line = "NPP_Write offset=" + std::to_string(offset) + " len=" + std::to_string(len) + " -> "
            + std::to_string(written);
        if (instance && instance->attributes.count("log-data") && buffer && len > 0)
            line += " data=\"" + escaped(static_cast<const char*>(buffer), static_cast<size_t>(len)) + '"';
        logLine(line);
    }
    runBehaviours(Hook::Write, npp);
    return written;
}

#ifndef TP_NO_PRINT
// The whole record, then the picture: "print" = "pattern" (the default: the pattern with the
// print seed, through QuickDraw into the print port), "fill" (one rectangle over the whole port),
// "nothing", or "outside" (rectangles around and far beyond the port's bounds, which must land
// nowhere).
void probePrint(NPP npp, NPPrint* print)
{
    if (!print) {
        logLine("NPP_Print print=null");
        return;
    }
    std::string line = "NPP_Print mode=" + std::to_string(print->mode);
    const NPWindow& window = print->print.embedPrint.window;
    if (print->mode == NP_EMBED) {
        const auto* port = static_cast<const NP_Port*>(window.window);
        line += " window=" + pointer(window.window);
        if (port)
            line += " port=" + std::string(port->port == print->print.embedPrint.platformPrint ? "platformPrint" : pointer(port->port))
                + " portx=" + std::to_string(port->portx) + " porty=" + std::to_string(port->porty);
        line += " x=" + std::to_string(window.x) + " y=" + std::to_string(window.y) + " width=" + std::to_string(window.width)
            + " height=" + std::to_string(window.height) + " clip=" + std::to_string(window.clipRect.top) + ","
            + std::to_string(window.clipRect.left) + "," + std::to_string(window.clipRect.bottom) + ","
            + std::to_string(window.clipRect.right) + " type=" + std::to_string(window.type);
    }
    logLine(line);
    Instance* instance = instanceOf(npp);
    const std::string picture = instance && instance->attributes.count("print") ? instance->attributes.at("print") : "pattern";
    if (print->mode == NP_EMBED && picture == "pattern")
        probedrawing::paintPattern(&window, NPDrawingModelQuickDraw, probepattern::printSeed);
    else if (print->mode == NP_EMBED && picture == "outside")
        probedrawing::paintOutside(&window);
    else if (print->mode == NP_EMBED && picture == "fill")
        probedrawing::fillPort(&window);
    runBehaviours(Hook::Print, npp);
}
#endif

// The whole record; a key event's message as its key code and character byte.
std::string eventFields(const EventRecord& record)
{
    char message[48];
    if (record.what >= keyDown && record.what <= autoKey)
        std::snprintf(message, sizeof message, "key=%u char=0x%02X", unsigned(record.message >> 8),
            unsigned(record.message & 0xFF));
    else
        std::snprintf(message, sizeof message, "message=0x%X", unsigned(record.message));
    return "what=" + std::to_string(record.what) + " modifiers=" + std::to_string(record.modifiers)
        + " where=" + std::to_string(record.where.h) + "," + std::to_string(record.where.v) + " " + message
        + " when=" + std::to_string(record.when);
}

int16_t probeHandleEvent(NPP npp, void* event)
{
    const auto* record = static_cast<const EventRecord*>(event);
    Instance* instance = instanceOf(npp);
    ++eventCount;
    const bool quiet = instance && instance->quietEvents;
    if (!quiet)
        logLine(record ? "NPP_HandleEvent " + eventFields(*record) : std::string("NPP_HandleEvent event=null"));
    if (instance && instance->window) {
        const int32_t model = drawingModelOf(npp);
        if (!quiet)
            logLine(probedrawing::describePort(instance->window, model));
        const bool update = record && record->what == updateEvt;
        const bool skip = model == NPDrawingModelOpenGL && instance->renderOnce && instance->rendered;
        if (!skip && (instance->paint == "events" || (instance->paint == "updates" && update))) {
            instance->rendered = probedrawing::paintPattern(instance->window, model) || instance->rendered;
        }
    }
    runBehaviours(Hook::HandleEvent, npp, record);
    // The host reads only the low byte: 256 is NO.
    return instance ? static_cast<int16_t>(scriptedAnswer(instance->eventAnswers, instance->eventCalls, 0, 0)) : 0;
}

void probeURLNotify(NPP npp, const char* url, NPReason reason, void* notifyData)
{
    logLine("NPP_URLNotify url=" + quoted(url) + " reason=" + std::to_string(reason)
            + " notifyData=" + pointer(notifyData));
    runBehaviours(Hook::URLNotify, npp);
}

NPError probeGetValue(NPP npp, NPPVariable variable, void* value)
{
    logLine("NPP_GetValue variable=" + std::to_string(variable));
    runBehaviours(Hook::GetValue, npp);
    return probe::scripting::getValue(npp, variable, value).value_or(NPERR_GENERIC_ERROR);
}

NPError probeSetValue(NPP, NPNVariable variable, void*)
{
    logLine("NPP_SetValue variable=" + std::to_string(variable));
    return NPERR_GENERIC_ERROR;
}

// The slots of the browser table that the given size covers, and how many of them are empty.
int emptyBrowserSlots(const NPNetscapeFuncs* funcs, int* slots)
{
    *slots = (funcs->size - offsetof(NPNetscapeFuncs, geturl)) / sizeof(void*);
    if (*slots > NP_BROWSER_FUNCTION_COUNT)
        *slots = NP_BROWSER_FUNCTION_COUNT;
    const auto* entries = reinterpret_cast<const char*>(funcs) + offsetof(NPNetscapeFuncs, geturl);
    int empty = 0;
    for (int i = 0; i < *slots; ++i) {
        void* entry = nullptr;
        std::memcpy(&entry, entries + i * sizeof(void*), sizeof entry);
        empty += entry == nullptr;
    }
    return empty;
}

} // namespace

// The plug-in's own helper under a browser function's name, the common wrapper around the table.
// It is exported, as in a plug-in built without hidden visibility, so the dynamic linker decides
// which definition the plug-in's own calls of it reach.
__attribute__((visibility("default"))) void* NPN_MemAlloc(uint32_t size)
{
    ++ownMemAllocCalls;
    return browser.memalloc(size);
}

namespace {

void* callOwnMemAlloc(uint32_t size)
{
    return NPN_MemAlloc(size);
}

} // namespace

// ---- What the probe's other source files use.

const NPNetscapeFuncs& probe::browserTable()
{
    return browser;
}

void probe::log(const std::string& line)
{
    logLine(line);
}

const std::map<std::string, std::string>* probe::attributesOf(NPP npp)
{
    Instance* instance = instanceOf(npp);
    return instance ? &instance->attributes : nullptr;
}

void probe::runBrowserCallsOf(NPP npp, const std::string& names)
{
    runBrowserCalls(npp, names);
}

std::string probe::escapedText(const char* bytes, size_t length)
{
    return escaped(bytes, length);
}

TP_EXPORT const char* TP_Log()
{
    return logText.c_str();
}

TP_EXPORT int TP_Control(const char* command)
{
    if (command && std::strcmp(command, "clear") == 0) {
        logText.clear();
        return 0;
    }
    if (command && std::strcmp(command, "release kept") == 0) {
        const int count = static_cast<int>(keptObjects.size());
        for (NPObject* object : keptObjects)
            browser.releaseobject(object);
        keptObjects.clear();
        logLine("released " + std::to_string(count) + " kept objects");
        return count;
    }
    if (command && std::strcmp(command, "event-count") == 0)
        return eventCount;
    // Browser calls made with no instance, as from a timer of the plug-in's own.
    if (command && std::strncmp(command, "call ", 5) == 0) {
        runBrowserCalls(nullptr, command + 5);
        return 0;
    }
    return command ? probe::scripting::control(command) : -1;
}

TP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* funcs)
{
    if (!funcs) {
        logLine("NP_Initialize funcs=null");
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    int slots = 0;
    int empty = emptyBrowserSlots(funcs, &slots);
    logLine("NP_Initialize size=" + std::to_string(funcs->size) + " version=" + std::to_string(funcs->version)
            + " slots=" + std::to_string(slots) + " empty=" + std::to_string(empty));
    if (funcs->size < sizeof(NPNetscapeFuncs) || empty > 0)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    browser = *funcs;
    givenTable = funcs;
    return NPERR_NO_ERROR;
}

TP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* funcs)
{
    if (!funcs) {
        logLine("NP_GetEntryPoints funcs=null");
        return NPERR_INVALID_FUNCTABLE_ERROR;
    }
    logLine("NP_GetEntryPoints size=" + std::to_string(funcs->size));
    callUserAgentWithoutInstance(nullptr);
    if (funcs->size < sizeof(NPPluginFuncs))
        return NPERR_INVALID_FUNCTABLE_ERROR;
    funcs->version = NP_VERSION_MINOR;
    funcs->newp = probeNew;
    funcs->destroy = probeDestroy;
    funcs->setwindow = probeSetWindow;
    funcs->newstream = probeNewStream;
    funcs->destroystream = probeDestroyStream;
    funcs->asfile = probeStreamAsFile;
    funcs->writeready = probeWriteReady;
    funcs->write = probeWrite;
#ifndef TP_NO_PRINT
    funcs->print = probePrint;
#endif
    funcs->event = probeHandleEvent;
    funcs->urlnotify = probeURLNotify;
    funcs->getvalue = probeGetValue;
    funcs->setvalue = probeSetValue;
    return NPERR_NO_ERROR;
}

TP_EXPORT NPError NP_Shutdown()
{
    logLine("NP_Shutdown");
    return NPERR_NO_ERROR;
}

// The optional local-security switches; the framework only looks them up.
TP_EXPORT void Flash_DisableLocalSecurity()
{
    logLine("Flash_DisableLocalSecurity");
}

TP_EXPORT void Flash_EnforceLocalSecurity()
{
    logLine("Flash_EnforceLocalSecurity");
}
