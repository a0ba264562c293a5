#include "GLContext.h"

#include "HandleRegistry.h"
#include "SystemLog.h"

#include <GL/osmesa.h>

#include <stddef.h>

_Static_assert(VNL_GL_MAX_CONTEXTS == kVNLHandleRegistryCapacity, "the live contexts are one registry");

static VNLHandleRegistry liveContexts = VNL_HANDLE_REGISTRY_INITIALIZER;
static _Thread_local struct _CGLContextObject* currentContext;

static void keep(void* record, void* context)
{
    (void)record;
    (void)context;
}

bool GLContextIsLive(const struct _CGLContextObject* context)
{
    return context && VNLHandleRegistryUse(&liveContexts, context, keep, NULL);
}

bool GLContextAddLive(struct _CGLContextObject* context)
{
    return VNLHandleRegistryAdd(&liveContexts, context, context);
}

void GLContextRemoveLive(struct _CGLContextObject* context)
{
    VNLHandleRegistryRemove(&liveContexts, context);
}

static bool hasTarget(const struct _CGLContextObject* context)
{
    return context->target.baseAddress && context->target.width > 0 && context->target.height > 0;
}

static void unbind(void)
{
    if (!currentContext)
        return;
    /* The renderer may still be writing: the pixels must be complete before anyone reads them. */
    const OSMesaFunctions* library = currentContext->library;
    if (hasTarget(currentContext))
        library->finish();
    library->makeCurrent(NULL, NULL, 0, 0, 0);
    currentContext = NULL;
}

bool GLContextMakeCurrent(struct _CGLContextObject* context)
{
    unbind();
    if (!context)
        return true;
    currentContext = context;
    if (!hasTarget(context))
        return true; /* current, drawing nowhere until it gets a target */
    const VNLGLSurface* target = &context->target;
    if (!context->library->makeCurrent(context->mesa, target->baseAddress, GL_UNSIGNED_BYTE, target->width, target->height)) {
        SystemLog("the renderer refused a buffer of %d x %d", target->width, target->height);
        currentContext = NULL;
        return false;
    }
    context->library->pixelStore(OSMESA_ROW_LENGTH, target->rowBytes / 4);
    context->library->pixelStore(OSMESA_Y_UP, 0);
    return true;
}

struct _CGLContextObject* GLContextCurrent(void)
{
    return currentContext;
}

bool GLContextTargetChanged(struct _CGLContextObject* context)
{
    return context != currentContext || GLContextMakeCurrent(context);
}
