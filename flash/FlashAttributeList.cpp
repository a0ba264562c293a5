/*
 * Turns a Flash view's settings into the name and value pairs for its plug-in. make writes the
 * built-in pairs first, using the small converters for colours and numeric codes, and leaves out a
 * setting that has no value. The host's own pairs are merged last, over the finished list.
 */
#include "flash/FlashAttributeList.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace FlashAttributeList {

namespace {

// A component out of range, or NaN, would print as more than two digits (or as nonsense) and
// make the whole attribute unreadable to the plug-in.
unsigned channel(double component)
{
    const double clamped = std::isnan(component) ? 0.0 : std::fmin(1.0, std::fmax(0.0, component));
    // The cast drops the fraction: 0.5 gives 127.5 and so 127, and only a full 1.0 reaches 255.
    return static_cast<unsigned>(clamped * 255.0);
}

template <size_t N>
std::optional<std::string> codeValue(const std::array<const char*, N>& values, int32_t code)
{
    // Codes count from 1, so scale code 3 is "exactfit", while the default 0 and negative codes
    // give nothing. The sign is tested before the cast to size_t.
    if (code < 1 || static_cast<size_t>(code) > values.size())
        return std::nullopt;
    return std::string(values[static_cast<size_t>(code) - 1]);
}

} // namespace

std::string colorText(const QZRGBComponents& color)
{
    // Seven characters and the closing zero fill the array exactly.
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%.2X%.2X%.2X", channel(color.red), channel(color.green),
        channel(color.blue));
    return text.data();
}

std::optional<std::string> scaleValue(int32_t code)
{
    static constexpr std::array<const char*, 3> values{"noborder", "noscale", "exactfit"};
    return codeValue(values, code);
}

std::optional<std::string> salignValue(int32_t code)
{
    static constexpr std::array<const char*, 8> values{"l", "t", "r", "b", "lt", "rt", "lb", "rb"};
    return codeValue(values, code);
}

HostAttributeMerge::Pairs make(const FlashAttributeSettings& settings)
{
    HostAttributeMerge::Pairs attributes{
        {"type", kMIMEType},
        {"allowScriptAccess", "always"},
        {"wmode", settings.wmode == 2 ? "transparent" : "opaque"},
    };
    if (settings.background)
        attributes.emplace_back("bgcolor", colorText(*settings.background));
    if (settings.flashVars)
        attributes.emplace_back("flashvars", *settings.flashVars);
    if (std::optional<std::string> scale = scaleValue(settings.scale))
        attributes.emplace_back("scale", *scale);
    if (std::optional<std::string> salign = salignValue(settings.salign))
        attributes.emplace_back("salign", *salign);
    HostAttributeMerge::mergeInto(attributes, settings.hostKeys, settings.hostValues);
    return attributes;
}

} // namespace FlashAttributeList
