#include <Vantorel/QZScriptingPluginView.h>

#include "script/BridgeObject.h"
#include "script/MissingFunctionCatchAll.h"
#include "script/ScriptEngine.h"
#include "script/ScriptGlobal.h"
#include "script/ScriptValueConverter.h"
#include "script/VariantConverter.h"

#include "host/BrowserFunctions.h"

#include <Vantorel/Cocoa/VNLException.h>

// Hears the global's missing-function calls for the view, holding it for the call: the host may
// drop the view from inside its hook.
class QZScriptingPluginView::Relay final : public ScriptGlobalClient {
public:
    explicit Relay(QZScriptingPluginView& view) : view_(view) { }

    HostValue scriptDidCallMissingFunction(const HostValue& name, const HostValue& arguments) override
    {
        const auto keepAlive = view_.retained<QZScriptingPluginView>();
        return view_.pluginDidCallFunctionWithArguments(name, arguments);
    }

private:
    QZScriptingPluginView& view_;
};

namespace {

[[noreturn]] void raise(ScriptEngine::Stage stage)
{
    throw VNLException(ScriptEngine::failureReason(stage));
}

// The navigator's values, in the order they are defined.
struct NavigatorValue {
    const char* name;
    HostValue value;
};

} // namespace

QZScriptingPluginView::QZScriptingPluginView() : relay_(std::make_unique<Relay>(*this)) { }

std::shared_ptr<QZScriptingPluginView> QZScriptingPluginView::create(const NSRect& frame,
    const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
    const std::vector<std::string>& attributeKeys, const std::vector<std::string>& attributeValues, bool loadManually)
{
    auto view = adopt(new QZScriptingPluginView);
    if (!view->initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(frame, package, MIMEType,
            attributeKeys, attributeValues, loadManually))
        return nullptr;
    return view;
}

QZScriptingPluginView::~QZScriptingPluginView()
{
    teardownEngine();
}

bool QZScriptingPluginView::initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(
    const NSRect& frame, const std::shared_ptr<QZNetscapePlugin>& package, const std::string& MIMEType,
    const std::vector<std::string>& attributeKeys, const std::vector<std::string>& attributeValues, bool loadManually)
{
    if (!QZNetscapePluginView::initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(frame,
            package, MIMEType, attributeKeys, attributeValues, loadManually))
        return false;
    teardownEngine();
    return true;
}

// The stop inside the base class's teardown sends willStop while the view is whole; an engine
// built after the last stop (by the host, or by a start that failed after canStart) goes here.
void QZScriptingPluginView::fini()
{
    QZNetscapePluginView::fini();
    teardownEngine();
}

JSRuntime* QZScriptingPluginView::jsRuntime()
{
    if (!jsRuntime_) {
        jsRuntime_ = ScriptEngine::runtime();
        if (!jsRuntime_)
            raise(ScriptEngine::Stage::Runtime);
    }
    return jsRuntime_;
}

JSContext* QZScriptingPluginView::context()
{
    if (!jsContext_) {
        jsRuntime();
        jsContext_ = ScriptEngine::context();
        if (!jsContext_)
            raise(ScriptEngine::Stage::Context);
    }
    return jsContext_;
}

bool QZScriptingPluginView::hasGlobalObject() const
{
    return jsGlobalObject_ && jsGlobalObject_->isLive();
}

JSObject* QZScriptingPluginView::globalObject()
{
    if (!hasGlobalObject()) {
        JSContext* cx = context();
        jsGlobalObject_ = ScriptGlobal::create(cx, relay_.get());
        if (!jsGlobalObject_)
            raise(ScriptEngine::Stage::Global);
        const ScriptGlobal::Entry entry(*jsGlobalObject_);
        // The results of dressing are ignored: the global stays as made.
        _initProperiesForGlobalObject(jsGlobalObject_->object());
        jsGlobalObject_->defineNoSuchMethod();
    }
    return jsGlobalObject_->object();
}

