// The RealPlayer view's attribute list, rebuilt at every start from its callback flags. The host's
// own attributes are not merged: this list replaces them.
#pragma once

#include "host/HostAttributeMerge.h"

#include <cstdint>

namespace RealPlayerAttributes {

inline constexpr const char* OnPosLengthName = "OnPosLength";
inline constexpr const char* OnErrorMessageName = "OnErrorMessage";
inline constexpr uint32_t posLengthFlag = 1;
inline constexpr uint32_t errorMessageFlag = 2;

// "controls", "type", "IMAGESTATUS", then "SCRIPTCALLBACKS" naming the callbacks whose bits are
// set (OnPosLength first, joined by ","); other bits have no effect.
HostAttributeMerge::Pairs forCallbackFlags(uint32_t callbackFlags);

} // namespace RealPlayerAttributes
