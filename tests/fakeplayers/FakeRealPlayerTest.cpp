// The fake RealPlayer plug-in: its 35 methods with state, state kept across instances, and the
// page callbacks as SCRIPTCALLBACKS asks, with right and wrong argument counts and kinds.
#include "FakePlayerHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using variants::of;

// The fixture and the callback test, which builds its own hosts, both create the player under this
// type.
const char* const realType = "audio/x-pn-realaudio-plugin";

// gtest builds a new fixture, and so a new host, for each test. The host isn't started here
// because the tests pass different attributes to start().
struct FakeRealPlayerTest : ::testing::Test {
    FakePlayerHost host{"FakeRealPlayer", realType};
};

TEST_F(FakeRealPlayerTest, OffersItsThirtyFiveMethods)
{
    ASSERT_TRUE(host.start());
    // The names are looked up one by one, so a method missing from the player is reported by name,
    // and the count of 35 notices an entry dropped from this list. A method the player has beyond
    // these isn't noticed.
    const char* const methods[] = {"CanPlay", "DoPlay", "CanPause", "DoPause", "CanStop", "DoStop",
        "GetBufferingTimeElapsed", "GetBufferingTimeRemaining", "GetLastMessage", "GetPlayState", "GetLength",
        "GetPosition", "SetPosition", "GetTitle", "SetTitle", "GetAuthor", "SetAuthor", "GetCopyright", "SetCopyright",
        "GetClipHeight", "GetClipWidth", "GetWantErrors", "SetWantErrors", "GetLastErrorSeverity",
        "GetLastErrorUserCode", "GetLastErrorUserString", "GetLastErrorRMACode", "GetLastErrorMoreInfoURL",
        "GetOriginalSize", "SetOriginalSize", "GetMute", "SetMute", "GetVolume", "SetVolume", "GetStereoState"};
    EXPECT_EQ(std::size(methods), 35u);
    for (const char* method : methods)
        EXPECT_TRUE(host.hasMethod(method)) << method;
}

