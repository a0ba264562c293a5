// The probe's drawing side: what it was lent, the pattern it paints into it, the regions it asks
// to have redrawn.
#pragma once

#include <Vantorel/NPAPI.h>

#include <string>

namespace probedrawing {

// One log line describing the port record the window points at, for the drawing model.
std::string describePort(const NPWindow* window, int32_t drawingModel);
// Paints the shared pattern with the seed over the window's width and height into its port or
// context; for OpenGL (which takes no seed) with scissored clears through the viewport, when its
// context is current. Answers whether it painted.
bool paintPattern(const NPWindow* window, int32_t drawingModel, int seed = 0);
// QuickDraw rectangles that straddle the port's edges or lie wholly outside it, far beyond.
void paintOutside(const NPWindow* window);
// One QuickDraw rectangle of the first cell colour over the window's width and height.
void fillPort(const NPWindow* window);
// "l:t:r:b": NPN_InvalidateRegion with a region of that rectangle (a QuickDraw region, or a path
// for the other models), disposed of after the call. Answers the log line.
std::string invalidateRegion(NPP npp, const NPNetscapeFuncs& browser, int32_t drawingModel, const std::string& arguments);

} // namespace probedrawing
