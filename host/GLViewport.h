// Where an OpenGL plug-in's context comes from and what viewport it is given at each update, by the
// type of its window record.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/NPAPI.h>

#include "GLPixelRect.h"

#include <cstdint>
#include <optional>

namespace GLViewport {

enum class ContextForm {
    none,       // a window type the OpenGL model does not know: no context, at every update
    windowed,   // a child window over the view's visible rectangle
    windowless, // an off-screen buffer of the view's size
};

ContextForm contextFormForWindowType(NPWindowType type);


// The viewport of a windowed view. bounds and visible are the view's bounds and visible rectangle in
// flipped window coordinates (y down from the top of the window's frame); width and height are the
// window record's. The child window covers only the visible rectangle, so a view clipped at its
// left or its bottom gets a negative x or y (GL's y runs up from the child window's bottom).
GLPixelRect windowedViewport(const NSRect& bounds, const NSRect& visible, uint32_t width, uint32_t height);

// The viewport for the window type: windowed as above; windowless (0, 0) and the buffer's size when
// there is a buffer, else none; none for any other type.
std::optional<GLPixelRect> viewportForWindowType(NPWindowType type, const NSRect& bounds, const NSRect& visible, uint32_t width,
                                          uint32_t height, std::optional<NSSize> offscreenBuffer);

} // namespace GLViewport
