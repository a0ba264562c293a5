// Each forwarding function finds the view of the calling instance, holds a strong reference to it
// for the duration of the call (the view's method may call the plug-in, which may drop the view),
// and answers the function's zero value when no view is found.
//
// Everything these functions reach (views, streams, the identifier set, the run loop) belongs to
// the main thread. Called from any other thread, each answers its failure value without touching
// anything, and the first such call is logged; only the memory functions work on any thread.
#include "host/BrowserFunctions.h"

#include "host/IdentifierSet.h"
#include "host/LiveInstances.h"

#include <Vantorel/Cocoa/NSLog.h>
#include <Vantorel/Cocoa/NSThread.h>
#include <Vantorel/QZNetscapePluginView.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

QZNetscapePluginView* pluginViewForInstance(NPP instance)
{
    if (!instance)
        return QZNetscapePluginView::currentPluginView();
    if (!LiveInstances::contains(instance))
        return nullptr;
    if (instance->ndata)
        return static_cast<QZNetscapePluginView*>(instance->ndata);
    return QZNetscapePluginView::currentPluginView();
}

namespace {

bool offMainThread(const char* function)
{
    if (NSThread::isMainThread())
        return false;
    static std::atomic_flag logged = ATOMIC_FLAG_INIT;
    if (!logged.test_and_set())
        NSLog("%s was called off the main thread; browser functions answer there only with failure", function);
    return true;
}

// A view is only called while something owns it; a view under construction or destruction is
// treated as absent, and so is every view for a call from another thread.
std::shared_ptr<QZNetscapePluginView> protectedView(NPP instance, const char* function)
{
    if (offMainThread(function))
        return nullptr;
    QZNetscapePluginView* view = pluginViewForInstance(instance);
    return view ? view->retained<QZNetscapePluginView>() : nullptr;
}

// Without a view there is no instance to serve: NPERR_NO_ERROR would tell the plug-in that a
// request was made or an output written when neither happened, and it would go on to read an
// output it never got. Outputs stay untouched.
constexpr NPError noViewError = NPERR_INVALID_INSTANCE_ERROR;

// ---- URL requests

NPError NPN_GetURL(NPP instance, const char* url, const char* target)
{
    auto view = protectedView(instance, __func__);
    return view ? view->getURLTarget(url, target) : noViewError;
}

NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notifyData)
{
    auto view = protectedView(instance, __func__);
    return view ? view->getURLNotifyTargetNotifyData(url, target, notifyData) : noViewError;
}

NPError NPN_PostURL(NPP instance, const char* url, const char* target, uint32_t len, const char* buf,
                    NPBool file)
{
    auto view = protectedView(instance, __func__);
    return view ? view->postURLTargetLenBufFile(url, target, len, buf, file) : noViewError;
}

NPError NPN_PostURLNotify(NPP instance, const char* url, const char* target, uint32_t len, const char* buf,
                          NPBool file, void* notifyData)
{
    auto view = protectedView(instance, __func__);
    return view ? view->postURLNotifyTargetLenBufFileNotifyData(url, target, len, buf, file, notifyData)
                : noViewError;
}

// ---- Streams

NPError NPN_RequestRead(NPStream*, NPByteRange*)
{
    offMainThread(__func__);
    return NPERR_GENERIC_ERROR;
}

NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* target, NPStream** stream)
{
    auto view = protectedView(instance, __func__);
    return view ? view->newStreamTargetStream(type, target, stream) : noViewError;
}

// The answer is a count of bytes taken: an error code passed on as it is would read as bytes taken
// (1 for NPERR_GENERIC_ERROR), so every failure, no view included, answers -1.
int32_t NPN_Write(NPP instance, NPStream* stream, int32_t len, void* buffer)
{
    auto view = protectedView(instance, __func__);
    if (!view || view->writeLenBuffer(stream, len, buffer) != NPERR_NO_ERROR)
        return -1;
    return len;
}

NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPReason reason)
{
    auto view = protectedView(instance, __func__);
    return view ? view->destroyStreamReason(stream, reason) : noViewError;
}

// ---- Status and user agent

void NPN_Status(NPP instance, const char* message)
{
    if (auto view = protectedView(instance, __func__))
        view->status(message);
}

// Every user-agent text handed out stays valid for the life of the process: a plug-in may keep the
// pointer, and the texts are few (one per delegate answer that differs).
const char* internedUserAgent(const std::string& text)
{
    static auto* texts = new std::unordered_set<std::string>;
    return texts->insert(text).first->c_str();
}

const char* NPN_UserAgent(NPP instance)
{
    auto view = protectedView(instance, __func__);
    if (!view)
        return nullptr;
    std::optional<std::string> text = view->userAgent();
    return text ? internedUserAgent(*text) : nullptr;
}

// ---- Memory

uint32_t NPN_MemFlush(uint32_t size)
{
    return size;
}