bool QZScriptingPluginView::_initProperiesForGlobalObject(JSObject* globalObject)
{
    JSContext* cx = jsContext_;
    if (!cx || !globalObject)
        return false;
    // The delegate answers before anything is defined: it may re-enter the view.
    const std::optional<std::string> agent = userAgent();
    JS::RootedObject global(cx, globalObject);
    JS_DefineProperty(cx, global, "window", global, JSPROP_ENUMERATE);
    JS_DefineProperty(cx, global, "top", global, JSPROP_ENUMERATE);
    JS_DefineObject(cx, global, "document", nullptr, JSPROP_ENUMERATE);
    JS::RootedObject navigator(cx, JS_DefineObject(cx, global, "navigator", nullptr, JSPROP_ENUMERATE));
    if (!navigator) {
        JS_ClearPendingException(cx);
        return false;
    }
    const NavigatorValue values[] = {
        {"appName", HostValue::string("VNL")},
        {"appVersion", HostValue::string("2.0")},
        {"platform", HostValue::string("MacIntel")},
        {"userAgent", agent ? HostValue::string(*agent) : HostValue()},
        {"cookieEnabled", HostValue::numberWithBool(true)},
    };
    JS::RootedValue value(cx);
    for (const NavigatorValue& entry : values) {
        if (ScriptValueConverter::convertNSObjectToJSVal(entry.value, &value, cx))
            JS_DefineProperty(cx, navigator, entry.name, value, JSPROP_ENUMERATE);
    }
    JS_ClearPendingException(cx);
    return true;
}

void QZScriptingPluginView::setProperyOfObjectWithNameToStringValue(const char* property, const char* objectName,
    const HostValue& value)
{
    if (!property || !objectName)
        return;
    JS::RootedObject global(context(), globalObject());
    JSContext* cx = jsContext_;
    const ScriptGlobal::Entry entry(*jsGlobalObject_);
    JS::RootedValue holder(cx);
    // A name the script removed reads as the catch-all's stub, which is no object to set on.
    if (!JS_GetProperty(cx, global, objectName, &holder) || !holder.isObject()
        || MissingFunctionCatchAll::isStub(&holder.toObject()))
        return;
    JS::RootedObject object(cx, &holder.toObject());
    JS::RootedValue text(cx);
    ScriptValueConverter::convertNSObjectToJSVal(value, &text, cx);
    // Defined, not set: a setter the movie placed there must not see the host's value.
    JS_DefineProperty(cx, object, property, text, JSPROP_ENUMERATE);
}

bool QZScriptingPluginView::canStart()
{
    const auto base = [this] { return baseURL() ? HostValue::string(baseURL()->absoluteString()) : HostValue(); };
    setProperyOfObjectWithNameToStringValue("URL", "document", base());
    setProperyOfObjectWithNameToStringValue("location", "window", base());
    return QZNetscapePluginView::canStart();
}

void QZScriptingPluginView::willStop()
{
    teardownEngine();
    QZNetscapePluginView::willStop();
}

void QZScriptingPluginView::teardownEngine()
{
    if (NPObject* window = std::exchange(windowScriptObject_, nullptr))
        NPN_ReleaseObject(window);
    jsContext_ = nullptr;
    jsRuntime_ = nullptr;
    if (jsGlobalObject_)
        jsGlobalObject_->teardown();
    jsGlobalObject_.reset();
}

NPObject* QZScriptingPluginView::windowScriptObject()
{
    if (!hasGlobalObject())
        return nullptr;
    if (!windowScriptObject_)
        windowScriptObject_ = createNewObject(jsGlobalObject_->object());
    return windowScriptObject_;
}

NPObject* QZScriptingPluginView::createNewObject(JSObject* object)
{
    if (!hasGlobalObject() || !object)
        return nullptr;
    const ScriptGlobal::Entry entry(*jsGlobalObject_);
    JS::RootedObject rooted(jsContext_, object);
    return jsGlobalObject_->wrap(rooted);
}

bool QZScriptingPluginView::_isThisOurObject(NPObject* object)
{
    return BridgeObject::fromNPObject(object) != nullptr;
}

HostValue QZScriptingPluginView::pluginDidCallFunctionWithArguments(const HostValue&, const HostValue&)
{
    return {};
}

HostValue QZScriptingPluginView::convertNPObjectToNSObject(const NPVariant* variant)
{
    return VariantConverter::convertNPObjectToNSObject(variant);
}

bool QZScriptingPluginView::convertNSObjectToNPObject(const HostValue& object, NPVariant* variant)
{
    return VariantConverter::convertNSObjectToNPObject(object, variant);
}
