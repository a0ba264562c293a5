// The Silverlight view against the fake Silverlight: its attributes with the host's merged in,
// the page calls answered by the delegate, and the source the plug-in asks for.
#include <Vantorel/Cocoa/NSLog.h>
#include <Vantorel/QZSilverLightView.h>

#include "PlayerViewFixture.h"

#include <string>
#include <vector>

namespace {

const NSRect frame = NSMakeRect(0, 0, 200, 100);

class SilverLightViewTest : public PlayerViewFixture {
protected:
    SilverLightViewTest() : PlayerViewFixture("FakeSilverlight") { }

    void SetUp() override
    {
        PlayerViewFixture::SetUp();
        QZVNLPreferences::sharedPreferences()->setSilverlightPluginPath(testpaths::pluginBundle("FakeSilverlight"));
        app = folder.writeFile("app.xap", "fake application package");
        view = QZSilverLightView::create(frame);
        ASSERT_TRUE(view);
        containers[0]->addSubview(view);
    }

    // The one NPP_New line of the log, without its type, mode and count.
    std::string created() const
    {
        const std::vector<std::string> made = lines("NPP_New ");
        EXPECT_EQ(made.size(), 1u);
        if (made.empty())
            return {};
        const size_t attributes = made[0].find(' ', made[0].find("argc="));
        return attributes == std::string::npos ? std::string() : made[0].substr(attributes + 1);
    }

