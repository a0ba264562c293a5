// The window names a plug-in can give as the target of a URL request, and their numbers.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace PluginTargetNames {

// A name's index is the target number the host's delegate is given.
inline constexpr std::array<std::string_view, 6> TargetNames = {
    "_blank", "_new", "_top", "_self", "_current", "_parent",
};

inline constexpr int NoTarget = -1;
inline constexpr int UnknownTarget = -2; // a request to it is refused

// `targetFromString:`: NoTarget for no name, the index of the first of TargetNames equal to the
// name ignoring case, else UnknownTarget.
int targetFromString(std::optional<std::string_view> name);

// The target number of the plug-in's NUL-terminated target string: NoTarget for a null pointer,
// and nothing at all when the bytes are not valid UTF-8 (the request is then refused as an
// invalid parameter, like an unknown name).
std::optional<int> targetFromCString(const char* target);

} // namespace PluginTargetNames
