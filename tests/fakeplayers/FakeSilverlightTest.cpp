// The fake Silverlight plug-in: its "data" check, the error handler and page calls it makes, the
// request of its source.
#include "FakePlayerHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using variants::of;

// All hosts in this file, and the view built by hand below, use this type.
const char* const silverlightType = "application/x-silverlight-2";

TEST(FakeSilverlight, ChecksItsDataAttribute)
{
    struct Row {
        FakePlayerHost::Attributes attributes;
        const char* line;
    };
    // The attribute must match in full: the wrong value lacks only the "-2". A missing attribute
    // and a wrong one give different lines, and only the wrong one is quoted.
    const Row rows[] = {
        {{{"data", "data:application/x-silverlight-2,"}}, "silverlight data ok"},
        {{}, "silverlight data missing"},
        {{{"data", "data:application/x-silverlight,"}}, "silverlight data wrong \"data:application/x-silverlight,\""},
    };
    for (const Row& row : rows) {
        FakePlayerHost host("FakeSilverlight", silverlightType);
        ASSERT_TRUE(host.start(row.attributes));
        // Comparing the whole list also fails if the check is logged twice.
        EXPECT_EQ(host.lines("silverlight"), std::vector<std::string>{row.line});
    }
}

TEST(FakeSilverlight, CallsTheNamedErrorHandlerAndOtherPageFunctions)
{
    FakePlayerHost host("FakeSilverlight", silverlightType);
    // The words of fake-error become the handler's arguments, just as those after the function
    // name in movie-calls become that function's.
    ASSERT_TRUE(host.start({{"onerror", "onSilverlightError"}, {"fake-error", "string:boom int:2001"},
        {"movie-calls", "invoke pageFunction double:1.5 null"}}));
    // Only the error handler exists on the page. The call of pageFunction is therefore still
    // recorded but logged as false, while the handler logs true and then its result, also true.
    host.view->functions["onSilverlightError"] = [](const std::vector<NPVariant>&, NPVariant* result) {
        *result = of(true);
        return true;
    };
    host.view->sendNullEvent();
    EXPECT_EQ(host.view->windowCalls,
        (std::vector<std::string>{"pageFunction(double:1.5, null)", "onSilverlightError(string:\"boom\", int:2001)"}));
    EXPECT_EQ(host.lines("NPN_Invoke"), (std::vector<std::string>{"NPN_Invoke pageFunction(double:1.5, null) -> false",
                                            "NPN_Invoke onSilverlightError(string:\"boom\", int:2001) -> true true"}));
}

TEST(FakeSilverlight, RequestsItsSourceWhenAsked)
{
    FakePlayerHost host("FakeSilverlight", silverlightType);
    std::vector<std::string> requested;
    // The view is given a plain pointer to this delegate, whose lambda refers to the list above,
    // so the view is stopped at the end while both still exist.
    QZNetscapePluginViewDelegate delegate;
    delegate.netscapeViewShouldLoadRequestOnTarget = [&](QZNetscapePluginView&,
                                                         const std::shared_ptr<NSMutableURLRequest>& request, long) {
        requested.push_back(request->URL()->absoluteString());
        return 0L;
    };
    // Names and values pair up by index. The view is built by hand, not by host.start(), so that
    // the delegate is in place before the plug-in starts and makes its request.
    auto view = ScriptedPluginView::create(NSMakeRect(0, 0, 10, 10), host.package, silverlightType,
        {"source", "request-source"}, {"http://example.com/app.xap?x=1", "1"});
    view->setDelegate(&delegate);
    host.window->setContentView(view);
    ASSERT_TRUE(view->start());
    EXPECT_EQ(requested, std::vector<std::string>{"http://example.com/app.xap?x=1"});
    EXPECT_EQ(host.lines("NPN_GetURL").size(), 1u);
    view->stop();
}

TEST(FakeSilverlight, AnswersWhichVersionsItSupports)
{
    FakePlayerHost host("FakeSilverlight", silverlightType);
    ASSERT_TRUE(host.start());
    // The rows lie on both sides of the accepted range: 0.9 is too low, 6.0 too high, and text
    // that is no number is refused.
    const std::pair<std::string, const char*> rows[] = {
        {"2.0", "true"}, {"5.1", "true"}, {"6.0", "false"}, {"0.9", "false"}, {"abc", "false"}};
    for (const auto& [version, expected] : rows)
        EXPECT_EQ(host.call("IsVersionSupported", {of(version)}), expected) << version;
}

} // namespace
