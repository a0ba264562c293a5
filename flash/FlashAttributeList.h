// The attribute list a Flash view gives its plug-in at every start, as a pure function of the
// view's settings: the built-in attributes in their fixed order, then the host's attributes merged
// in (host/HostAttributeMerge.h).
#pragma once

#include <Vantorel/QZRGBComponents.h>

#include "host/HostAttributeMerge.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct FlashAttributeSettings {
    // 2 is transparent; any other code opaque.
    int32_t wmode = 0;
    // The background colour's RGB form; none leaves "bgcolor" out.
    std::optional<QZRGBComponents> background;
    std::optional<std::string> flashVars;
    int32_t scale = 0;
    int32_t salign = 0;
    std::vector<std::string> hostKeys;
    std::vector<std::string> hostValues;
};

namespace FlashAttributeList {

inline constexpr const char* kMIMEType = "application/x-shockwave-flash";

HostAttributeMerge::Pairs make(const FlashAttributeSettings& settings);

// "#RRGGBB" from the components, each clamped to 0..1 (NaN as 0), times 255, truncated.
std::string colorText(const QZRGBComponents& color);
// The attribute values of the scale and stage-alignment codes; nullopt for codes without one.
std::optional<std::string> scaleValue(int32_t code);
std::optional<std::string> salignValue(int32_t code);

} // namespace FlashAttributeList
