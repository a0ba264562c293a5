#include "GLViewport.h"

#include <cmath>
#include <limits>

namespace GLViewport {
namespace {

// Toward zero, NaN as 0, out of range clamped (a plain cast would be undefined there).
int32_t truncatedInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// glViewport takes GLsizei sides: a window record's size of 2^31 or more cannot be passed.
int32_t side(uint32_t value)
{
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
    return {truncatedInt32(NSMinX(bounds) - NSMinX(visible)), truncatedInt32(NSMaxY(visible) - NSMaxY(bounds)), side(width),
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
        return GLPixelRect{0, 0, truncatedInt32(offscreenBuffer->width), truncatedInt32(offscreenBuffer->height)};
    case ContextForm::none:
        break;
    }
    return std::nullopt;
}

} // namespace GLViewport