TEST_F(FakeRealPlayerTest, MethodsKeepTheirState)
{
    // The length is also the upper bound for SetPosition below, and the clip size comes back
    // split, 640 as the width and 360 as the height.
    ASSERT_TRUE(host.start({{"fake-length", "9000"}, {"fake-clip", "640x360"}}));
    // An NPVariant holds a string as a pointer and a length and frees nothing by itself, so these
    // strings are declared before the rows and outlive them.
    const std::string title = "A title";
    const std::string loud = "loud";
    // The expected text carries the kind of the result as well as its value, so int:28 and
    // double:28 differ. Booleans, null and void have no prefix.
    struct Row {
        const char* method;
        std::vector<NPVariant> arguments;
        const char* expected;
    };
    const Row rows[] = {
        {"GetPlayState", {}, "int:0"},
        {"CanPlay", {}, "true"},
        {"CanPause", {}, "false"},
        {"CanStop", {}, "false"},
        {"DoPause", {}, "false"},
        {"DoPlay", {}, "true"},
        {"GetPlayState", {}, "int:3"},
        {"CanPlay", {}, "false"},
        {"CanPause", {}, "true"},
        {"DoPause", {}, "true"},
        {"GetPlayState", {}, "int:4"},
        {"GetLength", {}, "int:9000"},
        {"SetPosition", {of(1500)}, "true"},
        {"GetPosition", {}, "int:1500"},
        {"SetPosition", {of(99999)}, "true"},
        {"GetPosition", {}, "int:9000"},
        {"SetPosition", {of(NAN)}, "true"},
        {"GetPosition", {}, "int:0"},
        {"SetPosition", {of(1e20)}, "true"},
        {"GetPosition", {}, "int:9000"},
        {"DoStop", {}, "true"},
        {"GetPosition", {}, "int:0"},
        {"GetPlayState", {}, "int:0"},
        {"SetVolume", {of(28.0)}, "void"},
        {"GetVolume", {}, "double:28"},
        {"SetVolume", {of(loud)}, "void"},
        {"GetVolume", {}, "string:\"loud\""},
        {"SetMute", {of(true)}, "true"},
        {"GetMute", {}, "true"},
        {"SetTitle", {of(title)}, "true"},
        {"GetTitle", {}, "string:\"A title\""},
        {"SetAuthor", {of(5)}, "true"},
        {"GetAuthor", {}, "int:5"},
        {"SetCopyright", {variants::null()}, "true"},
        {"GetCopyright", {}, "null"},
        {"GetClipWidth", {}, "int:640"},
        {"GetClipHeight", {}, "int:360"},
        {"GetOriginalSize", {}, "false"},
        {"SetOriginalSize", {}, "true"},
        {"GetOriginalSize", {}, "true"},
        {"GetStereoState", {}, "true"},
        {"SetWantErrors", {of(true)}, "true"},
        {"GetWantErrors", {}, "true"},
        {"GetLastErrorSeverity", {}, "int:0"},
        {"GetLastMessage", {}, "string:\"\""},
    };
    // A failed row doesn't end the loop, so one wrong state can make later rows fail too; the
    // first failure is the one to look at.
    for (const Row& row : rows)
        EXPECT_EQ(host.call(row.method, row.arguments), row.expected) << row.method;
    // The values go in as severity, RMA code, user code, user string, URL and message, and the
    // getters below must each return their own. The rows above saw severity 0 and an empty
    // message, so these results can only come from this command.
    EXPECT_EQ(host.log.control("real-error int:3 int:-2147 int:7 string:user string:http://e/more string:Broken"), 0);
    EXPECT_EQ(host.call("GetLastErrorSeverity"), "int:3");
    EXPECT_EQ(host.call("GetLastErrorRMACode"), "int:-2147");
    EXPECT_EQ(host.call("GetLastErrorUserCode"), "int:7");
    EXPECT_EQ(host.call("GetLastErrorUserString"), "string:\"user\"");
    EXPECT_EQ(host.call("GetLastErrorMoreInfoURL"), "string:\"http://e/more\"");
    EXPECT_EQ(host.call("GetLastMessage"), "string:\"Broken\"");
}

// A new instance restarts the media but finds the player's settings as the last one left them.
TEST_F(FakeRealPlayerTest, StateOutlivesTheInstanceSoAReloadCanBeSeen)
{
    ASSERT_TRUE(host.start());
    // Only the difference in loads is compared, because the count may already include instances
    // started by earlier tests in the same process.
    const int loads = host.log.control("real-loads");
    host.call("DoPlay");
    host.call("SetPosition", {of(2500)});
    host.call("SetVolume", {of(40)});
    host.call("SetMute", {of(true)});
    host.call("SetTitle", {of(std::string("kept"))});
    // Starting the same host again makes the second instance. The position 2500 and the playing
    // state must be gone, while volume, mute and title must still be there.
    ASSERT_TRUE(host.start());
    EXPECT_EQ(host.log.control("real-loads"), loads + 1);
    EXPECT_EQ(host.call("GetPosition"), "int:0");
    EXPECT_EQ(host.call("GetPlayState"), "int:0");
    EXPECT_EQ(host.call("GetVolume"), "int:40");
    EXPECT_EQ(host.call("GetMute"), "true");
    EXPECT_EQ(host.call("GetTitle"), "string:\"kept\"");
}

