/*
 * Turns a plug-in's target string into a number by a linear, case-blind search of TargetNames.
 */
#include "host/PluginTargetNames.h"

#include "host/UTF8.h"

namespace PluginTargetNames {

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds ASCII letters only, whatever the locale; "_BLANK" equals "_blank" and gives 0.
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace

// An empty string is a name like any other and gives UnknownTarget; only an absent one gives
// NoTarget.
int targetFromString(std::optional<std::string_view> name)
{
    if (!name)
        return NoTarget;
    for (size_t i = 0; i < TargetNames.size(); ++i) {
        if (equalIgnoringCase(*name, TargetNames[i]))
            return static_cast<int>(i);
    }
    return UnknownTarget;
}

std::optional<int> targetFromCString(const char* target)
{
    if (!target)
        return NoTarget;
    const std::string_view name(target);
    if (!UTF8::isValid(name))
        return std::nullopt;
    return targetFromString(name);
}

} // namespace PluginTargetNames
