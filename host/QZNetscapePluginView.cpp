#include <Vantorel/QZNetscapePluginView.h>

#include "host/BrowserFunctions.h"

namespace {

QZNetscapePluginView* CurrentPluginView = nullptr;

void setVoidResult(NPVariant* result)
{
    if (!result)
        return;
    result->type = NPVariantType_Void;
    result->value.objectValue = nullptr;
}

} // namespace

const char* const QZNetscapePluginView::builtInUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_7_1) AppleWebKit/534.48.3 (KHTML, like Gecko) "
    "Version/5.1 Safari/534.48.3";

std::shared_ptr<QZNetscapePluginView> QZNetscapePluginView::create()
{
    std::shared_ptr<QZNetscapePluginView> view(new QZNetscapePluginView);
    view->init();
    return view;
}

QZNetscapePluginView::~QZNetscapePluginView()
{
    // A view that goes away while it is still named current must not be found by a later call.
    if (CurrentPluginView == this)
        CurrentPluginView = nullptr;
}

void QZNetscapePluginView::init()
{
}

QZNetscapePluginView* QZNetscapePluginView::currentPluginView()
{
    return CurrentPluginView;
}

void QZNetscapePluginView::setCurrentPluginView(QZNetscapePluginView* view)
{
    CurrentPluginView = view;
}

// ---- URL requests: answered by the request machinery of the view once it runs instances.

NPError QZNetscapePluginView::getURLTarget(const char*, const char*)
{
    return NPERR_GENERIC_ERROR;
}

NPError QZNetscapePluginView::getURLNotifyTargetNotifyData(const char*, const char*, void*)
{
    return NPERR_GENERIC_ERROR;
}

NPError QZNetscapePluginView::postURLTargetLenBufFile(const char*, const char*, uint32_t, const char*, NPBool)
{
    return NPERR_GENERIC_ERROR;
}

NPError QZNetscapePluginView::postURLNotifyTargetLenBufFileNotifyData(const char*, const char*, uint32_t,
                                                                      const char*, NPBool, void*)
{
    return NPERR_GENERIC_ERROR;
}

// ---- Streams the plug-in would send to the browser.

NPError QZNetscapePluginView::newStreamTargetStream(NPMIMEType, const char*, NPStream**)
{
    return NPERR_GENERIC_ERROR;
}

NPError QZNetscapePluginView::writeLenBuffer(NPStream*, int32_t, void*)
{
    return NPERR_GENERIC_ERROR;
}

NPError QZNetscapePluginView::destroyStreamReason(NPStream*, NPReason)
{
    return NPERR_GENERIC_ERROR;
}

void QZNetscapePluginView::status(const char*)
{
}

std::optional<std::string> QZNetscapePluginView::userAgent()
{
    return std::string(builtInUserAgent);
}

// ---- Variables. The drawing model, transparency and window flag need the view's instance state
// and are answered once the view runs instances; the rest needs no state.

NPError QZNetscapePluginView::getVariableValue(NPNVariable variable, void* value)
{
    if (!value)
        return NPERR_GENERIC_ERROR;
    switch (variable) {
    case NPNVsupportsQuickDrawBool:
    case NPNVsupportsCoreGraphicsBool:
    case NPNVsupportsOpenGLBool:
        *static_cast<NPBool*>(value) = true;
        return NPERR_NO_ERROR;
    case NPNVWindowNPObject:
    case NPNVPluginElementNPObject: {
        NPObject* object = windowScriptObject();
        if (object)
            NPN_RetainObject(object);
        *static_cast<NPObject**>(value) = object;
        return NPERR_NO_ERROR;
    }
    default:
        return NPERR_GENERIC_ERROR;
    }
}

NPError QZNetscapePluginView::setVariableValue(NPPVariable, void*)
{
    return NPERR_GENERIC_ERROR;
}

// ---- Redisplay requests: the view has nothing to redisplay until it is shown.

void QZNetscapePluginView::invalidateRect(NPRect*)
{
}

void QZNetscapePluginView::invalidateRegion(RgnHandle)
{
}

void QZNetscapePluginView::forceRedraw()
{
}

// ---- NPRuntime.

NPObject* QZNetscapePluginView::windowScriptObject()
{
    return nullptr;
}

bool QZNetscapePluginView::invokeMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(
    NPIdentifier, NPObject*, const NPVariant*, uint32_t, NPVariant* result)
{
    setVoidResult(result);
    return false;
}

bool QZNetscapePluginView::invokeDefaultMethodOfObjectWithArgumentsArgumentsCountWithReturnValue(
    NPObject*, const NPVariant*, uint32_t, NPVariant* result)
{
    setVoidResult(result);
    return false;
}

bool QZNetscapePluginView::evaluateScriptOfObjectWithReturnValue(NPString*, NPObject*, NPVariant* result)
{
    setVoidResult(result);
    return false;
}

bool QZNetscapePluginView::getPropertyOfObjectWithReturnValue(NPIdentifier, NPObject*, NPVariant* result)
{
    setVoidResult(result);
    return false;
}

bool QZNetscapePluginView::setPropertyOfObjectToValue(NPIdentifier, NPObject*, const NPVariant*)
{
    return false;
}

bool QZNetscapePluginView::removePropertyOfObject(NPIdentifier, NPObject*)
{
    return false;
}

bool QZNetscapePluginView::isObjectHasProperty(NPObject*, NPIdentifier)
{
    return false;
}

bool QZNetscapePluginView::isObjectHasMethod(NPObject*, NPIdentifier)
{
    return false;
}
