// A plug-in view for tests of the fake players, before the script bridge: its window object is the
// test's, so a plug-in's NPN_Invoke and NPN_Evaluate on the window reach the test's functions and
// scripts; NPRuntime calls on any other object go through that object's class, as the bridge sends
// them to a plug-in's objects. Every window call is recorded with its arguments.
#pragma once

#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginView.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// "int:12", "string:\"a\"" and so on, in the fake players' log form.
std::string describeVariant(const NPVariant& variant);

class ScriptedPluginView : public QZNetscapePluginView {
public:
    // The answer of a window function or script: false fails the call.
    using Function = std::function<bool(const std::vector<NPVariant>& arguments, NPVariant* result)>;
    using Script = std::function<bool(const std::string& script, NPVariant* result)>;

    static std::shared_ptr<ScriptedPluginView> create(const NSRect& frame,
        const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
        const std::vector<std::string>& keys = {}, const std::vector<std::string>& values = {});

    // Functions of the window by name; a call of another name fails.
    std::map<std::string, Function> functions;
    // Scripts given to NPN_Evaluate; empty: every evaluation fails.
    Script evaluate;
    // "name(int:1, string:\"a\")" for calls, "evaluate \"script\"" for scripts, in order.
    std::vector<std::string> windowCalls;

    // The plug-in's scriptable object (one reference, the caller's), null when it gives none.
    NPObject* pluginScriptableObject();
    // NPN_Invoke through the package's browser table, with the view's instance.
    bool invoke(NPObject* object, const std::string& name, const std::vector<NPVariant>& arguments, NPVariant* result);

    NPObject* windowScriptObject() override;
    bool invokeMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(NPIdentifier name, NPObject* object,
        const NPVariant* args, uint32_t argCount, NPVariant* result) override;
    bool evaluateScriptOfObjectWithReturnValue(NPString* script, NPObject* object, NPVariant* result) override;
    bool getPropertyOfObjectWithReturnValue(NPIdentifier name, NPObject* object, NPVariant* result) override;
    bool setPropertyOfObjectToValue(NPIdentifier name, NPObject* object, const NPVariant* value) override;
    bool removePropertyOfObject(NPIdentifier name, NPObject* object) override;
    bool isObjectHasProperty(NPObject* object, NPIdentifier name) override;
    bool isObjectHasMethod(NPObject* object, NPIdentifier name) override;

    // Public so that the owning factory's deleter reaches it through this class.
    void fini() override;

protected:
    ScriptedPluginView() = default;

private:
    NPObject* window_ = nullptr;
};

// Variants that point into the caller's strings (not to be released).
namespace variants {
NPVariant of(int32_t value);
NPVariant of(double value);
NPVariant of(bool value);
NPVariant of(const std::string& text);
NPVariant null();
} // namespace variants
