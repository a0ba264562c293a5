// The names of the colour spaces that colours and bitmaps are made in.
#pragma once

inline constexpr const char* NSCalibratedRGBColorSpace = "NSCalibratedRGBColorSpace";
inline constexpr const char* NSDeviceRGBColorSpace = "NSDeviceRGBColorSpace";
inline constexpr const char* NSCalibratedWhiteColorSpace = "NSCalibratedWhiteColorSpace";
inline constexpr const char* NSPatternColorSpace = "NSPatternColorSpace";
