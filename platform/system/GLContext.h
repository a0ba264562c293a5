/*
 * The record behind an AGL context and its CGL object, shared by AGL.c and CGL.c. A context renders
 * into at most one target: an off-screen buffer, or the pixels of a drawable (a port).
 */
#ifndef VANTOREL_PLATFORM_SYSTEM_GLCONTEXT_H
#define VANTOREL_PLATFORM_SYSTEM_GLCONTEXT_H

#include "OSMesaLibrary.h"

#include <Vantorel/System/AGL.h>
#include <Vantorel/System/OpenGLLibrary.h>

#include <stdbool.h>

struct _CGLContextObject {
    void* mesa;
    const OSMesaFunctions* library;
    /* The buffer rendered into: the off-screen buffer, or the drawable's pixels as last asked. */
    VNLGLSurface target;
    bool offScreen;
    AGLDrawable drawable;
};

struct __AGLContextRec {
    struct _CGLContextObject cgl;
};

/*
 * Whether the pointer is a context that exists (hostile callers pass anything). At most
 * VNL_GL_MAX_CONTEXTS contexts live at once: adding answers false beyond that.
 */
bool GLContextIsLive(const struct _CGLContextObject* context);
bool GLContextAddLive(struct _CGLContextObject* context);
void GLContextRemoveLive(struct _CGLContextObject* context);

/*
 * Makes the context current on this thread and binds the renderer to its target (NULL: none
 * current). The context that was current finishes its rendering first. Answers false when the
 * renderer refuses the target; nothing is current then.
 */
bool GLContextMakeCurrent(struct _CGLContextObject* context);
struct _CGLContextObject* GLContextCurrent(void);
/* After the target of a context changed: binds the current one to its new target. */
bool GLContextTargetChanged(struct _CGLContextObject* context);

#endif
