// The host's zoom keys for a Flash view: they are taken before the plug-in sees them.
//   + or =   zoom in          -   zoom out
//   0        the whole frame  1   one movie pixel per view pixel
//   arrows   pan by a tenth of the shown width or height
#pragma once

#include <Vantorel/QZFlashView.h>

#include <optional>

class NSEvent;

namespace PlayZoom {

// Acts on the view for a zoom key's press (repeats included) and answers YES for its press and
// its release, so that the plug-in never sees half of a key; NO for any other key.
bool takeKey(QZFlashView& view, const NSEvent& event);
// The rectangle moved a tenth of its width (dx) or height (dy) per step; y grows downwards, as
// twips do. nullopt for a key that does not pan.
std::optional<NPSignedRect> pannedRect(const NPSignedRect& rect, unsigned short keyCode);

} // namespace PlayZoom
