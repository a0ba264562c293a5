// Target window names of plug-in URL requests and the numbers the host is given for them.
#include "host/PluginTargetNames.h"

#include <gtest/gtest.h>

#include <string>

using namespace PluginTargetNames;

namespace {

TEST(TargetNames, LooksNamesUpIgnoringCase)
{
    const std::pair<std::optional<std::string_view>, int> cases[] = {
        {std::nullopt, -1},
        {"_BLANK", 0}, {"_new", 1}, {"_Top", 2}, {"_SELF", 3}, {"_current", 4}, {"_parent", 5},
        {"frame1", -2}, {"", -2}, {"_blank ", -2}, {"_blan", -2}, {"blank", -2}, {"_top\xC3\xA9", -2},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(targetFromString(name), expected) << name.value_or("(none)");
}

TEST(TargetNames, TellsInvalidUTF8FromAnUnknownName)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {nullptr, -1},
        {"_Top", 2},
        {"frame1", -2},
        {"caf\xC3\xA9", -2},
        {"\xF0\x9F\x98\x80", -2},     // four-byte form
        {"\xEF\xBF\xBF", -2},         // U+FFFF
        {"_top\xFF", std::nullopt},
        {"\x80", std::nullopt},       // lone continuation byte
        {"\xC3", std::nullopt},       // cut short
        {"\xE2\x82", std::nullopt},
        {"\xC0\xAF", std::nullopt},   // overlong '/'
        {"\xE0\x80\xAF", std::nullopt},
        {"\xF0\x80\x80\xAF", std::nullopt},
        {"\xED\xA0\x80", std::nullopt},  // surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // past U+10FFFF
        {"\xF5\x80\x80\x80", std::nullopt},
        {"\xC3\x28", std::nullopt},
    };
    for (const auto& [target, expected] : cases)
        EXPECT_EQ(targetFromCString(target), expected) << testing::PrintToString(target ? target : "(null)");
}

} // namespace
