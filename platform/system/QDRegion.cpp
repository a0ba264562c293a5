// QuickDraw regions over pixman's 16-bit regions.
#include "QDObjects.h"

namespace qd {

// Lists each region from NewRgn until DisposeRgn, including the two that every port owns.
LiveObjects<OpaqueRgnHandle>& liveRegions()
{
    static LiveObjects<OpaqueRgnHandle> regions;
    return regions;
}

bool isLive(const OpaqueRgnHandle* rgn)
{
    return liveRegions().contains(rgn);
}

// The region must be initialised already, since its old storage is released first. The differences
// are taken as int, so even INT16_MIN to INT16_MAX gives a width of 65535 without overflow.
void setRect(pixman_region16_t* region, const Rect& r)
{
    // pixman reports inverted rectangles as a bug: they are the empty region here.
    pixman_region_fini(region);
    if (r.right <= r.left || r.bottom <= r.top)
        pixman_region_init(region);
    else
        pixman_region_init_rect(region, r.left, r.top, unsigned(r.right - r.left), unsigned(r.bottom - r.top));
}

// If either region is not live, the target keeps its contents.
void copyRegion(RgnHandle from, RgnHandle to)
{
    if (isLive(from) && isLive(to) && from != to)
        pixman_region_copy(&to->region, &from->region);
}

} // namespace qd

extern "C" {

RgnHandle NewRgn(void)
{
    auto* rgn = new OpaqueRgnHandle;
    pixman_region_init(&rgn->region);
    qd::liveRegions().add(rgn);
    return rgn;
}

void DisposeRgn(RgnHandle rgn)
{
    if (!qd::isLive(rgn))
        return;
    // Unlisted before it is freed, so a second disposal of the same handle finds nothing and
    // returns.
    qd::liveRegions().remove(rgn);
    pixman_region_fini(&rgn->region);
    delete rgn;
}

// The arguments come left first, but Rect starts with top.
void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    if (qd::isLive(rgn))
        qd::setRect(&rgn->region, Rect{top, left, bottom, right});
}

// The target may also be a source. If one of the three is not live, it stays unchanged.
void UnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn)
{
    if (qd::isLive(srcRgnA) && qd::isLive(srcRgnB) && qd::isLive(dstRgn))
        pixman_region_union(&dstRgn->region, &srcRgnA->region, &srcRgnB->region);
}

void SectRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn)
{
    if (qd::isLive(srcRgnA) && qd::isLive(srcRgnB) && qd::isLive(dstRgn))
        pixman_region_intersect(&dstRgn->region, &srcRgnA->region, &srcRgnB->region);
}

Rect* GetRegionBounds(RgnHandle region, Rect* bounds)
{
    if (!bounds)
        return nullptr;
    *bounds = Rect{0, 0, 0, 0};
    if (qd::isLive(region) && pixman_region_not_empty(&region->region)) {
        // Only the enclosing box is answered; an empty or dead region leaves the zero rectangle
        // set above.
        const pixman_box16_t* box = pixman_region_extents(&region->region);
        *bounds = Rect{box->y1, box->x1, box->y2, box->x2};
    }
    return bounds;
}

} // extern "C"
