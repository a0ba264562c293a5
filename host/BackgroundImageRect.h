// Where the host's background image is drawn in a view that has no plug-in running.
#pragma once

#include <Vantorel/Cocoa/NSGeometry.h>

// The image centred on a view of the given bounds size, at its natural size; an image taller than
// the view loses the excess height and as many points of width, so that it fills the view's height.
// The rectangle is measured from the view's origin and may be empty or have a negative width (a
// much taller than wide image); NSImage draws nothing for such a rectangle.
NSRect BackgroundImageRect(const NSSize& image, const NSSize& bounds);
