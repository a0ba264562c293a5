/*
 * Releases whatever regions, backing store reference and CoreGraphics context a port record still
 * holds when it is destroyed.
 */
#include "host/PluginPortState.h"

#include <Vantorel/System/CoreGraphics.h>

PluginPortState::~PluginPortState()
{
    DisposeRgn(oldClipRegion);
    DisposeRgn(oldVisibleRegion);
    DisposeRgn(clipRegion);
    if (backingStore)
        cairo_surface_destroy(backingStore);
    CGContextRelease(context);
}