    std::string app;
    std::shared_ptr<QZSilverLightView> view;
};

const char* const builtIn = "type=\"application/x-silverlight-2\" data=\"data:application/x-silverlight-2,\" ";

TEST_F(SilverLightViewTest, WithoutSourceOrSettingsOnlyTheThreeFixedAttributes)
{
    EXPECT_TRUE(view->attributeKeys().empty());
    ASSERT_TRUE(view->start());
    EXPECT_EQ(created(), std::string(builtIn) + "onerror=\"onSilverlightError\"");
    EXPECT_EQ(lines("silverlight data"), std::vector<std::string>{"silverlight data ok"});
    EXPECT_FALSE(view->isOpaque());
}

TEST_F(SilverLightViewTest, EverySettingInItsPlaceAndTheSourceAtTheEnd)
{
    view->setInitParams("color=red,size=2");
    view->setMinRuntimeVersion("4.0.50401.0");
    ASSERT_TRUE(view->loadMovieAtPath(app));
    const std::string url = NSURL::fileURLWithPath(app)->absoluteString();
    EXPECT_EQ(created(), "source=\"app.xap\" " + std::string(builtIn) +
                             "initParams=\"color=red,size=2\" onerror=\"onSilverlightError\" "
                             "minRuntimeVersion=\"4.0.50401.0\" src=\"" + url + "\"");
}

TEST_F(SilverLightViewTest, TheHostsAttributesAreMergedAtEachStart)
{
    view->setAttributeKeysAndValues({"onerror", "OnError", "data"}, {"handleIt", "other", "data:x,"});
    EXPECT_EQ(view->attributeKeys(), (std::vector<std::string>{"onerror", "OnError", "data"}));
    EXPECT_EQ(view->attributeValues(), (std::vector<std::string>{"handleIt", "other", "data:x,"}));
    ASSERT_TRUE(view->start());
    EXPECT_EQ(created(), "type=\"application/x-silverlight-2\" onerror=\"handleIt\" OnError=\"other\" data=\"data:x,\"");
    EXPECT_EQ(lines("silverlight data"), std::vector<std::string>{"silverlight data wrong \"data:x,\""});
    // Lists of different lengths: logged, and the built-in list alone.
    view->stop();
    log.clear();
    std::vector<std::string> logged;
    const NSLogSink previous = NSLogSetSink([&logged](const std::string& line) { logged.push_back(line); });
    view->setAttributeKeysAndValues({"onerror", "x"}, {"handleIt"});
    const bool started = view->start();
    NSLogSetSink(previous);
    ASSERT_TRUE(started);
    EXPECT_EQ(created(), std::string(builtIn) + "onerror=\"onSilverlightError\"");
    EXPECT_EQ(logged, std::vector<std::string>{"[embedKeys count] != [embedValues count]"});
}

// A delegate that answers every page call with a value of the test's.
struct AnsweringDelegate : QZSilverLightViewDelegate {
    AnsweringDelegate()
    {
        silverlightViewCallFunctionWithArguments = [this](QZSilverLightView&, const HostValue& name,
                                                       const HostValue& arguments) {
            std::string text = name.UTF8String() + "(";
            for (size_t i = 0; i < arguments.count(); ++i)
                text += (i ? ", " : "") + arguments.objectAtIndex(i).description();
            heard.push_back(text + ")");
            if (onCall)
                onCall();
            return answer;
        };
    }
    std::vector<std::string> heard;
    HostValue answer;
    std::function<void()> onCall;
};

TEST_F(SilverLightViewTest, PageCallsAreAnsweredByTheDelegate)
{
    AnsweringDelegate delegate;
    view->setDelegate(&delegate);
    view->setAttributeKeysAndValues({"fake-error", "movie-calls"}, {"int:2 string:boom", "invoke pageFunction int:1"});
    const struct {
        const char* what;
        HostValue answer;
        const char* result;
    } rows[] = {
        {"a string", HostValue::string("handled"), "true string:\"handled\""},
        {"an int", HostValue::numberWithInt(5), "true int:5"},
        {"nothing", HostValue(), "true void"},
    };
    for (const auto& row : rows) {
        delegate.heard.clear();
        delegate.answer = row.answer;
        ASSERT_TRUE(view->start()) << row.what;
        log.clear();
        view->sendNullEvent();
        EXPECT_EQ(delegate.heard, (std::vector<std::string>{"pageFunction(1)", "onSilverlightError(2, boom)"}))
            << row.what;
        EXPECT_EQ(lines("NPN_Invoke"), (std::vector<std::string>{"NPN_Invoke pageFunction(int:1) -> " + std::string(row.result),
                                           "NPN_Invoke onSilverlightError(int:2, string:\"boom\") -> " + std::string(row.result)}))
            << row.what;
        view->stop();
    }
}

TEST_F(SilverLightViewTest, WithoutThePageCallSelectorEveryCallAnswersNothing)
{
    QZNetscapePluginViewDelegate plain;
    view->setDelegate(nullptr);
    view->QZNetscapePluginView::setDelegate(&plain);
    view->setAttributeKeysAndValues({"fake-error"}, {"string:oops"});
    ASSERT_TRUE(view->start());
    log.clear();
    view->sendNullEvent();
    EXPECT_EQ(lines("NPN_Invoke"), std::vector<std::string>{"NPN_Invoke onSilverlightError(string:\"oops\") -> true void"});
}

TEST_F(SilverLightViewTest, TheDelegateMayDropTheViewFromInsideAPageCall)
{
    AnsweringDelegate delegate;
    view->setDelegate(&delegate);
    view->setAttributeKeysAndValues({"fake-error"}, {"int:1"});
    ASSERT_TRUE(view->start());
    std::weak_ptr<QZSilverLightView> watch = view;
    delegate.onCall = [&] {
        view->removeFromSuperview();
        view.reset();
    };
    watch.lock()->sendNullEvent();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(delegate.heard.size(), 1u);
}

// The plug-in asks for its source by the name it was given: with a "/" in the query, the name
// keeps the whole query and resolves to the application itself.
TEST_F(SilverLightViewTest, ThePluginFindsItsSourceByItsName)
{
    const auto bytes = NSData::dataWithString("fake application package");
    const auto base = NSURL::fileURLWithPath(folder.path() + "/");
    const auto source = NSURL::URLWithStringRelativeToURL("app.xap?theme=/dark/blue", base);
    ASSERT_TRUE(source);
    QZNetscapePluginViewDelegate requests;
    std::vector<std::string> asked;
    requests.netscapeViewShouldLoadRequestOnTarget = [&asked](QZNetscapePluginView&, const auto& request, long) {
        asked.push_back(request->URL()->absoluteString());
        return 0L;
    };
    view->setDelegate(nullptr);
    view->QZNetscapePluginView::setDelegate(&requests);
    view->setAttributeKeysAndValues({"request-source"}, {"1"});
    ASSERT_TRUE(view->loadMovieAtURLWithBaseURL(bytes, source, base));
    EXPECT_NE(created().find("source=\"app.xap?theme=/dark/blue\""), std::string::npos) << created();
    EXPECT_EQ(asked, std::vector<std::string>{source->absoluteString()});
}

TEST_F(SilverLightViewTest, ViewsShareOnePackage)
{
    auto second = QZSilverLightView::create(frame);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pluginPackage(), view->pluginPackage());
    EXPECT_EQ(view->pluginPackage(), QZSilverLightView::netscapePluginObject());
}

} // namespace
