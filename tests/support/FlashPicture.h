// The picture the fake Flash plug-in draws: the movie's frame (twips, from the movie's header or
// the fake's default) covered by cells of the probe's colours, seen through the last zoom
// rectangle, which is stretched over the plug-in's window. Points of the zoom rectangle outside
// the frame show the border colour. The fake and the tests that check its pixels share this header.
#pragma once

#include "ProbePattern.h"

#include <cstdint>
#include <optional>

namespace flashpicture {

// left, top, right, bottom in twips, as a movie's frame and SetZoomRect give them.
struct TwipsRect {
    int32_t left, top, right, bottom;
};

inline constexpr int32_t twipsPerCell = 200;
inline constexpr TwipsRect defaultFrame{0, 0, 8000, 6000};

// The twips coordinate under the centre of pixel i of n pixels spanning [from, to).
inline constexpr int64_t twipsAt(int i, int n, int32_t from, int32_t to)
{
    return from + (int64_t(2 * i + 1) * (int64_t(to) - from)) / (2 * int64_t(n));
}

// The cell of the frame along one axis, or -1 outside it.
inline constexpr int64_t cellAt(int64_t twips, int32_t from, int32_t to)
{
    return twips < from || twips >= to ? -1 : (twips - from) / twipsPerCell;
}

// The colour of window pixel (x, y) of a width x height window. No zoom rectangle, or an empty
// one, shows the whole frame.
inline constexpr probepattern::Colour colourAt(int x, int y, int width, int height, const TwipsRect& frame,
                                               const std::optional<TwipsRect>& zoom)
{
    const bool usable = zoom && zoom->right > zoom->left && zoom->bottom > zoom->top;
    const TwipsRect seen = usable ? *zoom : frame;
    const int64_t column = cellAt(twipsAt(x, width, seen.left, seen.right), frame.left, frame.right);
    const int64_t row = cellAt(twipsAt(y, height, seen.top, seen.bottom), frame.top, frame.bottom);
    if (column < 0 || row < 0)
        return probepattern::border;
    return probepattern::cells[(column + 2 * row) % 6];
}

} // namespace flashpicture
