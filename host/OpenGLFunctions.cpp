#include "OpenGLFunctions.h"

#include <Vantorel/Cocoa/NSLog.h>
#include <Vantorel/System/OpenGLLibrary.h>

#include <dlfcn.h>
#include <link.h>

namespace OpenGLFunctions {
namespace {

// The stand-in library is already loaded (the framework links it): opening it by its name finds
// that copy.
constexpr const char* kStandInLibrary = "libVantorelSystem.so";

void* open(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW);
    if (!handle)
        NSLog("cannot open %s: %s", path, dlerror());
    return handle;
}

} // namespace

void* OpenGLLibrary()
{
    static void* const handle = open(VNLOpenGLLibraryPath());
    return handle;
}

void* AGLLibrary()
{
    static void* const handle = open(kStandInLibrary);
    return handle;
}

void* lookUp(void* library, const char* name)
{
    if (!library) {
        NSLog("%s: its library could not be opened, its calls fail", name);
        return nullptr;
    }
    void* found = dlsym(library, name);
    if (!found) {
        link_map* file = nullptr;
        dlinfo(library, RTLD_DI_LINKMAP, &file);
        NSLog("%s is not in %s: its calls fail", name, file ? file->l_name : "its library");
    }
    return found;
}

AGLContext makeContext(const GLint* attributes)
{
    AGLPixelFormat format = softLinkaglChoosePixelFormat(nullptr, 0, attributes);
    if (!format)
        return nullptr;
    AGLContext context = softLinkaglCreateContext(format, nullptr);
    softLinkaglDestroyPixelFormat(format);
    return context;
}

CGLContextObj cglContextOf(AGLContext context)
{
    void* cgl = nullptr;
    if (!softLinkaglGetCGLContext(context, &cgl))
        return nullptr;
    return static_cast<CGLContextObj>(cgl);
}

} // namespace OpenGLFunctions
