// A picture of a size in points, made of bitmap representations (the first one is drawn, scaled to
// the image's size). Image coordinates are y-up from the image's bottom left, as in Cocoa.
#pragma once

#include <Vantorel/Cocoa/NSBitmapImageRep.h>
#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/System/MacTypes.h>

#include <memory>
#include <vector>

enum NSCompositingOperation {
    NSCompositeClear = 0,
    NSCompositeCopy = 1,
    NSCompositeSourceOver = 2,
    NSCompositeSourceIn = 3,
    NSCompositeSourceOut = 4,
    NSCompositeSourceAtop = 5,
    NSCompositeDestinationOver = 6,
    NSCompositeDestinationIn = 7,
    NSCompositeDestinationOut = 8,
    NSCompositeDestinationAtop = 9,
    NSCompositeXOR = 10,
    NSCompositePlusDarker = 11,
    NSCompositeHighlight = 12,
    NSCompositePlusLighter = 13,
};

class NSImage : public NSObject {
public:
    // initWithSize:. Null for a negative or non-finite size.
    static std::shared_ptr<NSImage> imageWithSize(const NSSize& size);
    ~NSImage() override;

    NSSize size() const { return size_; }
    const std::vector<std::shared_ptr<NSBitmapImageRep>>& representations() const { return representations_; }
    void addRepresentation(const std::shared_ptr<NSBitmapImageRep>& rep);
    void removeRepresentation(const std::shared_ptr<NSBitmapImageRep>& rep);

    // Draws the part fromRect of the image (image coordinates; NSZeroRect for the whole image)
    // scaled into rect of the context's user space, with the operation and the overall opacity
    // fraction (0..1). User space is taken as y-up: the image's top lands at rect's maxY, so a cairo
    // context with its default matrix (a flipped view's) shows it upside down unless the caller flips
    // the matrix. Nothing is drawn for an empty or inverted rectangle, an image without
    // representations, a fraction of 0 or an unknown operation. PlusDarker has no exact counterpart
    // here and draws as darken; Highlight draws as source over.
    void drawInRectFromRectOperationFraction(CGContextRef context, const NSRect& rect, const NSRect& fromRect,
                                             NSCompositingOperation operation, double fraction) const;

    // Opens the image for drawing: answers a cairo context over the pixels of its first
    // representation (made now, transparent and of the image's size rounded up, when there is
    // none), its user space y-up in image coordinates. What is drawn reaches the representation at
    // unlockFocus, which ends the context. Null for an image of no size; a second lockFocus before
    // unlockFocus answers the same context.
    CGContextRef lockFocus();
    void unlockFocus();

private:
    NSImage() = default;

    NSSize size_;
    std::vector<std::shared_ptr<NSBitmapImageRep>> representations_;
    CGContextRef focusContext_ = nullptr;
    struct _cairo_surface* focusSurface_ = nullptr;
    std::shared_ptr<NSBitmapImageRep> focusRep_;
};