// Callbacks reach the page at the next event, as the attributes ask.
TEST(FakeRealPlayerCallbacks, MadeAsScriptCallbacksAndTheFormSwitchesAsk)
{
    // The calls are compared as a whole list, so an extra call or a wrong order fails as well.
    struct Row {
        FakePlayerHost::Attributes attributes;
        std::vector<std::string> windowCalls;
    };
    // No row sets fake-length, so 60000 is the length the player reports by itself.
    const std::string posLength = "OnPosLength(int:0, int:60000)";
    const std::string error = "OnErrorMessage(int:2, int:-5, int:9, string:\"u\", string:\"http://e/i\", string:\"Bad\")";
    // Without SCRIPTCALLBACKS nothing is called. "fewer" drops the last argument, so two become
    // one and six become five; "more" appends an int 0; "strings" and "null" keep the count and
    // change the kind. With "evaluate" the page gets script text instead of a function call, and
    // the log shows the quotes inside that text as \x22.
    const Row rows[] = {
        {{}, {}},
        {{{"SCRIPTCALLBACKS", "OnPosLength"}}, {posLength}},
        {{{"SCRIPTCALLBACKS", "OnErrorMessage"}}, {error}},
        {{{"SCRIPTCALLBACKS", "OnPosLength,OnErrorMessage"}}, {posLength, error}},
        {{{"SCRIPTCALLBACKS", "OnPosLength,OnErrorMessage"}, {"callback-args", "fewer"}},
            {"OnPosLength(int:0)",
                "OnErrorMessage(int:2, int:-5, int:9, string:\"u\", string:\"http://e/i\")"}},
        {{{"SCRIPTCALLBACKS", "OnPosLength"}, {"callback-args", "more"}}, {"OnPosLength(int:0, int:60000, int:0)"}},
        {{{"SCRIPTCALLBACKS", "OnPosLength"}, {"callback-args", "strings"}},
            {"OnPosLength(string:\"0\", string:\"60000\")"}},
        {{{"SCRIPTCALLBACKS", "OnPosLength"}, {"callback-args", "null"}}, {"OnPosLength(null, null)"}},
        {{{"SCRIPTCALLBACKS", "OnPosLength,OnErrorMessage"}, {"callback-form", "evaluate"}},
            {"evaluate \"OnPosLength(0, 60000)\"",
                "evaluate \"OnErrorMessage(2, -5, 9, \\x22u\\x22, \\x22http://e/i\\x22, \\x22Bad\\x22)\""}},
    };
    for (const Row& row : rows) {
        // A host per row keeps the recorded calls of one row out of the next.
        FakePlayerHost host("FakeRealPlayer", realType);
        ASSERT_TRUE(host.start(row.attributes));
        // Both names share one function that reports success and leaves the result alone, as only
        // the arguments matter here.
        host.view->functions["OnPosLength"] = host.view->functions["OnErrorMessage"] =
            [](const std::vector<NPVariant>&, NPVariant*) { return true; };
        host.view->evaluate = [](const std::string&, NPVariant*) { return true; };
        // The player's settings outlive an instance, so this is set for each row rather than left
        // to what an earlier test chose.
        host.call("SetWantErrors", {of(true)});
        host.call("DoStop");
        ASSERT_EQ(host.log.control("real-error int:2 int:-5 int:9 string:u string:http://e/i string:Bad"), 0);
        // The stop and the error are already behind us here, so an empty list shows that the calls
        // wait for the event.
        EXPECT_TRUE(host.view->windowCalls.empty()) << "before the event";
        host.view->sendNullEvent();
        // The first row has no attributes, so its message can't use attributes[0].
        EXPECT_EQ(host.view->windowCalls, row.windowCalls) << (row.attributes.empty() ? "" : row.attributes[0].second);
    }
}

TEST_F(FakeRealPlayerTest, NoErrorCallbackWhileErrorsAreNotWanted)
{
    ASSERT_TRUE(host.start({{"SCRIPTCALLBACKS", "OnErrorMessage"}}));
    // The callback is asked for by name, so this setting alone must hold it back. It has to be set
    // here because the callback test may have left it true.
    host.call("SetWantErrors", {of(false)});
    // The command still succeeds: the error is accepted and just not passed on to the page.
    ASSERT_EQ(host.log.control("real-error int:1 int:1 int:1 string:a string:b string:c"), 0);
    host.view->sendNullEvent();
    EXPECT_TRUE(host.view->windowCalls.empty());
}

} // namespace
