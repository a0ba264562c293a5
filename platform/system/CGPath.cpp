// CoreGraphics paths, reduced to rectangles: what a plug-in builds to name a region to redraw.
#include <Vantorel/System/CoreGraphics.h>

#include "LiveObjects.h"

#include <algorithm>
#include <vector>

struct CGPath {
    std::vector<CGPoint> points;
    long references = 1;
};

namespace {

LiveObjects<CGPath>& livePaths()
{
    static LiveObjects<CGPath> paths;
    return paths;
}

CGPath* live(CGPathRef path)
{
    return livePaths().contains(path) ? const_cast<CGPath*>(path) : nullptr;
}

CGPoint apply(const CGAffineTransform* m, CGFloat x, CGFloat y)
{
    if (!m)
        return CGPointMake(x, y);
    return CGPointMake(m->a * x + m->c * y + m->tx, m->b * x + m->d * y + m->ty);
}

} // namespace

extern "C" {

CGMutablePathRef CGPathCreateMutable(void)
{
    auto* path = new CGPath;
    livePaths().add(path);
    return path;
}

CGPathRef CGPathRetain(CGPathRef path)
{
    if (CGPath* p = live(path))
        ++p->references;
    return path;
}

void CGPathRelease(CGPathRef path)
{
    CGPath* p = live(path);
    if (!p || --p->references > 0)
        return;
    livePaths().remove(p);
    delete p;
}

void CGPathAddRect(CGMutablePathRef path, const CGAffineTransform* m, CGRect rect)
{
    CGPath* p = live(path);
    if (!p || CGRectIsNull(rect))
        return;
    const CGRect r = CGRectStandardize(rect);
    const CGFloat x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    for (const CGPoint corner : {apply(m, x0, y0), apply(m, x1, y0), apply(m, x1, y1), apply(m, x0, y1)})
        p->points.push_back(corner);
}

bool CGPathIsEmpty(CGPathRef path)
{
    const CGPath* p = live(path);
    return !p || p->points.empty();
}

CGRect CGPathGetBoundingBox(CGPathRef path)
{
    if (CGPathIsEmpty(path))
        return CGRectNull;
    const auto& points = path->points;
    const auto [minX, maxX] = std::minmax_element(points.begin(), points.end(),
        [](const CGPoint& a, const CGPoint& b) { return a.x < b.x; });
    const auto [minY, maxY] = std::minmax_element(points.begin(), points.end(),
        [](const CGPoint& a, const CGPoint& b) { return a.y < b.y; });
    return CGRectMake(minX->x, minY->y, maxX->x - minX->x, maxY->y - minY->y);
}

} // extern "C"
