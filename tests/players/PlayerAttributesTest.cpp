// The attribute lists the RealPlayer and Silverlight views hand to their plug-ins, the source name
// of a Silverlight application, and the merge of a host's attributes shared with the Flash view.
#include "players/RealPlayerAttributes.h"
#include "players/SilverlightAttributes.h"

#include "host/HostAttributeMerge.h"

#include <Vantorel/Cocoa/NSLog.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = HostAttributeMerge::Pairs;

const Pairs realBase = {{"controls", "ImageWindow"}, {"type", "audio/x-pn-realaudio-plugin"}, {"IMAGESTATUS", "false"}};

Pairs realWith(const char* callbacks)
{
    Pairs pairs = realBase;
    if (callbacks)
        pairs.emplace_back("SCRIPTCALLBACKS", callbacks);
    return pairs;
}

TEST(RealPlayerAttributes, TheCallbackFlagsNameTheCallbacksInOneAttribute)
{
    const struct {
        uint32_t flags;
        const char* callbacks;
    } rows[] = {
        {0, nullptr},
        {1, "OnPosLength"},
        {2, "OnErrorMessage"},
        {3, "OnPosLength,OnErrorMessage"},
        {4, nullptr},
        {5, "OnPosLength"},
        {0xFFFFFFFF, "OnPosLength,OnErrorMessage"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RealPlayerAttributes::forCallbackFlags(row.flags), realWith(row.callbacks)) << row.flags;
}

TEST(SilverlightAttributes, OptionalFieldsAppearOnlyWhenSetInTheirPlaces)
{
    const auto source = NSURL::URLWithString("http://example.com/apps/app.xap");
    const std::optional<std::string> none;
    const struct {
        bool withSource;
        std::optional<std::string> initParams;
        std::optional<std::string> minRuntimeVersion;
        Pairs expected;
    } rows[] = {
        {false, none, none,
            {{"type", "application/x-silverlight-2"}, {"data", "data:application/x-silverlight-2,"},
                {"onerror", "onSilverlightError"}}},
        {true, none, none,
            {{"source", "app.xap"}, {"type", "application/x-silverlight-2"},
                {"data", "data:application/x-silverlight-2,"}, {"onerror", "onSilverlightError"}}},
        {false, "a=1,b=2", none,
            {{"type", "application/x-silverlight-2"}, {"data", "data:application/x-silverlight-2,"},
                {"initParams", "a=1,b=2"}, {"onerror", "onSilverlightError"}}},
        {false, none, "4.0.50401.0",
            {{"type", "application/x-silverlight-2"}, {"data", "data:application/x-silverlight-2,"},
                {"onerror", "onSilverlightError"}, {"minRuntimeVersion", "4.0.50401.0"}}},
        // An empty string is set: it is given as it is.
        {true, "", "",
            {{"source", "app.xap"}, {"type", "application/x-silverlight-2"},
                {"data", "data:application/x-silverlight-2,"}, {"initParams", ""},
                {"onerror", "onSilverlightError"}, {"minRuntimeVersion", ""}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SilverlightAttributes::build(row.withSource ? source : nullptr, row.initParams, row.minRuntimeVersion),
            row.expected)
            << row.withSource << " " << row.initParams.value_or("(nil)") << " " << row.minRuntimeVersion.value_or("(nil)");
}

// The name is the last segment of the path; a "/" in the query is no segment (taking the last
// "/"-separated piece of the whole text gave "b?c" or "x.xap?p=/q" pieces of the query).
TEST(SilverlightAttributes, TheSourceNameIsTheLastSegmentOfThePathWithTheQuery)
{
    const struct {
        const char* url;
        const char* name;
    } rows[] = {
        {"http://example.com/apps/app.xap", "app.xap"},
        {"http://example.com/apps/app.xap?mode=full", "app.xap?mode=full"},
        {"http://example.com/apps/app.xap?next=/other/place", "app.xap?next=/other/place"},
        {"http://example.com/load?file=/apps/app.xap", "load?file=/apps/app.xap"},
        {"http://example.com/apps/app.xap#start", "app.xap"},
        {"http://example.com/apps/my%20app.xap", "my%20app.xap"},
        {"file:///home/user/app.xap", "app.xap"},
        {"http://example.com/apps/", "apps"},
        {"app.xap?x=1", "app.xap?x=1"},
        // No named segment: the whole URL names the application.
        {"http://example.com", "http://example.com"},
        {"http://example.com/", "http://example.com/"},
        {"http://example.com?app=/a/b.xap", "http://example.com?app=/a/b.xap"},
        {"http://user@example.com:8080?q=/x#f", "http://user@example.com:8080?q=/x"},
    };
    for (const auto& row : rows) {
        const auto url = NSURL::URLWithString(row.url);
        ASSERT_TRUE(url) << row.url;
        EXPECT_EQ(SilverlightAttributes::sourceName(*url), row.name) << row.url;
    }
}

TEST(HostAttributeMerge, HostAttributesReplaceBuiltInOnesAndMoveToTheEnd)
{
    const Pairs builtIn = {{"type", "T"}, {"data", "D"}, {"onerror", "E"}};
    const struct {
        const char* what;
        std::vector<std::string> keys;
        std::vector<std::string> values;
        Pairs expected;
    } rows[] = {
        {"none", {}, {}, builtIn},
        {"new names are appended in order", {"x", "y"}, {"1", "2"},
            {{"type", "T"}, {"data", "D"}, {"onerror", "E"}, {"x", "1"}, {"y", "2"}}},
        {"a built-in name is replaced and moves to the end", {"onerror", "x"}, {"handler", "1"},
            {{"type", "T"}, {"data", "D"}, {"onerror", "handler"}, {"x", "1"}}},
        {"the first built-in moves too", {"type"}, {"U"}, {{"data", "D"}, {"onerror", "E"}, {"type", "U"}}},
        {"names differing in case stand side by side", {"OnError"}, {"h"},
            {{"type", "T"}, {"data", "D"}, {"onerror", "E"}, {"OnError", "h"}}},
        {"a host name given twice keeps its last value", {"x", "data", "x"}, {"1", "D2", "3"},
            {{"type", "T"}, {"onerror", "E"}, {"data", "D2"}, {"x", "3"}}},
        {"empty names and values are names and values", {""}, {""},
            {{"type", "T"}, {"data", "D"}, {"onerror", "E"}, {"", ""}}},
        {"fewer values than names: nothing added", {"x", "y"}, {"1"}, builtIn},
        {"values without names: nothing added", {}, {"1"}, builtIn},
    };
    for (const auto& row : rows) {
        std::vector<std::string> logged;
        const NSLogSink previous = NSLogSetSink([&logged](const std::string& line) { logged.push_back(line); });
        Pairs list = builtIn;
        const bool merged = HostAttributeMerge::mergeInto(list, row.keys, row.values);
        NSLogSetSink(previous);
        const bool mismatch = row.keys.size() != row.values.size();
        EXPECT_EQ(merged, !mismatch) << row.what;
        EXPECT_EQ(list, row.expected) << row.what;
        EXPECT_EQ(logged, mismatch ? std::vector<std::string>{"[embedKeys count] != [embedValues count]"}
                                   : std::vector<std::string>{})
            << row.what;
    }
}

} // namespace
