// CoreGraphics contexts over cairo. The cairo user space is CoreGraphics' user space; the
// context's device space is y-up, which cairo's is not, so the transform handed out is cairo's
// followed by a flip over the height of the target.
#include "CGContextRecord.h"

namespace {

// Its address is the key under which a cairo context carries its record.
const cairo_user_data_key_t recordKey{};

// cairo runs this when the last reference to the context goes, so the record needs no release of
// its own.
void destroyRecord(void* record)
{
    delete static_cast<CGContextRecord*>(record);
}

double targetHeight(cairo_t* c)
{
    cairo_surface_t* target = cairo_get_target(c);
    // For a target that is not an image the height counts as 0, and CGContextGetCTM then negates y
    // without shifting it.
    return cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE ? cairo_image_surface_get_height(target) : 0;
}

void setSource(cairo_t* c, const double (&colour)[4])
{
    // cairo has one source for filling and stroking, while the record keeps a colour for each, so
    // the right one is set just before drawing.
    cairo_set_source_rgba(c, colour[0], colour[1], colour[2], colour[3]);
}

void setColour(double (&colour)[4], double red, double green, double blue, double alpha)
{
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
    colour[3] = alpha;
}

void addRect(cairo_t* c, CGRect rect)
{
    // With negative sizes turned round, the rectangles of a path all wind the same way, so under
    // cairo's default winding rule overlaps add up instead of cancelling.
    const CGRect r = CGRectStandardize(rect);
    cairo_rectangle(c, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

} // namespace

namespace cg {

CGContextRecord* recordOf(CGContextRef c)
{
    if (!c)
        return nullptr;
    // A context not created by CGBitmapContextCreate gets its record here, with the default state
    // of opaque black and line width 1.
    if (void* record = cairo_get_user_data(c, &recordKey))
        return static_cast<CGContextRecord*>(record);
    auto* record = new CGContextRecord;
    if (cairo_set_user_data(c, &recordKey, record, destroyRecord) != CAIRO_STATUS_SUCCESS) {
        delete record;
        return nullptr;
    }
    return record;
}

} // namespace cg

extern "C" {

CGContextRef CGContextRetain(CGContextRef c)
{
    return c ? cairo_reference(c) : nullptr;
}

void CGContextRelease(CGContextRef c)
{
    if (c)
        cairo_destroy(c);
}

void CGContextSaveGState(CGContextRef c)
{
    CGContextRecord* record = cg::recordOf(c);
    if (!record)
        return;
    // The record's stack and cairo's grow and shrink together: colours and line width are kept
    // here, the transform and clip by cairo.
    record->saved.push_back(record->state);
    cairo_save(c);
}

void CGContextRestoreGState(CGContextRef c)
{
    // An unmatched cairo_restore would put the context into an error state for good.
    CGContextRecord* record = cg::recordOf(c);
    if (!record || record->saved.empty())
        return;
    record->state = record->saved.back();
    record->saved.pop_back();
    cairo_restore(c);
}

void CGContextTranslateCTM(CGContextRef c, CGFloat tx, CGFloat ty)
{
    if (c)
        cairo_translate(c, tx, ty);
}

void CGContextScaleCTM(CGContextRef c, CGFloat sx, CGFloat sy)
{
    if (c)
        cairo_scale(c, sx, sy);
}

CGAffineTransform CGContextGetCTM(CGContextRef c)
{
    if (!c)
        return CGAffineTransformIdentity;
    cairo_matrix_t m;
    // A new bitmap context of height 100 has yy -1 and y0 100 in cairo, which come out as 1 and 0:
    // the identity.
    cairo_get_matrix(c, &m);
    // 0 - v rather than -v: a flipped zero stays +0.
    return CGAffineTransform{m.xx, 0 - m.yx, m.xy, 0 - m.yy, m.x0, targetHeight(c) - m.y0};
}

void CGContextClipToRect(CGContextRef c, CGRect rect)
{
    CGContextClipToRects(c, &rect, 1);
}

void CGContextClipToRects(CGContextRef c, const CGRect rects[], size_t count)
{
    if (!c)
        return;
    // Drops leftover path segments, which would otherwise become part of the clip.
    cairo_new_path(c);
    for (size_t i = 0; rects && i < count; ++i) {
        // Empty rectangles are skipped, and so is the null one, whose infinite origin must not
        // reach cairo.
        if (!CGRectIsEmpty(rects[i]))
            addRect(c, rects[i]);
    }
    // An empty path clips everything away, as no rectangles should.
    cairo_clip(c);
}

CGRect CGContextGetClipBoundingBox(CGContextRef c)
{
    if (!c)
        return CGRectNull;
    double x1, y1, x2, y2;
    // The extents are in user space, so the same clip gives other numbers after the transform
    // changes.
    cairo_clip_extents(c, &x1, &y1, &x2, &y2);
    return CGRectMake(x1, y1, x2 - x1, y2 - y1);
}

void CGContextSetRGBFillColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    // The colour is just stored; it reaches cairo at the next fill.
    if (CGContextRecord* record = cg::recordOf(c))
        setColour(record->state.fill, red, green, blue, alpha);
}

void CGContextSetRGBStrokeColor(CGContextRef c, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    if (CGContextRecord* record = cg::recordOf(c))
        setColour(record->state.stroke, red, green, blue, alpha);
}

void CGContextSetLineWidth(CGContextRef c, CGFloat width)
{
    if (CGContextRecord* record = cg::recordOf(c))
        record->state.lineWidth = width;
}

void CGContextFillRect(CGContextRef c, CGRect rect)
{
    CGContextRecord* record = cg::recordOf(c);
    if (!record)
        return;
    cairo_new_path(c);
    addRect(c, rect);
    setSource(c, record->state.fill);
    cairo_fill(c);
}

void CGContextStrokeRect(CGContextRef c, CGRect rect)
{
    CGContextRecord* record = cg::recordOf(c);
    if (!record)
        return;
    cairo_new_path(c);
    addRect(c, rect);
    setSource(c, record->state.stroke);
    // cairo applies the transform in force at the stroke to the pen, so under a scale of 2 a width
    // of 1 covers 2 device units.
    cairo_set_line_width(c, record->state.lineWidth);
    cairo_stroke(c);
}

} // extern "C"
