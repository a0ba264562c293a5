// What the CoreGraphics stand-in keeps beside a cairo context: the parts of the graphics state
// cairo has no place for, the depth of the saves it made, and a bitmap context's layout.
#pragma once

#include <Vantorel/System/CoreGraphics.h>

#include <cairo.h>

#include <vector>

struct CGGraphicsState {
    double fill[4] = {0, 0, 0, 1};
    double stroke[4] = {0, 0, 0, 1};
    double lineWidth = 1;
};

struct CGBitmapLayout {
    void* data = nullptr;
    size_t width = 0;
    size_t height = 0;
    size_t bitsPerComponent = 0;
    size_t bitsPerPixel = 0;
    size_t bytesPerRow = 0;
    CGBitmapInfo info = 0;
};

struct CGContextRecord {
    CGGraphicsState state;
    std::vector<CGGraphicsState> saved;
    bool isBitmap = false;
    CGBitmapLayout bitmap;
};

namespace cg {

// The record of the context, made on first use; null for a null context or when none can be
// attached.
CGContextRecord* recordOf(CGContextRef c);

} // namespace cg
