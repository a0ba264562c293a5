// The view that runs one plug-in instance. The browser functions find the view of the calling
// instance and land on the methods below; subclasses (the scripting view) override the scripting
// answers.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/NPAPI.h>

#include <memory>
#include <optional>
#include <string>

class QZNetscapePluginView : public NSObject {
public:
    static std::shared_ptr<QZNetscapePluginView> create();
    ~QZNetscapePluginView() override;

    // The view whose NPP_New is running, not retained; null at all other times. Browser calls
    // with a null instance (or one without ndata) land on it.
    static QZNetscapePluginView* currentPluginView();
    static void setCurrentPluginView(QZNetscapePluginView* view);

    // URL requests of the plug-in.
    virtual NPError getURLTarget(const char* url, const char* target);
    virtual NPError getURLNotifyTargetNotifyData(const char* url, const char* target, void* notifyData);
    virtual NPError postURLTargetLenBufFile(const char* url, const char* target, uint32_t len,
                                            const char* buf, NPBool file);
    virtual NPError postURLNotifyTargetLenBufFileNotifyData(const char* url, const char* target, uint32_t len,
                                                            const char* buf, NPBool file, void* notifyData);

    // Streams made by the plug-in are refused.
    virtual NPError newStreamTargetStream(NPMIMEType type, const char* target, NPStream** stream);
    virtual NPError writeLenBuffer(NPStream* stream, int32_t len, void* buffer);
    virtual NPError destroyStreamReason(NPStream* stream, NPReason reason);

    virtual void status(const char* message);
    // nullopt stands for a delegate that answers nil.
    virtual std::optional<std::string> userAgent();

    virtual NPError getVariableValue(NPNVariable variable, void* value);
    virtual NPError setVariableValue(NPPVariable variable, void* value);

    virtual void invalidateRect(NPRect* rect);
    virtual void invalidateRegion(RgnHandle region);
    virtual void forceRedraw();

    // NPRuntime: the plain view has no script objects, so every call fails with a Void result.
    virtual NPObject* windowScriptObject();
    virtual bool invokeMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(
        NPIdentifier name, NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result);
    virtual bool invokeDefaultMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(
        NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result);
    virtual bool evaluateScriptOfObjectWithReturnValue(NPString* script, NPObject* object, NPVariant* result);
    virtual bool getPropertyOfObjectWithReturnValue(NPIdentifier name, NPObject* object, NPVariant* result);
    virtual bool setPropertyOfObjectToValue(NPIdentifier name, NPObject* object, const NPVariant* value);
    virtual bool removePropertyOfObject(NPIdentifier name, NPObject* object);
    virtual bool isObjectHasProperty(NPObject* object, NPIdentifier name);
    virtual bool isObjectHasMethod(NPObject* object, NPIdentifier name);

    // The user agent given when the delegate does not answer one.
    static const char* const builtInUserAgent;

protected:
    QZNetscapePluginView() = default;
    virtual void init();
};
