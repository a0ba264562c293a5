// Between the byte orders of NSBitmapImageRep and cairo's ARGB32 image surfaces (one native-endian
// 32-bit word per pixel, premultiplied: bytes B, G, R, A on this little-endian target).
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>

#include <cairo.h>

#include <cstddef>
#include <cstdint>

class NSBitmapImageRep;

namespace BitmapSurface {

// A new ARGB32 surface holding a copy of the rep's pixels; null when cairo cannot make it.
cairo_surface_t* copyOfRep(const NSBitmapImageRep& rep);
// Writes a surface of the rep's size back into the rep's memory in the rep's own format.
void storeIntoRep(cairo_surface_t* surface, NSBitmapImageRep& rep);

// One row of pixels from a rep format into ARGB32 words and back.
void rowToSurface(const uint8_t* from, uint32_t* to, int width, unsigned format);
void rowFromSurface(const uint32_t* from, uint8_t* to, int width, unsigned format);

// Paints the part source (in image coordinates: y-up, the image imageSize points large, its pixels
// the whole surface) into destination of the context's user space, taken as y-up: the image's top
// lands at destination's maxY. Nothing for an empty or inverted destination or source.
void paint(cairo_t* context, cairo_surface_t* surface, const NSSize& imageSize, const NSRect& destination,
           const NSRect& source, cairo_operator_t operation, double alpha);

} // namespace BitmapSurface
