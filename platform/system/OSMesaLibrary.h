/*
 * The software renderer, opened by path on first use. Every OSMesa function the stand-ins call is
 * looked up at once; a library that lacks one counts as missing.
 */
#ifndef VANTOREL_PLATFORM_SYSTEM_OSMESALIBRARY_H
#define VANTOREL_PLATFORM_SYSTEM_OSMESALIBRARY_H

#include <Vantorel/System/CGL.h>

typedef struct OSMesaFunctions {
    void* (*createContextExt)(GLenum format, GLint depthBits, GLint stencilBits, GLint accumBits, void* shareList);
    void (*destroyContext)(void* context);
    GLboolean (*makeCurrent)(void* context, void* buffer, GLenum type, GLsizei width, GLsizei height);
    void (*pixelStore)(GLint name, GLint value);
    void* (*getProcAddress)(const char* name);
    void (*finish)(void);
} OSMesaFunctions;

/* The functions, or NULL when the library or one of them is missing (logged once per file). */
const OSMesaFunctions* OSMesaLibraryFunctions(void);
/* The handle of the open library, NULL when it could not be opened. */
void* OSMesaLibraryHandle(void);

#endif
