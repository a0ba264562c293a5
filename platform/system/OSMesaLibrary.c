/*
 * Opens the library at the chosen path on the first request and fills a table of its functions,
 * handed out only if every lookup succeeded. The tried flag keeps a failure as well as a success,
 * so neither is repeated until VNLSetOpenGLLibraryPath resets the state. A library that opens but
 * lacks a function still answers its handle, and VNLGLGetProcAddress still searches it with dlsym.
 */
#include "OSMesaLibrary.h"

#include "SystemLog.h"

#include <Vantorel/System/OpenGLLibrary.h>

#include <dlfcn.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>

static const char kDefaultPath[] = "/usr/lib/x86_64-linux-gnu/libOSMesa.so.8";

/* Main thread only, as every OpenGL stand-in. */
static char* chosenPath;
static bool tried;
static void* handle;
static OSMesaFunctions functions;
static bool complete;

const char* VNLOpenGLLibraryPath(void)
{
    return chosenPath ? chosenPath : kDefaultPath;
}

void VNLSetOpenGLLibraryPath(const char* path)
{
    free(chosenPath);
    /* NULL goes back to the default path. */
    chosenPath = path ? strdup(path) : NULL;
    /* The old handle stays open: contexts made with it still call into it. */
    tried = false;
    handle = NULL;
    complete = false;
}

static bool lookUp(void** slot, const char* name)
{
    *slot = dlsym(handle, name);
    if (!*slot)
        SystemLog("OpenGL library %s has no %s: no OpenGL contexts", VNLOpenGLLibraryPath(), name);
    return *slot != NULL;
}

static void openOnce(void)
{
    if (tried)
        return;
    tried = true;
    handle = dlopen(VNLOpenGLLibraryPath(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        /* On glibc a NULL handle is the global scope: nothing may be looked up in it. */
        SystemLog("cannot open the OpenGL library: %s", dlerror());
        return;
    }
    /* The chain stops at the first missing function, so one opening logs at most one. */
    complete = lookUp((void**)&functions.createContextExt, "OSMesaCreateContextExt")
        && lookUp((void**)&functions.destroyContext, "OSMesaDestroyContext")
        && lookUp((void**)&functions.makeCurrent, "OSMesaMakeCurrent")
        && lookUp((void**)&functions.pixelStore, "OSMesaPixelStore")
        && lookUp((void**)&functions.getProcAddress, "OSMesaGetProcAddress");
    if (complete) {
        /* Asked through the library's own lookup, so getProcAddress must have been found first. */
        functions.finish = (void (*)(void))functions.getProcAddress("glFinish");
        if (!functions.finish) {
            SystemLog("OpenGL library %s has no %s: no OpenGL contexts", VNLOpenGLLibraryPath(), "glFinish");
            complete = false;
        }
    }
}

const OSMesaFunctions* OSMesaLibraryFunctions(void)
{
    openOnce();
    return complete ? &functions : NULL;
}

void* OSMesaLibraryHandle(void)
{
    openOnce();
    return handle;
}

void* VNLGLGetProcAddress(const char* name)
{
    if (!name || !OSMesaLibraryHandle())
        return NULL;
    void* function = dlsym(handle, name);
    /* Without complete, the table may be unfilled or still hold pointers from an earlier library. */
    if (!function && complete)
        function = functions.getProcAddress(name);
    return function;
}
