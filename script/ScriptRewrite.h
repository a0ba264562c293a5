// The one change made to a script the plug-in evaluates, so that the function named after the
// movie's result wrapper or after a "javascript:" prefix is called as a property of the window
// (and a missing one reaches the catch-all instead of raising a ReferenceError):
// - after the first "try { __flash__toXML(" the text "this." is inserted;
// - otherwise the first "javascript:" (anywhere, case-sensitive) becomes "this.".
// At most one change; a script with neither, or whose bytes are not UTF-8, runs as given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ScriptRewrite {

inline constexpr std::string_view resultWrapperMarker = "try { __flash__toXML(";
inline constexpr std::string_view scriptPrefix = "javascript:";
inline constexpr std::string_view replacement = "this.";

// The changed script; nullopt when the script runs as given.
std::optional<std::string> rewrite(std::string_view script);

} // namespace ScriptRewrite
