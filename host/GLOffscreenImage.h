// The windowless OpenGL form's pixels on their way into the view: the buffer the context renders
// into (B, G, R, A, row 0 at the top) and the separate image memory that drawRect draws from
// (A, R, G, B), both of the view's size. Converting into separate memory leaves the rendered
// buffer as the renderer wrote it, so drawing twice without new rendering shows the same picture.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/Cocoa/NSImage.h>

#include "GLPixelRect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace GLOffscreenImage {

struct BufferSize {
    int width = 0;
    int height = 0;
    size_t rowBytes = 0;
    size_t byteCount = 0;
    friend bool operator==(const BufferSize&, const BufferSize&) = default;
};

// The buffer for a view's bounds size: each side truncated to whole pixels, computed in size_t.
// None for a side below one pixel or beyond what the renderer draws into.
std::optional<BufferSize> bufferSizeForBounds(const NSSize& bounds);

// Whether a buffer of width x height pixels already fits the bounds: both truncated, so a view
// moved by a fraction of a pixel keeps its buffer and its picture.
bool bufferFitsBounds(int width, int height, const NSSize& bounds);

// The part of a dirty rectangle (the flipped view's coordinates, y from the top) that lies in a
// buffer of width x height pixels, widened to whole pixels; row y of the result is row y of the
// buffer. An empty result when they do not meet.
GLPixelRect conversionRect(const NSRect& dirty, int width, int height);

// Writes the area of source (B, G, R, A) into the same area of destination as A, R, G, B; both
// blocks have rows of rowBytes. Uses the image library's channel permutation, looked up at every
// call until it is found; false when it is missing or refuses, for a negative area, and for source
// and destination being the same memory (converting in place would leave the rendered buffer
// permuted, so the next conversion without new rendering would give B, G, R, A back).
bool WebConvertBGRAToARGB(const unsigned char* source, unsigned char* destination, size_t rowBytes, const GLPixelRect& area);

// Where drawRect composites the picture for a dirty rectangle, once it has flipped the context
// (translate by the bounds' height, scale y by -1): the dirty rectangle measured from the bottom of
// the bounds, both source (in the image) and destination.
NSRect compositeRect(const NSRect& dirty, const NSRect& bounds);

// The image drawRect composites for the dirty rectangle: converts the part of rendered under it
// into converted (both width x height pixels, rows of 4 x width bytes) and answers an image over
// converted (alpha first, no copy: good until converted is freed). Null when nothing lies under the
// rectangle, or the conversion or the image fails.
std::shared_ptr<NSImage> imageForDrawingInRect(const unsigned char* rendered, unsigned char* converted, int width, int height,
                                               const NSRect& dirty);

} // namespace GLOffscreenImage
