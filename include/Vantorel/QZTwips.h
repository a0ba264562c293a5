// A length or coordinate of a Flash movie in twips, 20 to a pixel, as the movie's frame and the
// plug-in's zoom rectangle hold them. A type of its own, so that twips never mix silently with
// view points or window pixels: every crossing goes through a named conversion.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

class QZTwips {
public:
    static constexpr int32_t perPixel = 20;

    constexpr QZTwips() = default;
    constexpr explicit QZTwips(int32_t count)
        : count_(count)
    {
    }

    // A wide result stored: the nearest 32-bit count, so that a crafted frame or an extreme zoom
    // gives the limit instead of wrapping.
    static constexpr QZTwips saturated(int64_t count)
    {
        constexpr int64_t low = std::numeric_limits<int32_t>::min();
        constexpr int64_t high = std::numeric_limits<int32_t>::max();
        return QZTwips(static_cast<int32_t>(count < low ? low : count > high ? high : count));
    }

    // A floating-point twip count truncated toward zero and saturated; NaN is 0.
    static QZTwips truncated(double count) { return saturated(truncatedToInt64(count)); }
    static QZTwips fromPixels(double pixels) { return truncated(pixels * perPixel); }

    constexpr int32_t count() const { return count_; }
    // The count widened, for sums and products that must not overflow.
    constexpr int64_t wide() const { return count_; }
    constexpr double pixels() const { return static_cast<double>(count_) / perPixel; }

    friend constexpr auto operator<=>(QZTwips, QZTwips) = default;

    // Truncation toward zero that stays defined for every double: NaN gives 0, values beyond the
    // 64-bit range give its limits.
    static int64_t truncatedToInt64(double value)
    {
        if (std::isnan(value))
            return 0;
        if (value >= 9223372036854775807.0)
            return std::numeric_limits<int64_t>::max();
        if (value <= -9223372036854775808.0)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(value);
    }

private:
    int32_t count_ = 0;
};
