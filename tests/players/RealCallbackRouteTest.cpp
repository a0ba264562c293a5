// Where the RealPlayer plug-in's script calls go, by name, argument count and kinds, and the
// delegate's selectors.
#include "players/RealCallbackRoute.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Selectors = RealCallbackRoute::DelegateSelectors;

HostValue n(int32_t value)
{
    return HostValue::numberWithInt(value);
}

HostValue s(const char* text)
{
    return HostValue::string(text);
}

// "position(P,L)", "error(...)" and "call" for what the route sends, in order.
std::string sent(const RealCallbackRoute& route)
{
    std::string text;
    if (route.position)
        text += "position(" + std::to_string(route.position->position) + "," + std::to_string(route.position->length) + ") ";
    if (route.error) {
        const auto& e = *route.error;
        text += "error(" + e.text.description() + "," + std::to_string(e.severity) + "," + std::to_string(e.rmaCode) + "," +
            std::to_string(e.userCode) + "," + e.userString.description() + "," +
            (e.moreInfo ? e.moreInfo->absoluteString() : std::string("nil")) + ") ";
    }
    if (route.didCallFunction)
        text += "call";
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

TEST(RealCallbackRoute, ByNameCountKindsAndSelectors)
{
    const Selectors all{true, true, true};
    const Selectors positionOnly{true, false, false};
    const Selectors errorOnly{false, true, false};
    const Selectors callOnly{false, false, true};
    const Selectors none{};
    const HostValue error6 = HostValue::array({n(2), n(-5), n(9), s("user"), s("http://e/more"), s("Broken")});
    const struct {
        const char* what;
        HostValue name;
        HostValue arguments;
        Selectors selectors;
        const char* expected;
    } rows[] = {
        {"position with two ints goes to its selector alone", s("OnPosLength"), HostValue::array({n(1500), n(60000)}), all,
            "position(1500,60000)"},
        {"numbers in strings are read", s("OnPosLength"), HostValue::array({s("12"), s("34")}), all, "position(12,34)"},
        {"doubles are cut", s("OnPosLength"), HostValue::array({HostValue::numberWithDouble(7.9), n(8)}), all,
            "position(7,8)"},
        {"nulls and other kinds count as 0", s("OnPosLength"), HostValue::array({HostValue::null(), HostValue::array()}),
            all, "position(0,0)"},
        {"three arguments are no position", s("OnPosLength"), HostValue::array({n(1), n(2), n(3)}), all, "call"},
        {"one argument is no position", s("OnPosLength"), HostValue::array({n(1)}), all, "call"},
        {"no arguments (nil) is no position", s("OnPosLength"), HostValue(), all, "call"},
        {"the name compares exactly", s("onposlength"), HostValue::array({n(1), n(2)}), all, "call"},
        {"without the position selector", s("OnPosLength"), HostValue::array({n(1), n(2)}), callOnly, "call"},
        {"without any selector nothing is sent", s("OnPosLength"), HostValue::array({n(1), n(2)}), none, ""},
        {"position selector alone, wrong count: nothing", s("OnPosLength"), HostValue::array({n(1)}), positionOnly, ""},
        {"an error goes to its selector and then to the call", s("OnErrorMessage"), error6, all,
            "error(Broken,2,-5,9,user,http://e/more) call"},
        {"an error without the call selector", s("OnErrorMessage"), error6, errorOnly,
            "error(Broken,2,-5,9,user,http://e/more)"},
        {"an error URL that is no string is nil", s("OnErrorMessage"),
            HostValue::array({s("3"), n(0), n(0), HostValue::null(), n(7), n(8)}), all, "error(8,3,0,0,<null>,nil) call"},
        {"an empty error URL is nil", s("OnErrorMessage"), HostValue::array({n(1), n(0), n(0), s(""), s(""), s("")}), all,
            "error(,1,0,0,,nil) call"},
        {"an error URL that does not parse is nil", s("OnErrorMessage"),
            HostValue::array({n(1), n(0), n(0), s("u"), s("not a url"), s("t")}), all, "error(t,1,0,0,u,nil) call"},
        {"five error arguments go to the call alone", s("OnErrorMessage"),
            HostValue::array({n(1), n(2), n(3), s("u"), s("http://e")}), all, "call"},
        {"seven error arguments go to the call alone", s("OnErrorMessage"),
            HostValue::array({n(1), n(2), n(3), s("u"), s("http://e"), s("t"), n(0)}), all, "call"},
        {"another name goes to the call", s("showTitle"), HostValue::array({s("x")}), all, "call"},
        {"another name with position and error selectors only", s("showTitle"), HostValue::array(),
            Selectors{true, true, false}, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(sent(RealCallbackRoute::route(row.name, row.arguments, row.selectors)), row.expected) << row.what;
}

} // namespace
