/*
 * Holds an image as a size plus bitmap representations, draws the first of them, and lets callers
 * draw into it between lockFocus() and unlockFocus(). Pixels pass through temporary cairo
 * surfaces. A focus session works on a copy of the rep that is stored back only at unlock, so
 * drawing the image in the meantime shows the old picture.
 */
#include <Vantorel/Cocoa/NSImage.h>

#include "BitmapSurface.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

std::optional<cairo_operator_t> cairoOperator(NSCompositingOperation operation)
{
    switch (operation) {
    case NSCompositeClear: return CAIRO_OPERATOR_CLEAR;
    case NSCompositeCopy: return CAIRO_OPERATOR_SOURCE;
    case NSCompositeSourceOver: return CAIRO_OPERATOR_OVER;
    case NSCompositeSourceIn: return CAIRO_OPERATOR_IN;
    case NSCompositeSourceOut: return CAIRO_OPERATOR_OUT;
    case NSCompositeSourceAtop: return CAIRO_OPERATOR_ATOP;
    case NSCompositeDestinationOver: return CAIRO_OPERATOR_DEST_OVER;
    case NSCompositeDestinationIn: return CAIRO_OPERATOR_DEST_IN;
    case NSCompositeDestinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case NSCompositeDestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case NSCompositeXOR: return CAIRO_OPERATOR_XOR;
    // Cairo has no operator of this name, so darken stands in; highlight below paints like
    // source-over.
    case NSCompositePlusDarker: return CAIRO_OPERATOR_DARKEN;
    case NSCompositeHighlight: return CAIRO_OPERATOR_OVER;
    case NSCompositePlusLighter: return CAIRO_OPERATOR_ADD;
    }
    // Reached only by a value outside the cases above, for which the caller draws nothing.
    return std::nullopt;
}

} // namespace

std::shared_ptr<NSImage> NSImage::imageWithSize(const NSSize& size)
{
    // The negated test also refuses NaN. A zero size is allowed, but lockFocus() gives null for
    // it.
    if (!(size.width >= 0 && size.height >= 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return nullptr;
    std::shared_ptr<NSImage> image(new NSImage);
    image->size_ = size;
    return image;
}

NSImage::~NSImage()
{
    // An image destroyed while focused still stores its picture and frees the cairo objects.
    if (focusContext_)
        unlockFocus();
}

void NSImage::addRepresentation(const std::shared_ptr<NSBitmapImageRep>& rep)
{
    if (rep)
        representations_.push_back(rep);
}

void NSImage::removeRepresentation(const std::shared_ptr<NSBitmapImageRep>& rep)
{
    // Removes each occurrence, as the same rep can have been added more than once.
    std::erase(representations_, rep);
}

void NSImage::drawInRectFromRectOperationFraction(CGContextRef context, const NSRect& rect, const NSRect& fromRect,
                                                  NSCompositingOperation operation, double fraction) const
{
    const std::optional<cairo_operator_t> cairoOperation = cairoOperator(operation);
    // A fraction of 0, below 0 or NaN draws nothing; one above 1 is cut to 1 further down.
    if (!context || representations_.empty() || !cairoOperation || !(fraction > 0))
        return;
    // A zero source rectangle stands for the whole image.
    const NSRect source = fromRect == NSZeroRect ? NSRect{{0, 0}, size_} : fromRect;
    cairo_surface_t* surface = BitmapSurface::copyOfRep(*representations_.front());
    if (!surface)
        return;
    BitmapSurface::paint(context, surface, size_, rect, source, *cairoOperation, std::min(fraction, 1.0));
    cairo_surface_destroy(surface);
}

CGContextRef NSImage::lockFocus()
{
    // Focus doesn't nest: a second lock returns the same context, and the first unlock ends it.
    if (focusContext_)
        return focusContext_;
    if (representations_.empty()) {
        // Beyond the largest rep no rep is made; the bound also keeps the casts defined.
        const double limit = NSBitmapImageRep::kMaxDimension;
        // Sizes round up to whole pixels: 10.5 by 20 gets a rep of 11 by 20.
        const int width = static_cast<int>(std::ceil(std::min(size_.width, limit + 1)));
        const int height = static_cast<int>(std::ceil(std::min(size_.height, limit + 1)));
        addRepresentation(NSBitmapImageRep::imageRepWithBitmapDataPlanes(nullptr, width, height, 8, 4, true, false,
                                                                         NSDeviceRGBColorSpace, 0, 0, 0));
    }
    // The list can still be empty, as a rep that couldn't be made isn't added. The size test also
    // protects the divisions below from zero.
    if (representations_.empty() || NSIsEmptyRect({{0, 0}, size_}))
        return nullptr;
    const NSBitmapImageRep& rep = *representations_.front();
    focusSurface_ = BitmapSurface::copyOfRep(rep);
    if (!focusSurface_)
        return nullptr;
    // This reference keeps the rep alive until unlockFocus(), even if it is removed from the image
    // meanwhile.
    focusRep_ = representations_.front();
    focusContext_ = cairo_create(focusSurface_);
    // Image coordinates: y-up from the bottom left, the image's size over the rep's pixels.
    cairo_translate(focusContext_, 0, rep.pixelsHigh());
    // For a size of 100 by 50 over 200 by 100 pixels the scale is 2 and -2, so y = 0 maps to row
    // 100 and y = 50 to row 0.
    cairo_scale(focusContext_, rep.pixelsWide() / size_.width, -rep.pixelsHigh() / size_.height);
    return focusContext_;
}

void NSImage::unlockFocus()
{
    if (!focusContext_)
        return;
    cairo_destroy(focusContext_);
    focusContext_ = nullptr;
    // The rep that was focused gets the picture, even if the caller reordered the representations.
    BitmapSurface::storeIntoRep(focusSurface_, *std::exchange(focusRep_, nullptr));
    cairo_surface_destroy(focusSurface_);
    focusSurface_ = nullptr;
}
