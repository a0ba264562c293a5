// The movie's calls end to end: the fake Flash calls functions on its window object from inside
// an event, as a movie does; calls of functions the window lacks reach the Flash view and its
// delegate, whose answer goes back to the movie. Hostile delegates stop or drop the view from
// inside the call; a plug-in calls back from inside every call.
#include "FlashViewHost.h"
#include "RunLoopWatchdog.h"

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

enum Members : unsigned { fsCommand = 1, callWithArguments = 2, callRequest = 4, all = 7 };

struct Recorder {
    explicit Recorder(unsigned members)
    {
        if (members & fsCommand)
            delegate.flashViewInvokeFSCommandWithArguments = [this](QZFlashView&, const HostValue& c, const HostValue& a) {
                calls.push_back("fs " + text(c) + " " + text(a));
                return HostValue::string("fs answer");
            };
        if (members & callWithArguments)
            delegate.flashViewCallFunctionWithArguments = [this](QZFlashView&, const HostValue& n, const HostValue& a) {
                calls.push_back("call " + text(n) + " " + text(a));
                return HostValue::numberWithInt(12);
            };
        if (members & callRequest)
            delegate.flashViewCallFunction = [this](QZFlashView&, const HostValue& request) {
                calls.push_back("request " + text(request));
                return HostValue::numberWithBool(true);
            };
    }
    // One line per value, collections flattened, so that rows stay short.
    static std::string text(const HostValue& value)
    {
        if (value.isNil())
            return "nil";
        std::string flat;
        for (char c : value.description())
            if (c != '\n' && c != ' ')
                flat += c;
        return flat;
    }
    QZFlashViewDelegate delegate;
    std::vector<std::string> calls;
};

struct RoutingCase {
    const char* what;
    unsigned members;
    const char* movieCalls;
    std::vector<std::string> delegateCalls;
    std::vector<std::string> movieSaw;
};

const RoutingCase routingCases[] = {
    {"FSCommand without arguments", all, "invoke _DoFSCommand", {}, {"NPN_Invoke _DoFSCommand() -> true void"}},
    {"FSCommand with one", all, "invoke _DoFSCommand string:quit", {"fs quit nil"},
        {"NPN_Invoke _DoFSCommand(string:\"quit\") -> true string:\"fs answer\""}},
    {"FSCommand with two", all, "invoke _DoFSCommand string:quit string:now", {"fs quit (now)"},
        {"NPN_Invoke _DoFSCommand(string:\"quit\", string:\"now\") -> true string:\"fs answer\""}},
    {"FSCommand without its member", callWithArguments | callRequest, "invoke _DoFSCommand string:quit", {},
        {"NPN_Invoke _DoFSCommand(string:\"quit\") -> true void"}},
    {"a call with arguments", all, "invoke other int:1 string:a", {"call other (1,a)"},
        {"NPN_Invoke other(int:1, string:\"a\") -> true int:12"}},
    {"a call without arguments", callWithArguments, "invoke other", {"call other nil"},
        {"NPN_Invoke other() -> true int:12"}},
    {"a call from a script the movie evaluates", callWithArguments, "evaluate window.other(5)", {"call other (5)"},
        {"NPN_Evaluate \"window.other(5)\" -> true int:12"}},
    {"a request through the page's function", callRequest,
        "evaluate function\\x20__flash__request(n,a){return\\x20n+'/'+a};invoke other int:1", {"request other/1"},
        {"NPN_Evaluate \"function __flash__request(n,a){return n+'/'+a}\" -> true void",
            "NPN_Invoke other(int:1) -> true true"}},
    {"no request function", callRequest, "invoke other int:1", {}, {"NPN_Invoke other(int:1) -> true void"}},
    {"a throwing request function", callRequest, "evaluate function\\x20__flash__request(){throw\\x201};invoke other", {},
        {"NPN_Evaluate \"function __flash__request(){throw 1}\" -> true void", "NPN_Invoke other() -> true void"}},
    {"no member for a call", fsCommand, "invoke other int:1", {}, {"NPN_Invoke other(int:1) -> true void"}},
};

