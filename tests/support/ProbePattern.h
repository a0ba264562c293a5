// The picture the probe paints into whatever it is lent: a one-pixel border around cells of
// distinct colours, in the view's own coordinates (x right, y down from its top-left corner).
// The seed turns the colours round: the picture it prints (printSeed) differs from the one it
// draws on screen (seed 0) in every cell. The probe and the tests that check pixels share this
// header.
#pragma once

#include <cstdint>

namespace probepattern {

struct Colour {
    uint8_t red, green, blue;
};

inline constexpr int cellSize = 10;
inline constexpr Colour border{0x20, 0x20, 0x20};
// Right and lower neighbours, and diagonal ones, never share a colour.
inline constexpr Colour cells[6] = {
    {0xC0, 0x30, 0x30}, {0x30, 0xC0, 0x30}, {0x30, 0x30, 0xC0}, {0xC0, 0xC0, 0x30}, {0x30, 0xC0, 0xC0}, {0xC0, 0x30, 0xC0},
};

inline constexpr int printSeed = 3;

inline constexpr Colour cellColour(int column, int row, int seed = 0)
{
    return cells[(column + 2 * row + seed) % 6];
}

inline constexpr Colour colourAt(int x, int y, int width, int height, int seed = 0)
{
    if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
        return border;
    return cellColour(x / cellSize, y / cellSize, seed);
}

// As an opaque 32-bit pixel of a window's backing store (0xAARRGGBB).
inline constexpr uint32_t pixel(Colour c)
{
    return 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

} // namespace probepattern
