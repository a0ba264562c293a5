// The OpenGL, CGL and AGL functions the plug-in view calls, bound at run time on their first call.
// Each has a pointer softLink<name> whose first value is its binder init<name>: the binder looks
// the name up in its library, stores what it found in the pointer and makes the call; from then on
// calls go straight to the function. A library that cannot be opened, or a name it lacks, is logged
// once and binds the pointer to a function that answers the failure value (NULL, GL_FALSE,
// kCGLBadCodeModule, or nothing). Main thread only: the pointers are written without a lock.
//
// The libraries: AGLLibrary() is the system stand-in library, which holds the AGL and the CGL
// functions; OpenGLLibrary() is the renderer (VNLOpenGLLibraryPath()), which holds the gl*
// functions. Each is opened once, with RTLD_NOW, and never closed; a failed open is not repeated.
#pragma once

#include <Vantorel/System/AGL.h>
#include <Vantorel/System/CGL.h>

#include <type_traits>

namespace OpenGLFunctions {

void* OpenGLLibrary();
void* AGLLibrary();

// What a function whose library or name is missing answers.
template <class R>
R failureValue()
{
    if constexpr (std::is_same_v<R, CGLError>)
        return kCGLBadCodeModule;
    else
        return R{};
}

template <class F>
struct Failing;
template <class R, class... A>
struct Failing<R (*)(A...)> {
    static R answer(A...)
    {
        if constexpr (!std::is_void_v<R>)
            return failureValue<R>();
    }
};

// The function name in library, or Failing's answer (logged once per name). A NULL library is
// never searched: on glibc it stands for the global scope.
void* lookUp(void* library, const char* name);

template <class F>
F bind(void* library, const char* name)
{
    void* found = lookUp(library, name);
    return found ? reinterpret_cast<F>(found) : &Failing<F>::answer;
}

} // namespace OpenGLFunctions

#define VANTOREL_SOFT_LINK(Library, Return, Name, Parameters, Arguments) \
    inline Return init##Name Parameters; \
    inline Return (*softLink##Name) Parameters = init##Name; \
    inline Return init##Name Parameters \
    { \
        softLink##Name = OpenGLFunctions::bind<decltype(softLink##Name)>(Library(), #Name); \
        return softLink##Name Arguments; \
    }

VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, AGLPixelFormat, aglChoosePixelFormat,
                   (const AGLDevice* gdevs, GLint ndev, const GLint* attribs), (gdevs, ndev, attribs))
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, AGLContext, aglCreateContext, (AGLPixelFormat pix, AGLContext share), (pix, share))
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, void, aglDestroyPixelFormat, (AGLPixelFormat pix), (pix))
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, GLboolean, aglSetDrawable, (AGLContext ctx, AGLDrawable draw), (ctx, draw))
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, GLboolean, aglDestroyContext, (AGLContext ctx), (ctx))
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, GLboolean, aglGetCGLContext, (AGLContext ctx, void** cgl), (ctx, cgl))
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, AGLContext, aglGetCurrentContext, (), ())
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, GLboolean, aglSetCurrentContext, (AGLContext ctx), (ctx))
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, GLboolean, aglUpdateContext, (AGLContext ctx), (ctx))
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, CGLError, CGLGetOffScreen,
                   (CGLContextObj ctx, GLsizei* width, GLsizei* height, GLint* rowbytes, void** baseaddr),
                   (ctx, width, height, rowbytes, baseaddr))
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, CGLError, CGLSetOffScreen,
                   (CGLContextObj ctx, GLsizei width, GLsizei height, GLint rowbytes, void* baseaddr),
                   (ctx, width, height, rowbytes, baseaddr))
namespace OpenGLFunctions {

// A context of the first format that meets the attribute list (the format destroyed at once, no
// devices, nothing shared), or NULL.
AGLContext makeContext(const GLint* attributes);
// The CGL object of a context, as aglGetCGLContext answers it; NULL when that fails.
CGLContextObj cglContextOf(AGLContext context);

} // namespace OpenGLFunctions

VANTOREL_SOFT_LINK(OpenGLFunctions::OpenGLLibrary, void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height),
                   (x, y, width, height))
