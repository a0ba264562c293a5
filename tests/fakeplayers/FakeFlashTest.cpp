// The fake Flash plug-in and the kit under it, loaded and started as any plug-in is, its scriptable
// object called through NPN_Invoke: attributes logged in order, the local-security exports of each
// build, the scripting methods with their state, answer overrides, movie-side calls, object counts.
#include "FakePlayerHost.h"
#include "BrowserTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using variants::of;

const char* const flashType = "application/x-shockwave-flash";

struct FakeFlashTest : ::testing::Test {
    FakePlayerHost host{"FakeFlash", flashType};
};

TEST_F(FakeFlashTest, NPPNewLogsEveryAttributeInOrder)
{
    ASSERT_TRUE(host.start({{"type", flashType}, {"wmode", "opaque"}, {"WMODE", "x y"}, {"wmode", "transparent"}}));
    EXPECT_EQ(host.lines("NPP_New"),
        std::vector<std::string>{"NPP_New type=\"application/x-shockwave-flash\" mode=1 argc=4 "
                                 "type=\"application/x-shockwave-flash\" wmode=\"opaque\" WMODE=\"x y\" "
                                 "wmode=\"transparent\""});
}

TEST(FakeFlashBuilds, EachBuildExportsItsLocalSecurityEntries)
{
    struct Build {
        const char* bundle;
        bool disable;
        bool enforce;
    };
    const Build builds[] = {
        {"FakeFlash", true, true},
        {"FakeFlashNoDisableSecurity", false, true},
        {"FakeFlashNoEnforceSecurity", true, false},
        {"FakeFlashNoSecurity", false, false},
    };
    for (const Build& build : builds) {
        FakePlayerHost host(build.bundle, flashType);
        ASSERT_TRUE(host.start()) << build.bundle;
        EXPECT_EQ(host.package->NP_DisableLocalSecurity() != nullptr, build.disable) << build.bundle;
        EXPECT_EQ(host.package->NP_EnforceLocalSecurity() != nullptr, build.enforce) << build.bundle;
        host.log.clear();
        if (auto enforce = host.package->NP_EnforceLocalSecurity())
            enforce();
        if (auto disable = host.package->NP_DisableLocalSecurity())
            disable();
        std::vector<std::string> expected;
        if (build.enforce)
            expected.push_back("Flash_EnforceLocalSecurity");
        if (build.disable)
            expected.push_back("Flash_DisableLocalSecurity");
        EXPECT_EQ(host.lines("Flash_"), expected) << build.bundle;
    }
}

