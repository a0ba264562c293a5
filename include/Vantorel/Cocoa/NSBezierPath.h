// A path of rectangles, filled or stroked into a cairo context with the context's current source
// (NSColor::set). Filling and stroking leave the context's state and current path as they were.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/System/MacTypes.h>

#include <memory>
#include <vector>

enum NSWindingRule {
    NSNonZeroWindingRule = 0,
    NSEvenOddWindingRule = 1,
};

class NSBezierPath : public NSObject {
public:
    static std::shared_ptr<NSBezierPath> bezierPath();
    static std::shared_ptr<NSBezierPath> bezierPathWithRect(const NSRect& rect);
    // One rectangle filled (non-zero rule) or stroked (width 1) at once.
    static void fillRect(CGContextRef context, const NSRect& rect);
    static void strokeRect(CGContextRef context, const NSRect& rect);

    // Each rectangle (normalised first, so a negative width or height runs the same way) is a closed
    // subpath; all run the same way, so overlapping rectangles add up under the non-zero rule and
    // cancel under even-odd. Rectangles with a NaN or infinite coordinate are not added.
    void appendBezierPathWithRect(const NSRect& rect);
    bool isEmpty() const { return rects_.empty(); }
    // The smallest rectangle holding every rectangle of the path.
    NSRect bounds() const;

    NSWindingRule windingRule() const { return windingRule_; }
    void setWindingRule(NSWindingRule rule) { windingRule_ = rule; }
    double lineWidth() const { return lineWidth_; }
    // Negative or non-finite widths are taken as 0 (the thinnest line the context draws).
    void setLineWidth(double width);

    void fill(CGContextRef context) const { paint(context, true); }
    void stroke(CGContextRef context) const { paint(context, false); }

private:
    NSBezierPath() = default;
    void addToContext(CGContextRef context) const;
    void paint(CGContextRef context, bool filling) const;

    std::vector<NSRect> rects_;
    NSWindingRule windingRule_ = NSNonZeroWindingRule;
    double lineWidth_ = 1.0;
};
