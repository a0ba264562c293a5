/*
 * Builds a path made up of rectangles and paints it through cairo. Appending checks and normalises
 * each rectangle, and filling and stroking share paint(), which leaves the context's state and
 * current path as the caller had them.
 */
#include <Vantorel/Cocoa/NSBezierPath.h>

#include <cairo.h>

#include <cmath>

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPath()
{
    return std::shared_ptr<NSBezierPath>(new NSBezierPath);
}

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPathWithRect(const NSRect& rect)
{
    auto path = bezierPath();
    path->appendBezierPathWithRect(rect);
    return path;
}

void NSBezierPath::fillRect(CGContextRef context, const NSRect& rect)
{
    bezierPathWithRect(rect)->fill(context);
}

void NSBezierPath::strokeRect(CGContextRef context, const NSRect& rect)
{
    bezierPathWithRect(rect)->stroke(context);
}

void NSBezierPath::appendBezierPathWithRect(const NSRect& rect)
{
    const double values[] = {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
    for (double value : values) {
        if (!std::isfinite(value))
            return;
    }
    NSRect normalised = rect;
    // x 10 with width -4 becomes x 6 with width 4. With sizes made positive, the rectangles all
    // run the same way round, so overlapping ones do not cancel out under the winding rule.
    if (normalised.size.width < 0) {
        normalised.origin.x += normalised.size.width;
        normalised.size.width = -normalised.size.width;
    }
    if (normalised.size.height < 0) {
        normalised.origin.y += normalised.size.height;
        normalised.size.height = -normalised.size.height;
    }
    rects_.push_back(normalised);
}

// Covers the rectangles alone; the line width of a stroke is not added.
NSRect NSBezierPath::bounds() const
{
    if (rects_.empty())
        return NSZeroRect;
    double minX = NSMinX(rects_[0]), minY = NSMinY(rects_[0]), maxX = NSMaxX(rects_[0]), maxY = NSMaxY(rects_[0]);
    for (const NSRect& rect : rects_) {
        minX = std::fmin(minX, NSMinX(rect));
        minY = std::fmin(minY, NSMinY(rect));
        maxX = std::fmax(maxX, NSMaxX(rect));
        maxY = std::fmax(maxY, NSMaxY(rect));
    }
    return NSMakeRect(minX, minY, maxX - minX, maxY - minY);
}

void NSBezierPath::setLineWidth(double width)
{
    lineWidth_ = std::isfinite(width) && width > 0 ? width : 0;
}

void NSBezierPath::addToContext(CGContextRef context) const
{
    // Drops the caller's path, which would otherwise be painted along with the rectangles.
    cairo_new_path(context);
    for (const NSRect& rect : rects_)
        cairo_rectangle(context, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

void NSBezierPath::paint(CGContextRef context, bool filling) const
{
    if (!context)
        return;
    // cairo_save does not keep the current path: copy the caller's out and put it back.
    cairo_path_t* callersPath = cairo_copy_path(context);
    cairo_save(context);
    addToContext(context);
    if (filling) {
        cairo_set_fill_rule(context, windingRule_ == NSEvenOddWindingRule ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(context);
    } else {
        cairo_set_line_width(context, lineWidth_);
        cairo_set_line_join(context, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(context);
    }
    cairo_restore(context);
    // Filling or stroking has emptied the current path, so appending brings back just the
    // caller's. It is done after the restore, under the caller's own matrix.
    cairo_append_path(context, callersPath);
    cairo_path_destroy(callersPath);
}
