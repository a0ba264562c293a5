// Category NPPCallbacks: the view's answers to its plug-in, on which the browser functions land:
// URL requests, the refused stream calls, status and user agent, the values the plug-in reads and
// sets, redisplay requests, and the NPRuntime answers of a view without script objects.
#include <Vantorel/QZNetscapePluginView.h>

#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePluginStream.h>
#include <Vantorel/System/CoreGraphics.h>
#include <Vantorel/System/QuickDraw.h>

#include "host/BrowserFunctions.h"
#include "host/PluginTargetNames.h"
#include "host/PluginURLRequest.h"

#include <cstdint>

namespace {

// The delegate's answers to a plug-in's URL request that make a stream.
constexpr long viewLoadsRequest = 1;
constexpr long hostLoadsRequest = 2;
constexpr const char deliverStreamSelector[] = "_deliverStreamToDelegate";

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

// ---- URL requests of the plug-in

NPError QZNetscapePluginView::getURLTarget(const char* url, const char* target)
{
    return loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(url, target, nullptr, false, false, 0, nullptr,
        false);
}

NPError QZNetscapePluginView::getURLNotifyTargetNotifyData(const char* url, const char* target, void* notifyData)
{
    return loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(url, target, notifyData, true, false, 0, nullptr,
        false);
}

NPError QZNetscapePluginView::postURLTargetLenBufFile(const char* url, const char* target, uint32_t len,
                                                      const char* buf, NPBool file)
{
    return loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(url, target, nullptr, false, true, len, buf, file);
}

NPError QZNetscapePluginView::postURLNotifyTargetLenBufFileNotifyData(const char* url, const char* target, uint32_t len,
                                                                      const char* buf, NPBool file, void* notifyData)
{
    return loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(url, target, notifyData, true, true, len, buf,
        file);
}

NPError QZNetscapePluginView::loadURLTargetNotifyDataSendNotificationIsPostLenBufFile(const char* url,
    const char* target, void* notifyData, bool sendNotification, bool isPost, uint32_t len, const char* buf,
    NPBool file)
{
    const auto self = retained<QZNetscapePluginView>();
    const PluginURLRequest prepared = PluginURLRequest::prepare(url, target, baseURL_, isPost, len, buf, file);
    if (!prepared)
        return prepared.error;
    // A copy: the host may change or clear its delegate from inside the message.
    auto shouldLoad = delegate_ ? delegate_->netscapeViewShouldLoadRequestOnTarget : nullptr;
    if (!shouldLoad)
        return NPERR_GENERIC_ERROR;
    const uint64_t askingInstance = instanceGeneration_;
    const long answer = shouldLoad(*this, prepared.request, prepared.target);
    if (answer != viewLoadsRequest && answer != hostLoadsRequest)
        return NPERR_GENERIC_ERROR;
    if (answer == viewLoadsRequest && prepared.target != PluginTargetNames::NoTarget)
        return NPERR_INVALID_PARAM;
    // The delegate may have stopped the view (at once, or when the plug-in's call returns) or
    // started another instance: the stream is only for the instance that asked, while it lives.
    const bool instanceLives = instanceGeneration_ == askingInstance && phase_ != Phase::stopPending
        && phase_ != Phase::stopAfterNew;
    // Made from the request as the delegate left it.
    auto stream = QZNetscapePluginStream::create(prepared.request, instanceLives ? plugin_ : nullptr, notifyData,
        sendNotification);
    if (!stream)
        return NPERR_INVALID_URL;
    addStream(stream);
    if (answer == viewLoadsRequest) {
        stream->start();
        return NPERR_NO_ERROR;
    }
    // Never within the plug-in's call; the view's stop cancels it with its other deferred calls.
    NSRunLoop::currentRunLoop().performSelector(self, deliverStreamSelector,
        [this, stream] { _deliverStreamToDelegate(stream); }, 0, stream.get());
    return NPERR_NO_ERROR;
}

std::shared_ptr<NSURL> QZNetscapePluginView::normalizedURL(const char* url) const
{
    return PluginURLRequest::normalizedURL(url, baseURL_);
}

int QZNetscapePluginView::targetFromString(std::optional<std::string_view> name)
{
    return PluginTargetNames::targetFromString(name);
}

void QZNetscapePluginView::_deliverStreamToDelegate(const std::shared_ptr<QZNetscapePluginStream>& stream)
{
    if (!stream || stream->isTerminated())
        return;
    const auto self = retained<QZNetscapePluginView>();
    auto loadStream = delegate_ ? delegate_->netscapeViewLoadStream : nullptr;
    if (loadStream) {
        loadStream(*this, stream);
        return;
    }
    // Nobody would ever feed it: end it now rather than leave the plug-in waiting until the view stops.
    stream->cancelLoadAndDestroyStreamWithError(NSError::errorWithDomainCode(NSURLErrorDomain, NSURLErrorCancelled));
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
    // A copy, as for every delegate message: the host may change its delegate from inside it.
    if (auto message = delegate_ ? delegate_->userAgentStringForNetscapeView : nullptr)
        return message(*this);
    return std::string(builtInUserAgent);
}

// ---- Variables

NPError QZNetscapePluginView::getVariableValue(NPNVariable variable, void* value)
{
    if (!value)
        return NPERR_GENERIC_ERROR;
    switch (variable) {
    case NPNVpluginDrawingModel:
        *static_cast<int32_t*>(value) = drawingModel_;
        return NPERR_NO_ERROR;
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

NPError QZNetscapePluginView::setVariableValue(NPPVariable variable, void* value)
{
    const auto number = reinterpret_cast<uintptr_t>(value);
    switch (variable) {
    case NPPVpluginTransparentBool:
        isTransparent_ = number != 0;
        if (superview())
            superview()->setNeedsDisplay(true);
        setNeedsDisplay(true);
        return NPERR_NO_ERROR;
    case NPPVpluginDrawingModel: {
        // The model is chosen once, while this view's own NPP_New runs.
        const bool inNew = phase_ == Phase::starting || phase_ == Phase::stopAfterNew;
        if (currentPluginView() != this || !inNew || number > NPDrawingModelOpenGL)
            return NPERR_GENERIC_ERROR;
        drawingModel_ = static_cast<NPDrawingModel>(number);
        return NPERR_NO_ERROR;
    }
    case NPPVpluginWindowBool: {
        const NPWindowType type = number ? NPWindowTypeWindow : NPWindowTypeDrawable;
        if (type != window_.type) {
            window_.type = type;
            setNeedsDisplay(true);
        }
        return NPERR_NO_ERROR;
    }
    default:
        return NPERR_GENERIC_ERROR;
    }
}

// ---- Redisplay requests

void QZNetscapePluginView::invalidateRect(NPRect* rect)
{
    if (!rect)
        return;
    const double left = rect->left;
    const double top = rect->top;
    setNeedsDisplayInRect(NSMakeRect(left, top, double(rect->right) - left, double(rect->bottom) - top));
}

// A QuickDraw region for QuickDraw plug-ins, a path for the others; a handle that is neither
// (or one already disposed of) names no rectangle.
void QZNetscapePluginView::invalidateRegion(RgnHandle region)
{
    NSRect rect = NSZeroRect;
    if (drawingModel_ == NPDrawingModelQuickDraw) {
        Rect bounds;
        GetRegionBounds(region, &bounds);
        rect = NSMakeRect(bounds.left, bounds.top, double(bounds.right) - bounds.left, double(bounds.bottom) - bounds.top);
    } else if (drawingModel_ == NPDrawingModelCoreGraphics || drawingModel_ == NPDrawingModelOpenGL) {
        const CGRect box = CGPathGetBoundingBox(reinterpret_cast<CGPathRef>(region));
        if (!CGRectIsNull(box))
            rect = NSMakeRect(box.origin.x, box.origin.y, box.size.width, box.size.height);
    }
    setNeedsDisplayInRect(rect);
}

void QZNetscapePluginView::forceRedraw()
{
    setNeedsDisplay(true);
    if (window())
        window()->displayIfNeeded();
}

// ---- NPRuntime: the plain view has no script objects.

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
