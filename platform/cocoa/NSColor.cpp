/*
 * Makes colors tagged with a color space name, converts them between spaces and installs them as
 * the source of a cairo context. Components are clamped to 0..1 on construction, and a changed
 * color is a new object, so shared ones can be passed around freely. A white color keeps its level
 * in the first component; a pattern color keeps zeros there and carries an image. Drawing takes
 * whatever is neither RGB nor white for a pattern, so such a color must have its image.
 */
#include <Vantorel/Cocoa/NSColor.h>

#include <Vantorel/Cocoa/NSImage.h>

#include <cairo.h>

#include <cmath>
#include <utility>

namespace {

double clampComponent(double value)
{
    // Comparisons with NaN are false, so the negated test catches it; "value <= 0" would let it
    // through and the last line would turn it into 1.
    if (!(value > 0))
        return 0; // NaN included
    return value < 1 ? value : 1;
}

} // namespace

NSColor::NSColor(std::string space, double c0, double c1, double c2, double alpha)
    : colorSpaceName_(std::move(space))
    , c0_(clampComponent(c0))
    , c1_(clampComponent(c1))
    , c2_(clampComponent(c2))
    , alpha_(clampComponent(alpha))
{
}

std::shared_ptr<NSColor> NSColor::make(std::string space, double c0, double c1, double c2, double alpha)
{
    return std::shared_ptr<NSColor>(new NSColor(std::move(space), c0, c1, c2, alpha));
}

std::shared_ptr<NSColor> NSColor::colorWithCalibratedRedGreenBlueAlpha(double red, double green, double blue, double alpha)
{
    return make(NSCalibratedRGBColorSpace, red, green, blue, alpha);
}

std::shared_ptr<NSColor> NSColor::colorWithDeviceRedGreenBlueAlpha(double red, double green, double blue, double alpha)
{
    return make(NSDeviceRGBColorSpace, red, green, blue, alpha);
}

std::shared_ptr<NSColor> NSColor::colorWithCalibratedWhiteAlpha(double white, double alpha)
{
    return make(NSCalibratedWhiteColorSpace, white, 0, 0, alpha);
}

std::shared_ptr<NSColor> NSColor::colorWithPatternImage(const std::shared_ptr<NSImage>& image)
{
    if (!image || NSIsEmptyRect({{0, 0}, image->size()}))
        return nullptr;
    auto color = make(NSPatternColorSpace, 0, 0, 0, 1);
    color->patternImage_ = image;
    return color;
}

// Each named color is built on the first call and then shared by all callers; the initialization
// of a local static is thread-safe.
#define VANTOREL_NAMED_COLOR(name, expression) \
    std::shared_ptr<NSColor> NSColor::name() \
    { \
        static const std::shared_ptr<NSColor> color = expression; \
        return color; \
    }

VANTOREL_NAMED_COLOR(blackColor, colorWithCalibratedWhiteAlpha(0, 1))
VANTOREL_NAMED_COLOR(whiteColor, colorWithCalibratedWhiteAlpha(1, 1))
VANTOREL_NAMED_COLOR(grayColor, colorWithCalibratedWhiteAlpha(0.5, 1))
VANTOREL_NAMED_COLOR(clearColor, colorWithCalibratedWhiteAlpha(0, 0))
VANTOREL_NAMED_COLOR(redColor, colorWithCalibratedRedGreenBlueAlpha(1, 0, 0, 1))
VANTOREL_NAMED_COLOR(greenColor, colorWithCalibratedRedGreenBlueAlpha(0, 1, 0, 1))
VANTOREL_NAMED_COLOR(blueColor, colorWithCalibratedRedGreenBlueAlpha(0, 0, 1, 1))

#undef VANTOREL_NAMED_COLOR

std::shared_ptr<NSColor> NSColor::colorUsingColorSpaceName(const std::string& name)
{
    // This is the one request a pattern color can meet; for other names it falls through to null.
    if (name == colorSpaceName_)
        return retained<NSColor>();
    const bool toRGB = name == NSCalibratedRGBColorSpace || name == NSDeviceRGBColorSpace;
    if (toRGB && isRGB())
        return make(name, c0_, c1_, c2_, alpha_);
    if (toRGB && isWhite())
        return make(name, c0_, c0_, c0_, alpha_);
    // The weights add up to 1, so gray levels keep their brightness: (1, 0.5, 0) gives 0.299 +
    // 0.2935 = 0.5925.
    if (name == NSCalibratedWhiteColorSpace && isRGB())
        return colorWithCalibratedWhiteAlpha(0.299 * c0_ + 0.587 * c1_ + 0.114 * c2_, alpha_);
    return nullptr;
}

std::shared_ptr<NSColor> NSColor::colorWithAlphaComponent(double alpha) const
{
    auto color = make(colorSpaceName_, c0_, c1_, c2_, alpha);
    // make() knows nothing of images, so without this line a pattern color would reach set() with
    // none. The new alpha replaces the old one and isn't multiplied with it.
    color->patternImage_ = patternImage_;
    return color;
}

bool NSColor::isEqual(const NSColor& other) const
{
    // Images are compared by identity, and the space counts too: white-space black differs from
    // RGB black.
    return colorSpaceName_ == other.colorSpaceName_ && c0_ == other.c0_ && c1_ == other.c1_ && c2_ == other.c2_
        && alpha_ == other.alpha_ && patternImage_ == other.patternImage_;
}

void NSColor::set(CGContextRef context) const
{
    if (!context)
        return;
    if (isRGB()) {
        cairo_set_source_rgba(context, c0_, c1_, c2_, alpha_);
        return;
    }
    if (isWhite()) {
        cairo_set_source_rgba(context, c0_, c0_, c0_, alpha_);
        return;
    }
    // A pattern: one tile of the image's size, drawn upright into a surface of its own. A tile too
    // large for a surface fills with nothing (an error pattern would end the caller's context).
    const NSSize size = patternImage_->size();
    const double limit = NSBitmapImageRep::kMaxDimension;
    cairo_surface_t* tile = nullptr;
    // The limit is tested before the casts, which keeps them in int range. Sizes round up, so 10.2
    // by 5 gets a tile of 11 by 5 pixels.
    if (size.width <= limit && size.height <= limit)
        tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)));
    if (!tile || cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(tile);
        cairo_set_source_rgba(context, 0, 0, 0, 0);
        return;
    }
    cairo_t* tileContext = cairo_create(tile);
    // Turns cairo's y-down axis over: y = 0 lands on the tile's bottom edge and y = height on its
    // top.
    cairo_translate(tileContext, 0, size.height);
    cairo_scale(tileContext, 1, -1);
    // The alpha is baked into the tile here; at 0 nothing is drawn and the tile stays transparent.
    patternImage_->drawInRectFromRectOperationFraction(tileContext, {{0, 0}, size}, NSZeroRect, NSCompositeCopy, alpha_);
    cairo_destroy(tileContext);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(context, pattern);
    // The context holds its own reference to the pattern, and the pattern one to the tile, so only
    // the local references end here.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
}
