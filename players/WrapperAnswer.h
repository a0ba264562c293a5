// How a typed wrapper reads the answer of a plug-in's scripting method: a BOOL or an int from a
// number or a string, nothing from any other answer (nil for no answer included).
#pragma once

#include <Vantorel/Cocoa/HostValue.h>

#include <cstdint>
#include <optional>

namespace WrapperAnswer {

std::optional<bool> boolOf(const HostValue& answer);
std::optional<int32_t> intOf(const HostValue& answer);

} // namespace WrapperAnswer
