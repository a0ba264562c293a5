/*
 * Wraps cairo contexts and keeps the current one in a process-wide slot, with a stack for saving
 * and restoring it. A wrapper retains its port from construction to destruction. Saves and
 * restores must be paired, as each moves both the stack and the port's own state. The slot and the
 * stack have no lock, so their users must not run at the same time.
 */
#include <Vantorel/Cocoa/NSGraphicsContext.h>

#include <vector>

namespace {

// Set on the surface of every window's backing store.
const cairo_user_data_key_t screenSurfaceKey{};

std::shared_ptr<NSGraphicsContext>& current()
{
    static std::shared_ptr<NSGraphicsContext> context;
    return context;
}

std::vector<std::shared_ptr<NSGraphicsContext>>& savedContexts()
{
    static std::vector<std::shared_ptr<NSGraphicsContext>> stack;
    return stack;
}

} // namespace

NSGraphicsContext::NSGraphicsContext(CGContextRef port, bool flipped) : port_(CGContextRetain(port)), flipped_(flipped)
{
}

NSGraphicsContext::~NSGraphicsContext()
{
    CGContextRelease(port_);
}

std::shared_ptr<NSGraphicsContext> NSGraphicsContext::graphicsContextWithGraphicsPortFlipped(CGContextRef port, bool flipped)
{
    return port ? std::shared_ptr<NSGraphicsContext>(new NSGraphicsContext(port, flipped)) : nullptr;
}

std::shared_ptr<NSGraphicsContext> NSGraphicsContext::graphicsContextWithWindowSurface(cairo_surface_t* surface)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    // Only the key's address and a non-null value matter here. The mark sits on the surface, so
    // isDrawingToScreen() finds it through any context that targets it.
    cairo_surface_set_user_data(surface, &screenSurfaceKey, surface, nullptr);
    cairo_t* port = cairo_create(surface);
    // On a surface 100 pixels high, y = 0 maps to the bottom edge and y = 100 to the top.
    cairo_translate(port, 0, cairo_image_surface_get_height(surface));
    cairo_scale(port, 1, -1);
    auto context = graphicsContextWithGraphicsPortFlipped(port, false);
    // The wrapper has retained the port, so this leaves it as the sole owner.
    cairo_destroy(port);
    return context;
}

bool NSGraphicsContext::isDrawingToScreen() const
{
    return cairo_surface_get_user_data(cairo_get_target(port_), &screenSurfaceKey) != nullptr;
}

std::shared_ptr<NSGraphicsContext> NSGraphicsContext::currentContext()
{
    return current();
}

void NSGraphicsContext::setCurrentContext(const std::shared_ptr<NSGraphicsContext>& context)
{
    current() = context;
}

void NSGraphicsContext::saveGraphicsState()
{
    // A null current context is pushed as well, which keeps later restores matched to their saves.
    savedContexts().push_back(current());
    if (current())
        CGContextSaveGState(current()->graphicsPort());
}

void NSGraphicsContext::restoreGraphicsState()
{
    if (savedContexts().empty())
        return;
    // The state goes back into the context it was saved from, even if another became current.
    current() = std::move(savedContexts().back());
    savedContexts().pop_back();
    if (current())
        CGContextRestoreGState(current()->graphicsPort());
}

bool NSGraphicsContext::currentContextDrawingToScreen()
{
    return current() && current()->isDrawingToScreen();
}
