/*
 * Chooses the context form from the window type and computes the matching viewport. The windowed
 * form depends on the view's rectangles and the window record's size, the windowless form on the
 * off-screen buffer alone.
 */
#include "GLViewport.h"

#include "host/PluginCoordinates.h"

#include <cmath>
#include <limits>

namespace GLViewport {
namespace {

// glViewport takes GLsizei sides: a window record's size of 2^31 or more cannot be passed.
int32_t side(uint32_t value)
{
    // Larger values are clamped, since a plain conversion would turn them negative.
    return value > uint32_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() : int32_t(value);
}

} // namespace

ContextForm contextFormForWindowType(NPWindowType type)
{
    switch (type) {
    case NPWindowTypeWindow:
        return ContextForm::windowed;
    case NPWindowTypeDrawable:
        return ContextForm::windowless;
    default:
        return ContextForm::none;
    }
}

GLPixelRect windowedViewport(const NSRect& bounds, const NSRect& visible, uint32_t width, uint32_t height)
{
    // If bounds span y 100 to 300 but only 100 to 250 is visible, y is 250 - 300 = -50: the child
    // window's bottom lies 50 above the view's. The size stays unclipped.
    return {PluginCoordinates::toInt32(NSMinX(bounds) - NSMinX(visible)), PluginCoordinates::toInt32(NSMaxY(visible) - NSMaxY(bounds)), side(width),
            side(height)};
}

std::optional<GLPixelRect> viewportForWindowType(NPWindowType type, const NSRect& bounds, const NSRect& visible, uint32_t width,
                                          uint32_t height, std::optional<NSSize> offscreenBuffer)
{
    switch (contextFormForWindowType(type)) {
    case ContextForm::windowed:
        return windowedViewport(bounds, visible, width, height);
    case ContextForm::windowless:
        if (!offscreenBuffer)
            return std::nullopt;
        return GLPixelRect{0, 0, PluginCoordinates::toInt32(offscreenBuffer->width), PluginCoordinates::toInt32(offscreenBuffer->height)};
    case ContextForm::none:
        break;
    }
    return std::nullopt;
}

} // namespace GLViewport
