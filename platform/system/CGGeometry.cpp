// CoreGraphics rectangles and transforms.
#include <Vantorel/System/CoreGraphics.h>

#include <cmath>

extern "C" {

// The infinite origin marks this rectangle as null; its zero size alone would make it merely
// empty.
const CGRect CGRectNull = {{INFINITY, INFINITY}, {0, 0}};
const CGAffineTransform CGAffineTransformIdentity = {1, 0, 0, 1, 0, 0};

CGRect CGRectStandardize(CGRect rect)
{
    // The covered area stays the same: x 10 with width -4 becomes x 6 with width 4.
    if (rect.size.width < 0) {
        rect.origin.x += rect.size.width;
        rect.size.width = -rect.size.width;
    }
    if (rect.size.height < 0) {
        rect.origin.y += rect.size.height;
        rect.size.height = -rect.size.height;
    }
    return rect;
}

CGFloat CGRectGetMinX(CGRect rect)
{
    return CGRectStandardize(rect).origin.x;
}

CGFloat CGRectGetMinY(CGRect rect)
{
    return CGRectStandardize(rect).origin.y;
}

CGFloat CGRectGetMaxX(CGRect rect)
{
    // Without this step, x 10 with width -4 would give 6 as its maximum instead of 10.
    const CGRect r = CGRectStandardize(rect);
    return r.origin.x + r.size.width;
}

CGFloat CGRectGetMaxY(CGRect rect)
{
    const CGRect r = CGRectStandardize(rect);
    return r.origin.y + r.size.height;
}

CGFloat CGRectGetWidth(CGRect rect)
{
    return std::fabs(rect.size.width);
}

CGFloat CGRectGetHeight(CGRect rect)
{
    return std::fabs(rect.size.height);
}

CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy)
{
    // The null rectangle has no place to move from and is returned as it came.
    if (CGRectIsNull(rect))
        return rect;
    rect = CGRectStandardize(rect);
    rect.origin.x += dx;
    rect.origin.y += dy;
    return rect;
}

bool CGRectIsNull(CGRect rect)
{
    // One infinite coordinate is enough.
    return std::isinf(rect.origin.x) || std::isinf(rect.origin.y);
}

bool CGRectIsEmpty(CGRect rect)
{
    // A negative size is not empty, since it still covers an area once standardized.
    return CGRectIsNull(rect) || !(rect.size.width != 0 && rect.size.height != 0);
}

} // extern "C"
