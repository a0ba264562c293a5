// A rectangle of whole pixels, as OpenGL and the off-screen buffers count them.
#pragma once

#include <cstdint>

struct GLPixelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const GLPixelRect&, const GLPixelRect&) = default;
};