void NPN_ReloadPlugins(NPBool)
{
    offMainThread(__func__);
}

void* NPN_GetJavaEnv()
{
    offMainThread(__func__);
    return nullptr;
}

void* NPN_GetJavaPeer(NPP)
{
    offMainThread(__func__);
    return nullptr;
}

// ---- Variables and redisplay

NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value)
{
    auto view = protectedView(instance, __func__);
    return view ? view->getVariableValue(variable, value) : noViewError;
}

NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value)
{
    auto view = protectedView(instance, __func__);
    return view ? view->setVariableValue(variable, value) : noViewError;
}

void NPN_InvalidateRect(NPP instance, NPRect* rect)
{
    if (!rect)
        return;
    if (auto view = protectedView(instance, __func__))
        view->invalidateRect(rect);
}

void NPN_InvalidateRegion(NPP instance, RgnHandle region)
{
    if (!region)
        return;
    if (auto view = protectedView(instance, __func__))
        view->invalidateRegion(region);
}

void NPN_ForceRedraw(NPP instance)
{
    if (auto view = protectedView(instance, __func__))
        view->forceRedraw();
}

// ---- NPRuntime calls: whatever the object's class, the view decides. A call without an object
// (or without the name or script it is about) fails before any view is asked.

bool NPN_Invoke(NPP npp, NPObject* object, NPIdentifier methodName, const NPVariant* args, uint32_t argCount,
                NPVariant* result)
{
    auto view = object && methodName ? protectedView(npp, __func__) : nullptr;
    return view && view->invokeMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(
                       methodName, object, args, argCount, result);
}

bool NPN_InvokeDefault(NPP npp, NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result)
{
    auto view = object ? protectedView(npp, __func__) : nullptr;
    return view && view->invokeDefaultMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(
                       object, args, argCount, result);
}

bool NPN_Evaluate(NPP npp, NPObject* object, NPString* script, NPVariant* result)
{
    auto view = object && script ? protectedView(npp, __func__) : nullptr;
    return view && view->evaluateScriptOfObjectWithReturnValue(script, object, result);
}

bool NPN_GetProperty(NPP npp, NPObject* object, NPIdentifier propertyName, NPVariant* result)
{
    auto view = object && propertyName ? protectedView(npp, __func__) : nullptr;
    return view && view->getPropertyOfObjectWithReturnValue(propertyName, object, result);
}

bool NPN_SetProperty(NPP npp, NPObject* object, NPIdentifier propertyName, const NPVariant* value)
{
    auto view = object && propertyName ? protectedView(npp, __func__) : nullptr;
    return view && view->setPropertyOfObjectToValue(propertyName, object, value);
}

bool NPN_RemoveProperty(NPP npp, NPObject* object, NPIdentifier propertyName)
{
    auto view = object && propertyName ? protectedView(npp, __func__) : nullptr;
    return view && view->removePropertyOfObject(propertyName, object);
}

bool NPN_HasProperty(NPP npp, NPObject* object, NPIdentifier propertyName)
{
    auto view = object && propertyName ? protectedView(npp, __func__) : nullptr;
    return view && view->isObjectHasProperty(object, propertyName);
}

bool NPN_HasMethod(NPP npp, NPObject* object, NPIdentifier methodName)
{
    auto view = object && methodName ? protectedView(npp, __func__) : nullptr;
    return view && view->isObjectHasMethod(object, methodName);
}

void NPN_SetException(NPObject*, const NPUTF8*)
{
    offMainThread(__func__);
}

bool NPN_PushPopupsEnabledState(NPP, NPBool)
{
    offMainThread(__func__);
    return false;
}

bool NPN_PopPopupsEnabledState(NPP)
{
    offMainThread(__func__);
    return false;
}

bool NPN_Enumerate(NPP, NPObject*, NPIdentifier**, uint32_t*)
{
    offMainThread(__func__);
    return false;
}

} // namespace

// ---- Functions the framework calls itself

NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name)
{
    if (offMainThread(__func__))
        return nullptr;
    return name ? IdentifierSet::shared().stringIdentifier(name) : nullptr;
}

void NPN_GetStringIdentifiers(const NPUTF8** names, int32_t nameCount, NPIdentifier* identifiers)
{
    if (!names || !identifiers || offMainThread(__func__))
        return;
    for (int32_t i = 0; i < nameCount; ++i)
        identifiers[i] = NPN_GetStringIdentifier(names[i]);
}

NPIdentifier NPN_GetIntIdentifier(int32_t number)
{
    if (offMainThread(__func__))
        return nullptr;
    return IdentifierSet::shared().intIdentifier(number);
}

bool NPN_IdentifierIsString(NPIdentifier identifier)
{
    return !offMainThread(__func__) && identifier && IdentifierSet::entry(identifier)->isString;
}

