// The general test plug-in. It logs every call it receives, in order, with its arguments, and
// behaves per instance as its attributes say. Tests read the log and steer it through TP_Log and
// TP_Control, found with dlsym in the loaded executable.
//
// Instance behaviours are rows of one table: an attribute name, the entry point it acts in, and
// the handler that runs there with the attribute's value. A new behaviour is a new row.
#include <Vantorel/NPAPI.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define TP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

NPNetscapeFuncs browser;
std::string logText;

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
};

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

void callGetWindowObject(NPP npp)
{
    NPObject* window = reinterpret_cast<NPObject*>(0x1);
    NPError error = browser.getvalue(npp, NPNVWindowNPObject, &window);
    logLine("NPN_GetValue(NPNVWindowNPObject) -> " + std::to_string(error) + " object=" + pointer(window));
    if (error == NPERR_NO_ERROR && window)
        browser.releaseobject(window);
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

const std::map<std::string, BrowserCall> browserCalls = {
    {"useragent", callUserAgent},
    {"useragent-null", callUserAgentWithoutInstance},
    {"getvalue-window", callGetWindowObject},
    {"status", callStatus},
    {"geturl", callGetURL},
};

// Runs the space-separated browser calls named in a value; unknown names are logged, not run.
void runBrowserCalls(NPP npp, const std::string& names)
{
    std::istringstream words(names);
    for (std::string name; words >> name;) {
        auto call = browserCalls.find(name);
        if (call == browserCalls.end())
            logLine("unknown call " + name);
        else
            call->second(npp);
    }
}

// ---- Behaviours by attribute.

enum class Hook { New, Destroy, SetWindow, NewStream, Write, DestroyStream, HandleEvent };

struct Call {
    NPP npp;
    NPError result = NPERR_NO_ERROR;
};

struct Behaviour {
    const char* attribute;
    Hook hook;
    void (*run)(Call& call, const std::string& value);
};

const Behaviour behaviours[] = {
    {"new-calls", Hook::New, [](Call& call, const std::string& value) { runBrowserCalls(call.npp, value); }},
    {"new-result", Hook::New,
     [](Call& call, const std::string& value) { call.result = static_cast<NPError>(std::atoi(value.c_str())); }},
    {"destroy-calls", Hook::Destroy,
     [](Call& call, const std::string& value) { runBrowserCalls(call.npp, value); }},
};

NPError runBehaviours(Hook hook, NPP npp)
{
    Call call{npp};
    Instance* instance = instanceOf(npp);
    if (!instance)
        return call.result;
    for (const Behaviour& behaviour : behaviours) {
        auto value = instance->attributes.find(behaviour.attribute);
        if (behaviour.hook == hook && value != instance->attributes.end())
            behaviour.run(call, value->second);
    }
    return call.result;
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
    npp->pdata = instance;
    return runBehaviours(Hook::New, npp);
}

NPError probeDestroy(NPP npp, NPSavedData** save)
{
    logLine("NPP_Destroy save=" + pointer(save));
    runBehaviours(Hook::Destroy, npp);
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
    return runBehaviours(Hook::SetWindow, npp);
}

NPError probeNewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype)
{
    logLine("NPP_NewStream type=" + quoted(type) + " url=" + quoted(stream ? stream->url : nullptr)
            + " end=" + std::to_string(stream ? stream->end : 0) + " seekable=" + std::to_string(seekable)
            + " stype=" + (stype ? std::to_string(*stype) : "null"));
    return runBehaviours(Hook::NewStream, npp);
}

NPError probeDestroyStream(NPP npp, NPStream* stream, NPReason reason)
{
    logLine("NPP_DestroyStream url=" + quoted(stream ? stream->url : nullptr) + " reason=" + std::to_string(reason));
    return runBehaviours(Hook::DestroyStream, npp);
}

void probeStreamAsFile(NPP, NPStream* stream, const char* fname)
{
    logLine("NPP_StreamAsFile url=" + quoted(stream ? stream->url : nullptr) + " file=" + quoted(fname));
}

int32_t probeWriteReady(NPP, NPStream* stream)
{
    logLine("NPP_WriteReady url=" + quoted(stream ? stream->url : nullptr));
    return 0x0FFFFFFF;
}

int32_t probeWrite(NPP npp, NPStream*, int32_t offset, int32_t len, void*)
{
    logLine("NPP_Write offset=" + std::to_string(offset) + " len=" + std::to_string(len));
    runBehaviours(Hook::Write, npp);
    return len;
}

void probePrint(NPP, NPPrint* print)
{
    logLine("NPP_Print mode=" + (print ? std::to_string(print->mode) : std::string("null")));
}

int16_t probeHandleEvent(NPP npp, void* event)
{
    logLine("NPP_HandleEvent event=" + pointer(event));
    runBehaviours(Hook::HandleEvent, npp);
    return 0;
}

void probeURLNotify(NPP, const char* url, NPReason reason, void* notifyData)
{
    logLine("NPP_URLNotify url=" + quoted(url) + " reason=" + std::to_string(reason)
            + " notifyData=" + pointer(notifyData));
}

NPError probeGetValue(NPP, NPPVariable variable, void*)
{
    logLine("NPP_GetValue variable=" + std::to_string(variable));
    return NPERR_GENERIC_ERROR;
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
    return -1;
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
    funcs->print = probePrint;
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
