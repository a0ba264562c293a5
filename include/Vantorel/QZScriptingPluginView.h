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
