// Conversions of the view's double coordinates into the integer fields of the plug-in's records.
// NaN and values beyond a field's range must never reach an integer conversion.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace PluginCoordinates {

// Truncated toward zero, clamped to the int32 range; NaN gives 0.
inline int32_t toInt32(double value)
{
    if (std::isnan(value))
        return 0;
    value = std::clamp(std::trunc(value), double(std::numeric_limits<int32_t>::min()),
        double(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(value);
}

// Truncated toward zero; negative values (and NaN) give 0, 2^32 or more gives 4294967295.
inline uint32_t toUInt32(double value)
{
    if (!(value > 0))
        return 0;
    return static_cast<uint32_t>(std::min(std::trunc(value), double(std::numeric_limits<uint32_t>::max())));
}

// The low 16 bits of the value truncated to int32, as a record's 16-bit field stores it.
inline uint16_t low16(double value)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(toInt32(value)));
}

inline int16_t low16Signed(double value)
{
    return static_cast<int16_t>(low16(value));
}

} // namespace PluginCoordinates