TEST(FlashMovieRouting, MovieCallsReachTheirMemberAndTheAnswerGoesBack)
{
    for (const RoutingCase& row : routingCases) {
        FlashViewHost<> host;
        Recorder recorder(row.members);
        host.view->setDelegate(&recorder.delegate);
        host.view->setAttributeKeysAndValues({"movie-calls"}, {row.movieCalls});
        ASSERT_TRUE(host.view->start()) << row.what;
        host.view->sendNullEvent();
        EXPECT_EQ(recorder.calls, row.delegateCalls) << row.what;
        EXPECT_EQ(host.lines("NPN_"), row.movieSaw) << row.what;
    }
}

// A stop asked for inside the movie's call waits for the outermost plug-in call (the event) to
// return: the movie gets its answer, and a second call in the same event is still answered, as a
// stop that is pending changes nothing yet.
TEST(FlashMovieRouting, ADelegateThatStopsTheViewInsideTheCall)
{
    FlashViewHost<> host;
    Recorder recorder(fsCommand);
    recorder.delegate.flashViewInvokeFSCommandWithArguments = [&](QZFlashView& view, const HostValue& c, const HostValue&) {
        recorder.calls.push_back("fs " + c.UTF8String());
        view.stop();
        EXPECT_TRUE(view.isStarted()) << "deferred while the plug-in's call runs";
        return HostValue::string("stopping");
    };
    host.view->setDelegate(&recorder.delegate);
    host.view->setAttributeKeysAndValues({"movie-calls"}, {"invoke _DoFSCommand string:quit;invoke _DoFSCommand string:again"});
    ASSERT_TRUE(host.view->start());
    host.view->sendNullEvent();
    EXPECT_FALSE(host.view->isStarted());
    EXPECT_THAT(recorder.calls, ElementsAre("fs quit", "fs again"));
    EXPECT_THAT(host.lines("NPN_"), ElementsAre("NPN_Invoke _DoFSCommand(string:\"quit\") -> true string:\"stopping\"",
                                        "NPN_Invoke _DoFSCommand(string:\"again\") -> true string:\"stopping\""));
    EXPECT_THAT(host.lines("NPP_Destroy"), ElementsAre("NPP_Destroy"));
}

// The host drops its last reference to the view inside the movie's call: the view lives until the
// call has returned, then stops its instance and goes.
TEST(FlashMovieRouting, ADelegateThatDropsTheViewInsideTheCall)
{
    FlashViewHost<> host;
    Recorder recorder(fsCommand);
    std::weak_ptr<QZFlashView> watched = host.view;
    recorder.delegate.flashViewInvokeFSCommandWithArguments = [&](QZFlashView&, const HostValue&, const HostValue&) {
        recorder.calls.push_back("dropped");
        host.window->setContentView(nullptr);
        host.view.reset();
        return HostValue::string("gone");
    };
    host.view->setDelegate(&recorder.delegate);
    host.view->setAttributeKeysAndValues({"movie-calls"}, {"invoke _DoFSCommand string:quit"});
    ASSERT_TRUE(host.view->start());
    ASSERT_TRUE(runLoopUntil([&] { return watched.expired(); }, "the dropped view going"));
    EXPECT_THAT(recorder.calls, ElementsAre("dropped"));
    EXPECT_THAT(host.lines("NPN_"), ElementsAre("NPN_Invoke _DoFSCommand(string:\"quit\") -> true string:\"gone\""));
    EXPECT_THAT(host.lines("NPP_Destroy"), ElementsAre("NPP_Destroy"));
}

// The plug-in calls the movie's FSCommand from inside every call, also from inside the call the
// delegate makes into it: each level answers and the chain ends.
TEST(FlashMovieRouting, APluginThatCallsBackFromInsideEveryCall)
{
    FlashViewHost<> host;
    Recorder recorder(fsCommand);
    std::vector<std::string> playing;
    recorder.delegate.flashViewInvokeFSCommandWithArguments = [&](QZFlashView& view, const HostValue& c, const HostValue&) {
        recorder.calls.push_back("fs " + c.UTF8String());
        playing.push_back(Recorder::text(view.invokeFunction("IsPlaying")));
        return HostValue::string("ok");
    };
    host.view->setDelegate(&recorder.delegate);
    host.view->setAttributeKeysAndValues({"every-call"}, {"invoke _DoFSCommand string:again"});
    ASSERT_TRUE(host.view->start());
    host.view->sendNullEvent();
    host.view->sendNullEvent();
    EXPECT_THAT(recorder.calls, ElementsAre("fs again", "fs again"));
    EXPECT_THAT(playing, ElementsAre("1", "1"));
    EXPECT_TRUE(host.view->isStarted());
}

} // namespace
