// The Flash view's rectangle of a movie, in twips, y growing downward. Passed and returned by
// value; the field order is top, left, bottom, right (the plug-in's "SetZoomRect" takes left, top,
// right, bottom instead).
#pragma once

#include <Vantorel/QZTwips.h>

#include <cstdint>

struct NPSignedRect {
    QZTwips top;
    QZTwips left;
    QZTwips bottom;
    QZTwips right;

    static constexpr NPSignedRect make(int32_t top, int32_t left, int32_t bottom, int32_t right)
    {
        return {QZTwips(top), QZTwips(left), QZTwips(bottom), QZTwips(right)};
    }

    // Sizes of 32-bit edges can pass 2^31: they are 64-bit.
    constexpr int64_t width() const { return right.wide() - left.wide(); }
    constexpr int64_t height() const { return bottom.wide() - top.wide(); }

    friend constexpr bool operator==(const NPSignedRect&, const NPSignedRect&) = default;
};

static_assert(sizeof(NPSignedRect) == 16, "four signed 32-bit fields");