NPUTF8* NPN_UTF8FromIdentifier(NPIdentifier identifier)
{
    if (offMainThread(__func__) || !identifier || !IdentifierSet::entry(identifier)->isString)
        return nullptr;
    const std::string& name = IdentifierSet::entry(identifier)->name;
    auto* copy = static_cast<NPUTF8*>(std::malloc(name.size() + 1));
    if (copy)
        std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

int32_t NPN_IntFromIdentifier(NPIdentifier identifier)
{
    if (offMainThread(__func__) || !identifier || IdentifierSet::entry(identifier)->isString)
        return 0;
    return IdentifierSet::entry(identifier)->number;
}

NPObject* NPN_CreateObject(NPP npp, NPClass* aClass)
{
    if (!aClass || offMainThread(__func__))
        return nullptr;
    NPObject* object = aClass->allocate ? aClass->allocate(npp, aClass)
                                        : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
    if (!object)
        return nullptr;
    if (!aClass->allocate)
        object->jsObject = nullptr;
    object->_class = aClass;
    object->referenceCount = 1;
    return object;
}

NPObject* NPN_RetainObject(NPObject* object)
{
    if (offMainThread(__func__))
        return nullptr;
    if (object)
        ++object->referenceCount;
    return object;
}

void NPN_ReleaseObject(NPObject* object)
{
    if (!object || offMainThread(__func__) || object->referenceCount == 0)
        return;
    if (--object->referenceCount > 0)
        return;
    if (object->_class && object->_class->deallocate)
        object->_class->deallocate(object);
    else
        std::free(object);
}

void NPN_ReleaseVariantValue(NPVariant* variant)
{
    if (!variant || offMainThread(__func__))
        return;
    if (variant->type == NPVariantType_Object) {
        NPN_ReleaseObject(variant->value.objectValue);
        variant->value.objectValue = nullptr;
    } else if (variant->type == NPVariantType_String) {
        std::free(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
        variant->value.stringValue.UTF8Characters = nullptr;
        variant->value.stringValue.UTF8Length = 0;
    }
    variant->type = NPVariantType_Void;
}

void* NPN_MemAlloc(uint32_t size)
{
    return std::malloc(size);
}

void NPN_MemFree(void* pointer)
{
    std::free(pointer);
}

void fillBrowserFunctions(NPNetscapeFuncs& funcs)
{
    funcs.size = sizeof(NPNetscapeFuncs);
    funcs.version = NP_VERSION_MINOR;
    funcs.geturl = NPN_GetURL;
    funcs.posturl = NPN_PostURL;
    funcs.requestread = NPN_RequestRead;
    funcs.newstream = NPN_NewStream;
    funcs.write = NPN_Write;
    funcs.destroystream = NPN_DestroyStream;
    funcs.status = NPN_Status;
    funcs.uagent = NPN_UserAgent;
    funcs.memalloc = NPN_MemAlloc;
    funcs.memfree = NPN_MemFree;
    funcs.memflush = NPN_MemFlush;
    funcs.reloadplugins = NPN_ReloadPlugins;
    funcs.getJavaEnv = NPN_GetJavaEnv;
    funcs.getJavaPeer = NPN_GetJavaPeer;
    funcs.geturlnotify = NPN_GetURLNotify;
    funcs.posturlnotify = NPN_PostURLNotify;
    funcs.getvalue = NPN_GetValue;
    funcs.setvalue = NPN_SetValue;
    funcs.invalidaterect = NPN_InvalidateRect;
    funcs.invalidateregion = NPN_InvalidateRegion;
    funcs.forceredraw = NPN_ForceRedraw;
    funcs.getstringidentifier = NPN_GetStringIdentifier;
    funcs.getstringidentifiers = NPN_GetStringIdentifiers;
    funcs.getintidentifier = NPN_GetIntIdentifier;
    funcs.identifierisstring = NPN_IdentifierIsString;
    funcs.utf8fromidentifier = NPN_UTF8FromIdentifier;
    funcs.intfromidentifier = NPN_IntFromIdentifier;
    funcs.createobject = NPN_CreateObject;
    funcs.retainobject = NPN_RetainObject;
    funcs.releaseobject = NPN_ReleaseObject;
    funcs.invoke = NPN_Invoke;
    funcs.invokeDefault = NPN_InvokeDefault;
    funcs.evaluate = NPN_Evaluate;
    funcs.getproperty = NPN_GetProperty;
    funcs.setproperty = NPN_SetProperty;
    funcs.removeproperty = NPN_RemoveProperty;
    funcs.hasproperty = NPN_HasProperty;
    funcs.hasmethod = NPN_HasMethod;
    funcs.releasevariantvalue = NPN_ReleaseVariantValue;
    funcs.setexception = NPN_SetException;
    funcs.pushpopupsenabledstate = NPN_PushPopupsEnabledState;
    funcs.poppopupsenabledstate = NPN_PopPopupsEnabledState;
    funcs.enumerate = NPN_Enumerate;
}
