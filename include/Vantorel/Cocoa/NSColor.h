// A colour: immutable, shared by reference. Components are clamped to 0..1 at construction (NaN
// becomes 0). Four kinds: calibrated RGB, device RGB (the same colours on this platform: there is no
// colour management), calibrated white, and pattern colours, which have no RGB form.
#pragma once

#include <Vantorel/Cocoa/NSColorSpaceNames.h>
#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/System/MacTypes.h>

#include <memory>
#include <string>

class NSImage;

class NSColor : public NSObject {
public:
    static std::shared_ptr<NSColor> colorWithCalibratedRedGreenBlueAlpha(double red, double green, double blue, double alpha);
    static std::shared_ptr<NSColor> colorWithDeviceRedGreenBlueAlpha(double red, double green, double blue, double alpha);
    static std::shared_ptr<NSColor> colorWithCalibratedWhiteAlpha(double white, double alpha);
    // Null for a null image or one of no size.
    static std::shared_ptr<NSColor> colorWithPatternImage(const std::shared_ptr<NSImage>& image);

    // The named colours answer the same object every time.
    static std::shared_ptr<NSColor> blackColor();
    static std::shared_ptr<NSColor> whiteColor();
    static std::shared_ptr<NSColor> grayColor();
    static std::shared_ptr<NSColor> clearColor();
    static std::shared_ptr<NSColor> redColor();
    static std::shared_ptr<NSColor> greenColor();
    static std::shared_ptr<NSColor> blueColor();

    const std::string& colorSpaceName() const { return colorSpaceName_; }

    // The same colour in another space: this very object when it is already there; null for a space
    // it has no form in (a pattern in any other space) or an unknown name. White becomes (w, w, w);
    // RGB becomes white by luminance (0.299 R + 0.587 G + 0.114 B).
    std::shared_ptr<NSColor> colorUsingColorSpaceName(const std::string& name);
    // The same colour with another alpha (clamped like every component).
    std::shared_ptr<NSColor> colorWithAlphaComponent(double alpha) const;

    // Components of the colour's own space; a component the space does not have reads 0 (ask
    // colorUsingColorSpaceName first). Every colour has an alpha; a pattern's is 1.
    double redComponent() const { return isRGB() ? c0_ : 0; }
    double greenComponent() const { return isRGB() ? c1_ : 0; }
    double blueComponent() const { return isRGB() ? c2_ : 0; }
    double whiteComponent() const { return isWhite() ? c0_ : 0; }
    double alphaComponent() const { return alpha_; }
    const std::shared_ptr<NSImage>& patternImage() const { return patternImage_; }

    bool isEqual(const NSColor& other) const;

    // Makes this colour the source of the context's later fills and strokes (the context's state,
    // so cairo_save/cairo_restore bracket it). A pattern tiles its image from the user origin, the
    // image's top row at the top of each tile.
    void set(CGContextRef context) const;

private:
    NSColor(std::string space, double c0, double c1, double c2, double alpha);
    bool isRGB() const { return colorSpaceName_ == NSCalibratedRGBColorSpace || colorSpaceName_ == NSDeviceRGBColorSpace; }
    bool isWhite() const { return colorSpaceName_ == NSCalibratedWhiteColorSpace; }
    static std::shared_ptr<NSColor> make(std::string space, double c0, double c1, double c2, double alpha);

    std::string colorSpaceName_;
    double c0_, c1_, c2_, alpha_;
    std::shared_ptr<NSImage> patternImage_;
};
