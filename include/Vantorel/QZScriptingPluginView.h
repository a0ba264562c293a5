// A plug-in view with a script engine dressed as a minimal browser window: the global is `window`
// and `top`, with a `document` and a `navigator`. The plug-in reaches the global as its window
// object (NPNVWindowNPObject and NPNVPluginElementNPObject); scripts that call a function the
// window lacks reach pluginDidCallFunctionWithArguments.
//
// The engine is built lazily, at the first start (canStart) or when the host asks for context()
// or globalObject(), and torn down at willStop and when the view is released. The process has one
// engine context, shared by every view; each view has a global of its own in its own realm, so
// "the view's runtime and context" are the shared ones and jsGlobalObject is the view's own.
// Building a stage that fails raises VNLException with the stage's reason; the next request tries
// again.
//
// The engine's types stay opaque here: hosts that script the engine themselves include the
// engine's headers (pkg-config mozjs-102).
#pragma once

#include <Vantorel/Cocoa/HostValue.h>
#include <Vantorel/QZNetscapePluginView.h>

#include <memory>

struct JSContext;
struct JSRuntime;
class JSObject;
class ScriptGlobal;

class QZScriptingPluginView : public QZNetscapePluginView {
public:
    static std::shared_ptr<QZScriptingPluginView> create(const NSRect& frame,
        const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
        const std::vector<std::string>& attributeKeys = {}, const std::vector<std::string>& attributeValues = {},
        bool loadManually = false);
    ~QZScriptingPluginView() override;

    bool initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(const NSRect& frame,
        const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
        const std::vector<std::string>& attributeKeys, const std::vector<std::string>& attributeValues,
        bool loadManually) override;

    // ---- The engine, each made on first use (VNLException when it cannot be).

    JSRuntime* jsRuntime();
    JSContext* context();
    // The view's global, dressed as the window. The engine's calls on it must enter its realm.
    JSObject* globalObject();
    // YES while the view has a global (between the first request and willStop).
    bool hasGlobalObject() const;

    // Defines the window's properties on the global (whose realm the caller has entered); NO
    // when navigator cannot be made.
    virtual bool _initProperiesForGlobalObject(JSObject* global);
    // Sets a string property of an object the global holds under objectName; nil gives
    // undefined. Builds the engine on first use.
    void setProperyOfObjectWithNameToStringValue(const char* property, const char* objectName, const HostValue& value);

    // ---- Hooks of the plug-in view.

    // Sets document.URL and window.location to the base URL's absolute string (undefined without
    // one), building the engine at the first start.
    bool canStart() override;
    // Tears the engine down.
    void willStop() override;
    // The bridge object wrapping the global, made at the first request after the engine was
    // built; null while the view has no global (nothing is built here).
    NPObject* windowScriptObject() override;

    // ---- Bridge objects.

    // A new bridge object (reference count 1, owned by the caller) for a script object of this
    // view's global, which the caller keeps rooted; null when there is no global or no memory.
    NPObject* createNewObject(JSObject* object);
    static bool _isThisOurObject(NPObject* object);

    // A script called a function the window lacks. This class answers nil (undefined).
    virtual HostValue pluginDidCallFunctionWithArguments(const HostValue& name, const HostValue& arguments);

    // ---- Answers to the plug-in's scripting calls (QZScriptingPluginView+NPPCallbacks.cpp).
    //
    // They run in the view's engine and never build one: while the view has no global they fail
    // with a Void result (invoke leaves it unwritten). Integer identifiers are names not found.
    // Calls by name read the property first and call only a real function, never the stub the
    // catch-all answers for a missing name, so that a missing function fails and reaches
    // pluginDidCallFunctionWithArguments by the designed road.

    // "javascript:" URLs (the prefix in that case, with something after it) are evaluated whole
    // on the global and answer 0, with no stream, notification or delegate; others load as usual.
    NPError loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(const char* url, const char* target,
        void* notifyData, bool sendNotification, bool isPost, uint32_t len, const char* buf, NPBool file) override;
    bool evaluateScriptOfObjectWithReturnValue(NPString* script, NPObject* object, NPVariant* result) override;
    bool invokeMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(NPIdentifier name, NPObject* object,
        const NPVariant* args, uint32_t argCount, NPVariant* result) override;
    // Always NO; the result is not written.
    bool invokeDefaultMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(NPObject* object,
        const NPVariant* args, uint32_t argCount, NPVariant* result) override;
    bool getPropertyOfObjectWithReturnValue(NPIdentifier name, NPObject* object, NPVariant* result) override;
    bool isObjectHasProperty(NPObject* object, NPIdentifier name) override;
    // (setProperty, removeProperty and hasMethod keep the plug-in view's answers: always NO.)

    // A failed NPN_Invoke of a script function: the hook hears the name and the arguments (nil
    // for none) and its answer becomes the result.
    void _sendMethodWithArgumentsArgumentsCountWithReturnValue(const HostValue& name, const NPVariant* args,
        uint32_t argCount, NPVariant* result);
    // Function names for the host; this class has none (nil).
    static HostValue predefinedMethods();

    // ---- Calls from the host into the plug-in's scriptable object
    // (QZScriptingPluginView+PluginScripting.cpp). Each asks the plug-in for its object anew, calls
    // its class operations inside the plug-in call gate and releases what it got before answering.
    // They answer nil (or NO) on a view that does not run, when the plug-in gives no usable
    // answer, and when the instance stops during the call. An argument list is an array or nil;
    // anything else, and a nil single argument, is refused (nil, the plug-in not called): an
    // array cannot hold nil, so the host passes null() for a null argument.

    // The plug-in's scriptable object with one reference for the caller, or null.
    NPObject* createPluginScriptableObject();
    bool isPluginObjectHasMethod(NPObject* object, NPIdentifier name);
    // The whole name is one method name: a dotted name is not walked.
    bool hasFunction(const std::string& name);
    HostValue invokeFunction(const std::string& name);
    HostValue invokeFunctionWithArgument(const std::string& name, const HostValue& argument);
    // A dotted name walks its parts as properties from the scriptable object and calls the last.
    HostValue invokeFunctionWithArguments(const std::string& name, const HostValue& arguments);
    HostValue invokeFunctionOfObjectWithArguments(const std::string& name, NPObject* object, const HostValue& arguments);

    // ---- Conversions between variants and host values (those with script values, whose types are
    // the engine's, are ScriptValueConverter's).

    static HostValue convertNPObjectToNSObject(const NPVariant* variant);
    static bool convertNSObjectToNPObject(const HostValue& object, NPVariant* variant);

    // The global as a ScriptGlobal, for the bridge's own code; null without one.
    ScriptGlobal* scriptGlobal() const { return jsGlobalObject_.get(); }

protected:
    QZScriptingPluginView();
    void fini() override;
    // Its owning factory runs fini().
    friend class QZNetscapePluginView;

private:
    class Relay;
    void teardownEngine();

    JSRuntime* jsRuntime_ = nullptr;
    JSContext* jsContext_ = nullptr;
    std::unique_ptr<ScriptGlobal> jsGlobalObject_;
    NPObject* windowScriptObject_ = nullptr;
    std::unique_ptr<Relay> relay_;
};
