/*
 * Works out which part of a movie is shown, as rectangles in twips, when the view is zoomed,
 * panned or fitted. No state is kept: the functions take the current rectangle, the original or
 * the limit, and return a new rectangle for the caller to store. Zooming rebuilds the rectangle
 * from its centre and half sizes, while panning shifts it whole through WideRect. A smaller
 * rectangle means a larger picture. Sums are done in 64-bit or floating-point numbers and narrowed
 * by QZTwips::saturated at the end. Rectangles are filled in the order top, left, bottom, right.
 */
#include <Vantorel/QZFlashGeometry.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>

namespace {

// The middle of a rectangle and half its width and height, kept in 64 bits so that scaling them
// does not overflow.
struct Centre {
    int64_t cx;
    int64_t cy;
    int64_t hw;
    int64_t hh;
};

Centre centreOf(const NPSignedRect& r)
{
    // Integer division drops a half, so a width of 5 gives hw 2, and a rectangle rebuilt by around
    // can be one twip smaller than it was.
    return {(r.left.wide() + r.right.wide()) / 2, (r.top.wide() + r.bottom.wide()) / 2, r.width() / 2,
        r.height() / 2};
}

NPSignedRect around(int64_t cx, int64_t cy, int64_t hw, int64_t hh)
{
    return {QZTwips::saturated(cy - hh), QZTwips::saturated(cx - hw), QZTwips::saturated(cy + hh),
        QZTwips::saturated(cx + hw)};
}

NPSignedRect scaledAroundCentre(const NPSignedRect& r, int64_t factor)
{
    // The factor is in thousandths: with 700 a half width of 1000 becomes 700, and with 1400 it
    // becomes 1400. The centre stays where it is.
    const Centre c = centreOf(r);
    // |hw| < 2^32, so hw * 1400 stays far inside 64 bits.
    return around(c.cx, c.cy, c.hw * factor / 1000, c.hh * factor / 1000);
}

int64_t truncated(float value)
{
    return QZTwips::truncatedToInt64(value);
}

// Edges held wide while a rectangle is moved, so that saturation happens once, at the end.
struct WideRect {
    int64_t top;
    int64_t left;
    int64_t bottom;
    int64_t right;

    explicit WideRect(const NPSignedRect& r)
        : top(r.top.wide()), left(r.left.wide()), bottom(r.bottom.wide()), right(r.right.wide())
    {
    }

    NPSignedRect stored() const
    {
        return {QZTwips::saturated(top), QZTwips::saturated(left), QZTwips::saturated(bottom),
            QZTwips::saturated(right)};
    }

    // Shifts the rectangle without resizing it. Left and top are corrected first, right and bottom
    // last, so the later ones win when it is larger than max: 0..300 in a limit of 100..200 moves
    // to 100..400 and then to -100..200.
    void moveInside(const NPSignedRect& max)
    {
        const int64_t width = right - left;
        const int64_t height = bottom - top;
        if (left < max.left.wide())
            moveBy(max.left.wide() - left, 0);
        if (top < max.top.wide())
            moveBy(0, max.top.wide() - top);
        if (right > max.right.wide())
            moveBy(max.right.wide() - right, 0);
        if (bottom > max.bottom.wide())
            moveBy(0, max.bottom.wide() - bottom);
        // The sizes are kept only for this check; the casts below stop unused-variable warnings
        // where assert is compiled out.
        assert(right - left == width && bottom - top == height);
        (void)width;
        (void)height;
    }