// One instance driven through the seventeen methods; each row's result depends on the rows before.
TEST_F(FakeFlashTest, ScriptingMethodsKeepTheirState)
{
    ASSERT_TRUE(host.start({{"fake-total-frames", "12"}}));
    const std::string slash = "/";
    const std::string low = "LOW";
    const std::string name = "myVar";
    const std::string text = "hello";
    const std::string request = "<invoke name=\"f\"/>";
    struct Row {
        const char* method;
        std::vector<NPVariant> arguments;
        const char* expected;
    };
    const Row rows[] = {
        {"TotalFrames", {}, "int:12"},
        {"CurrentFrame", {}, "int:0"},
        {"IsPlaying", {}, "true"},
        {"StopPlay", {}, "void"},
        {"IsPlaying", {}, "false"},
        {"Play", {}, "void"},
        {"IsPlaying", {}, "true"},
        {"GotoFrame", {of(5)}, "void"},
        {"CurrentFrame", {}, "int:5"},
        {"IsPlaying", {}, "true"},
        {"Forward", {}, "void"},
        {"CurrentFrame", {}, "int:6"},
        {"IsPlaying", {}, "false"},
        {"Back", {}, "void"},
        {"Back", {}, "void"},
        {"CurrentFrame", {}, "int:4"},
        {"GotoFrame", {of(99.0)}, "void"},
        {"CurrentFrame", {}, "int:11"},
        {"Forward", {}, "void"},
        {"CurrentFrame", {}, "int:11"},
        {"Rewind", {}, "void"},
        {"CurrentFrame", {}, "int:0"},
        {"Back", {}, "void"},
        {"CurrentFrame", {}, "int:0"},
        {"Pan", {of(10), of(20), of(1)}, "void"},
        {"Zoom", {of(50)}, "void"},
        {"SetZoomRect", {of(1), of(2), of(3), of(4)}, "void"},
        {"TGetProperty", {of(slash), of(19)}, "string:\"High\""},
        {"TSetProperty", {of(slash), of(19), of(low)}, "void"},
        {"TGetProperty", {of(slash), of(19)}, "string:\"LOW\""},
        {"GetVariable", {of(name)}, "null"},
        {"SetVariable", {of(name), of(text)}, "void"},
        {"GetVariable", {of(name)}, "string:\"hello\""},
        {"SetVariable", {of(name), of(7)}, "void"},
        {"GetVariable", {of(name)}, "int:7"},
        {"CallFunction", {of(request)}, "string:\"<return><invoke name=\\x22f\\x22/></return>\""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(host.call(row.method, row.arguments), row.expected) << row.method;
    EXPECT_EQ(host.lines("NPO_Invoke Pan"), std::vector<std::string>{"NPO_Invoke Pan(int:10, int:20, int:1) -> void"});
    EXPECT_EQ(host.lines("NPO_Invoke SetZoomRect"),
        std::vector<std::string>{"NPO_Invoke SetZoomRect(int:1, int:2, int:3, int:4) -> void"});
    for (const char* method : {"IsPlaying", "Play", "StopPlay", "TotalFrames", "CurrentFrame", "GotoFrame", "Rewind",
             "Back", "Forward", "Pan", "Zoom", "SetZoomRect", "TGetProperty", "TSetProperty", "CallFunction",
             "SetVariable", "GetVariable"})
        EXPECT_TRUE(host.hasMethod(method)) << method;
    EXPECT_FALSE(host.hasMethod("Stop"));
    EXPECT_EQ(host.call("Stop"), "failed");
}

// An override answers in the method's place, whatever kind the host expects.
TEST(FakeFlashOverrides, AttributeAnswersReachTheHostAsGiven)
{
    struct Row {
        const char* answer;
        const char* expected;
    };
    const Row rows[] = {
        {"void", "void"},
        {"null", "null"},
        {"object", "object"},
        {"true", "true"},
        {"false", "false"},
        {"string:12", "string:\"12\""},
        {"string:\\x2012abc", "string:\" 12abc\""},
        {"string:-7", "string:\"-7\""},
        {"string:abc", "string:\"abc\""},
        {"string:medium", "string:\"medium\""},
        {"string:High", "string:\"High\""},
        {"string:\\xFF\\xFEbad", "string:\"\\xFF\\xFEbad\""},
        {"string:1\\x002", "string:\"1\\x002\""},
        {"double:3.7", "double:3.7"},
        {"double:nan", "double:nan"},
        {"double:1e20", "double:1e+20"},
        {"int:-7", "int:-7"},
        {"fail", "failed"},
        {"missing", "failed"},
    };
    for (const Row& row : rows) {
        FakePlayerHost host("FakeFlash", flashType);
        ASSERT_TRUE(host.start({{"answer-TotalFrames", row.answer}})) << row.answer;
        EXPECT_EQ(host.call("TotalFrames"), row.expected) << row.answer;
        EXPECT_EQ(host.hasMethod("TotalFrames"), std::string(row.answer) != "missing") << row.answer;
    }
}

TEST_F(FakeFlashTest, OverridesByFirstArgumentAndByControlTakePrecedence)
{
    ASSERT_TRUE(host.start({{"answer-GetVariable:totTime", "string:abc"}, {"answer-TotalFrames", "int:1"}}));
    const std::string totTime = "totTime", other = "other";
    EXPECT_EQ(host.call("GetVariable", {of(totTime)}), "string:\"abc\"");
    EXPECT_EQ(host.call("GetVariable", {of(other)}), "null");
    EXPECT_EQ(host.call("TotalFrames"), "int:1");
    EXPECT_EQ(host.log.control("answer TotalFrames double:2.5"), 0);
    EXPECT_EQ(host.call("TotalFrames"), "double:2.5");
    EXPECT_EQ(host.log.control("answer TotalFrames nonsense"), -1);
    EXPECT_EQ(host.log.control("answer-clear"), 0);
    EXPECT_EQ(host.call("TotalFrames"), "int:1");
    // The method did not run under an override: the state is untouched.
    EXPECT_EQ(host.log.control("answer GotoFrame void"), 0);
    EXPECT_EQ(host.call("GotoFrame", {of(3)}), "void");
    EXPECT_EQ(host.call("CurrentFrame"), "int:0");
    EXPECT_EQ(host.lines("NPO_Invoke GotoFrame"), std::vector<std::string>{"NPO_Invoke GotoFrame(int:3) -> void (override)"});
}

TEST_F(FakeFlashTest, ArgumentsAreLoggedWithTheirKinds)
{
    ASSERT_TRUE(host.start());
    const std::string nul("a\0b", 3);
    const std::string name = "v";
    host.call("SetVariable", {of(name), of(nul)});
    host.call("SetVariable", {of(name), of(true)});
    host.call("SetVariable", {of(name), variants::null()});
    host.call("SetVariable", {of(name), of(-0.5)});
    EXPECT_EQ(host.lines("NPO_Invoke SetVariable"),
        (std::vector<std::string>{
            "NPO_Invoke SetVariable(string:\"v\", string:\"a\\x00b\") -> void",
            "NPO_Invoke SetVariable(string:\"v\", true) -> void",
            "NPO_Invoke SetVariable(string:\"v\", null) -> void",
            "NPO_Invoke SetVariable(string:\"v\", double:-0.5) -> void",
        }));
    EXPECT_EQ(host.call("GetVariable", {of(name)}), "double:-0.5");
}

// Movie-side calls wait for the next event and are made from inside it on the window object.
TEST_F(FakeFlashTest, MovieCallsRunAtTheNextEventOnTheWindowObject)
{
    ASSERT_TRUE(host.start({{"movie-calls", "invoke _DoFSCommand string:quit string:now;evaluate 1+2"}}));
    std::vector<std::string> seenDepth;
    host.view->functions["_DoFSCommand"] = [&](const std::vector<NPVariant>&, NPVariant* result) {
        seenDepth.push_back(std::to_string(host.view->pluginFunctionCallDepth()));
        *result = of(42);
        return true;
    };
    host.view->evaluate = [](const std::string&, NPVariant* result) {
        *result = of(3.5);
        return true;
    };
    EXPECT_TRUE(host.view->windowCalls.empty());
    host.view->sendNullEvent();
    EXPECT_EQ(host.view->windowCalls,
        (std::vector<std::string>{"_DoFSCommand(string:\"quit\", string:\"now\")", "evaluate \"1+2\""}));
    EXPECT_EQ(seenDepth, std::vector<std::string>{"1"});
    EXPECT_EQ(host.lines("NPN_"), (std::vector<std::string>{
                                      "NPN_Invoke _DoFSCommand(string:\"quit\", string:\"now\") -> true int:42",
                                      "NPN_Evaluate \"1+2\" -> true double:3.5",
                                  }));
    // Made once: the next event makes none.
    host.view->sendNullEvent();
    EXPECT_EQ(host.view->windowCalls.size(), 2u);

    // Queued through the control interface; a function the window lacks fails.
    EXPECT_EQ(host.log.control("movie invoke missingFunction int:1 null"), 0);
    EXPECT_EQ(host.log.control("movie invoke bad-value nonsense"), -1);
    host.log.clear();
    host.view->sendNullEvent();
    EXPECT_EQ(host.lines("NPN_"), std::vector<std::string>{"NPN_Invoke missingFunction(int:1, null) -> false"});
}

TEST_F(FakeFlashTest, MovieCallsWithoutAWindowObjectAreLoggedAsSuch)
{
    FakePlayerHost::Attributes attributes{{"movie-calls", "invoke f"}};
    auto view = QZNetscapePluginView::create(NSMakeRect(0, 0, 100, 100), host.package, flashType, {"movie-calls"},
        {"invoke f"});
    host.window->setContentView(view);
    ASSERT_TRUE(view->start());
    host.log.clear();
    view->sendNullEvent();
    EXPECT_EQ(host.lines("NPN_"), (std::vector<std::string>{"NPN_GetValue(NPNVWindowNPObject) -> 0 object=null",
                                      "NPN_Invoke f() -> no window object"}));
    view->stop();
}

// A window function that calls the plug-in back from inside every call: the kit makes its
// every-call calls once per outer call, never from inside one of them.
TEST_F(FakeFlashTest, CallsBackFromInsideEveryCallDoNotRecurse)
{
    ASSERT_TRUE(host.start({{"every-call", "invoke reenter"}}));
    int reentries = 0;
    host.view->functions["reenter"] = [&](const std::vector<NPVariant>&, NPVariant* result) {
        ++reentries;
        EXPECT_EQ(host.call("CurrentFrame"), "int:0");
        result->type = NPVariantType_Void;
        return true;
    };
    EXPECT_EQ(host.call("TotalFrames"), "int:10");
    EXPECT_EQ(reentries, 1);
    host.view->sendNullEvent();
    EXPECT_EQ(reentries, 2);
}

TEST_F(FakeFlashTest, ObjectsAreCountedAndOutliveTheirInstanceSafely)
{
    const int before = host.log.control("count live");
    ASSERT_TRUE(host.start({{"answer-GetVariable", "object"}}));
    const std::string name = "anything";
    NPVariant result{};
    ASSERT_TRUE(host.view->invoke(host.object, "GetVariable", {of(name)}, &result));
    ASSERT_EQ(result.type, NPVariantType_Object);
    NPObject* answer = result.value.objectValue;
    EXPECT_EQ(host.log.control("count live"), before + 2);

    host.view->stop();
    host.log.clear();
    NPVariant after{};
    EXPECT_FALSE(host.object->_class->invoke(host.object, browserTable().getstringidentifier("Play"), nullptr, 0, &after));
    EXPECT_EQ(after.type, NPVariantType_Void);
    EXPECT_EQ(host.lines("NPO_Invoke"), std::vector<std::string>{"NPO_Invoke Play() -> failed (instance gone)"});
    browserTable().releaseobject(answer);
    host.releaseObject();
    EXPECT_EQ(host.log.control("count live"), before);
    EXPECT_EQ(host.log.control("count allocated") - host.log.control("count deallocated"), before);
}

// "kit.items.0.echo" walked as the bridge walks a dotted name: property by property, with an
// integer identifier in the middle, then the method on the last object.
TEST_F(FakeFlashTest, DottedPathsReachNestedObjects)
{
    ASSERT_TRUE(host.start({{"kit-paths", "1"}}));
    const NPNetscapeFuncs& browser = host.package->browserFunctions();
    NPP npp = host.view->plugin();
    EXPECT_TRUE(browser.hasproperty(npp, host.object, browserTable().getstringidentifier("kit")));
    EXPECT_FALSE(browser.hasproperty(npp, host.object, browserTable().getstringidentifier("Play")));
    NPVariant kit{}, items{}, item{}, count{};
    ASSERT_TRUE(browser.getproperty(npp, host.object, browserTable().getstringidentifier("kit"), &kit));
    ASSERT_EQ(kit.type, NPVariantType_Object);
    ASSERT_TRUE(browser.getproperty(npp, kit.value.objectValue, browserTable().getstringidentifier("items"), &items));
    ASSERT_TRUE(browser.getproperty(npp, items.value.objectValue, browserTable().getintidentifier(0), &item));
    ASSERT_TRUE(browser.getproperty(npp, items.value.objectValue, browserTable().getstringidentifier("count"), &count));
    EXPECT_EQ(describeVariant(count), "int:1");
    EXPECT_FALSE(browser.getproperty(npp, items.value.objectValue, browserTable().getintidentifier(1), &count));
    EXPECT_TRUE(browser.hasmethod(npp, item.value.objectValue, browserTable().getstringidentifier("echo")));
    NPVariant echoed{};
    const std::vector<NPVariant> arguments{of(3.7), of(false)};
    ASSERT_TRUE(host.view->invoke(item.value.objectValue, "echo", arguments, &echoed));
    EXPECT_EQ(describeVariant(echoed), "string:\"double:3.7, false\"");
    EXPECT_EQ(host.lines("NPO_Invoke"),
        std::vector<std::string>{"NPO_Invoke kit.items.0.echo(double:3.7, false) -> string:\"double:3.7, false\""});
    for (NPVariant* variant : {&kit, &items, &item, &echoed})
        browserTable().releasevariantvalue(variant);
    host.releaseObject();
    EXPECT_EQ(host.log.control("count live"), 0);
}

TEST_F(FakeFlashTest, NoScriptableObjectWhenTheAttributeSaysSo)
{
    EXPECT_FALSE(host.start({{"no-scriptable", "1"}}));
    EXPECT_EQ(host.lines("NPP_GetValue"), std::vector<std::string>{"NPP_GetValue variable=15 -> 1"});
}

} // namespace
