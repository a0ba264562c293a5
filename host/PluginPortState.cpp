#include "host/PluginPortState.h"

PluginPortState::~PluginPortState()
{
    DisposeRgn(oldClipRegion);
    DisposeRgn(oldVisibleRegion);
    DisposeRgn(clipRegion);
    if (backingStore)
        cairo_surface_destroy(backingStore);
}