    void moveBy(int64_t dx, int64_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
};

// Any move longer than this leaves every rectangle of 32-bit edges wholly outside every limit, so
// clamping to it changes no result and keeps the wide edges far from overflow.
constexpr int64_t kLongestMove = int64_t(1) << 40;

} // namespace

NPSignedRect QZFlashGeometry::maxRectFor(const NPSignedRect& original)
{
    return {QZTwips::saturated(original.top.wide() - kMaxRectMargin),
        QZTwips::saturated(original.left.wide() - kMaxRectMargin),
        QZTwips::saturated(original.bottom.wide() + kMaxRectMargin),
        QZTwips::saturated(original.right.wide() + kMaxRectMargin)};
}

QZFlashGeometry::Rects QZFlashGeometry::rectsForFrame(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The parameters come as left, top, right, bottom, but make takes top and left first.
    const NPSignedRect original = NPSignedRect::make(top, left, bottom, right);
    return {original, maxRectFor(original), original};
}

NPSignedRect QZFlashGeometry::oneToOneRect(const NPSignedRect& original, const NSSize& viewSize)
{
    const Centre c = centreOf(original);
    // Ten twips to each side of the centre per unit of view size: a view 300 wide gives a
    // rectangle 6000 wide.
    const float halfWidth = 10.0f * static_cast<float>(viewSize.width);
    const float halfHeight = 10.0f * static_cast<float>(viewSize.height);
    const float cx = static_cast<float>(c.cx);
    const float cy = static_cast<float>(c.cy);
    return {QZTwips::saturated(truncated(cy - halfHeight)), QZTwips::saturated(truncated(cx - halfWidth)),
        QZTwips::saturated(truncated(cy + halfHeight)), QZTwips::saturated(truncated(cx + halfWidth))};
}

NPSignedRect QZFlashGeometry::zoomedIn(const NPSignedRect& current)
{
    const Centre c = centreOf(current);
    // At or below the threshold the rectangle comes back unchanged, which ends repeated zooming in
    // before the sizes shrink to nothing.
    if (c.hw * c.hh <= kZoomInThreshold)
        return current;
    return scaledAroundCentre(current, 700);
}

NPSignedRect QZFlashGeometry::zoomedOut(const NPSignedRect& current, const NPSignedRect& max)
{
    // Zooming out does not exactly undo zooming in, since 0.7 times 1.4 is 0.98: a half width of
    // 1000 goes to 700 and then to 980.
    return clampedEdges(scaledAroundCentre(current, 1400), max);
}

std::optional<NPSignedRect> QZFlashGeometry::zoomedToPercent(int32_t percent, const NPSignedRect& current,
    const NPSignedRect& original, const NPSignedRect& max, const std::optional<NSSize>& viewSize)
{
    if (percent <= 0)
        return std::nullopt;
    // The percentage divides the half sizes: at 200 f is 2, so a half width of 4000 becomes 2000.
    // The reference is the view's size if there is one, otherwise the original rectangle, never
    // the current one, so repeated calls do not add up.
    const float f = static_cast<float>(percent / 100.0);
    float hw;
    float hh;
    if (viewSize) {
        hw = static_cast<float>(viewSize->width) * QZTwips::perPixel * 0.5f;
        hh = static_cast<float>(viewSize->height) * QZTwips::perPixel * 0.5f;
    } else {
        hw = static_cast<float>(static_cast<double>(original.width()) * 0.5);
        hh = static_cast<float>(static_cast<double>(original.height()) * 0.5);
    }
    const Centre c = centreOf(current);
    return clampedEdges(around(c.cx, c.cy, truncated(hw / f), truncated(hh / f)), max);
}

int32_t QZFlashGeometry::zoomPercent(const NPSignedRect& current, const NPSignedRect& original,
    const std::optional<NSSize>& viewSize)
{
    // A 64-bit mantissa holds every product of two 33-bit sizes exactly.
    const long double area = static_cast<long double>(current.width()) * current.height();
    // The result compares areas, not sides. For a view of 300 by 200 the reference is 24,000,000:
    // a current rectangle of 6000 by 4000 gives 100, and one of 3000 by 2000 gives 400.
    long double reference;
    if (viewSize)
        reference = static_cast<long double>(viewSize->width) * viewSize->height * 400;
    else
        reference = std::abs(static_cast<long double>(original.width()) * original.height());
    // Nothing can be compared with an empty area, and the division below needs one that is not
    // zero.
    if (area == 0 || reference == 0)
        return 100;
    const long double percent = reference * 100 / area;
    if (std::isnan(percent))
        return 100;
    // The range is tested before the cast, because converting a floating-point value that int32_t
    // cannot hold is undefined.
    if (percent >= 2147483647.0L)
        return INT32_MAX;
    if (percent <= -2147483648.0L)
        return INT32_MIN;
    return static_cast<int32_t>(percent);
}

NPSignedRect QZFlashGeometry::rectForFractions(const NPSignedRect& original, const NSRect& fractions)
{
    const float w = static_cast<float>(original.width());
    const float h = static_cast<float>(original.height());
    const int64_t left = original.left.wide() + truncated(w * static_cast<float>(fractions.origin.x));
    const int64_t top = original.top.wide() + truncated(h * static_cast<float>(fractions.origin.y));
    // The far edges start from the truncated near ones, so the size does not depend on the origin.
    // With a width of 1000, an origin of 0.25 and a size of 0.5, left moves by 250 and right lies
    // 500 beyond it.
    const int64_t right = left + truncated(w * static_cast<float>(fractions.size.width));
    const int64_t bottom = top + truncated(h * static_cast<float>(fractions.size.height));
    return {QZTwips::saturated(top), QZTwips::saturated(left), QZTwips::saturated(bottom),
        QZTwips::saturated(right)};
}

std::optional<NPSignedRect> QZFlashGeometry::pannedByDrag(const NPSignedRect& current, const NPSignedRect& max,
    const NSPoint& from, const NSPoint& to, uint32_t windowWidth, uint32_t windowHeight)
{
    if (windowWidth == 0 || windowHeight == 0)
        return std::nullopt;
    const float moveX = static_cast<float>(to.x) - static_cast<float>(from.x);
    const float moveY = static_cast<float>(to.y) - static_cast<float>(from.y);
    // Scales the drag from window units to twips: 10 units in a window 100 wide, over a rectangle
    // 2000 wide, make 200.
    const int64_t dx = truncated(moveX * static_cast<float>(current.width()) / static_cast<float>(windowWidth));
    const int64_t dy = truncated(moveY * static_cast<float>(current.height()) / static_cast<float>(windowHeight));
    WideRect moved(current);
    // The rectangle moves against the drag, so the picture follows the pointer. The clamp comes
    // before the minus sign, so that negating cannot overflow.
    moved.moveBy(-std::clamp(dx, -kLongestMove, kLongestMove), -std::clamp(dy, -kLongestMove, kLongestMove));
    moved.moveInside(max);
    return moved.stored();
}

NPSignedRect QZFlashGeometry::clampedEdges(const NPSignedRect& rect, const NPSignedRect& max)
{
    // Cuts each edge on its own, so size and proportions may change: 0..300 against 100..200
    // becomes 100..200. movedInside keeps the size instead.
    return {std::max(rect.top, max.top), std::max(rect.left, max.left), std::min(rect.bottom, max.bottom),
        std::min(rect.right, max.right)};
}

NPSignedRect QZFlashGeometry::movedInside(const NPSignedRect& rect, const NPSignedRect& max)
{
    WideRect moved(rect);
    moved.moveInside(max);
    return moved.stored();
}
