// The Flash view's wrappers of the plug-in's scripting methods against the fake Flash: what each
// sends (names, 32-bit integers, argument order) and what each reader makes of every kind of
// answer, wrong ones included; the quality names both ways; nil arguments and stopped views.
#include "FlashViewHost.h"
#include "SWFFixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A started view with a movie, the log cleared.
struct RunningFlashView : FlashViewHost<> {
    RunningFlashView()
    {
        // A constructor cannot use ASSERT_TRUE, which returns from its function, so a failed load
        // is only reported and the test goes on.
        EXPECT_TRUE(load(swffixture::plainMovie(swffixture::standardFrame())));
        // What the load logged is dropped, so that tests can demand the exact lines of the calls
        // they make themselves.
        log.clear();
    }
};

// Every reader's result as text, so that one table holds them all.
std::string text(bool value)
{
    return value ? "YES" : "NO";
}

std::string text(int32_t value)
{
    return std::to_string(value);
}

std::string text(double value)
{
    char buffer[32];
    // Six significant digits: 12.5 stays "12.5", and a double past the float range, once narrowed,
    // is written "inf". The longest results, such as "-1.79769e+308", fit the buffer with room to
    // spare.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string text(const HostValue& value)
{
    // Nil and NSNull must stay apart: a failed call gives "nil", while a null or object answer
    // gives "<null>", the description of NSNull.
    return value.isNil() ? "nil" : value.description();
}

using Reader = std::function<std::string(QZFlashView&)>;

const Reader isPlaying = [](QZFlashView& v) { return text(v.isPlaying()); };
const Reader totalFrames = [](QZFlashView& v) { return text(v.totalFrames()); };
const Reader flashQuality = [](QZFlashView& v) { return text(v.flashQuality()); };
const Reader totalTime = [](QZFlashView& v) { return text(v.totalTime()); };
// Both start at -1, so a value that getFlvWidthHeight left unwritten would show as "-1" and not
// pass for the 0 that a bad answer gives. Only the width is looked at.
const Reader widthOfVideo = [](QZFlashView& v) {
    float width = -1, height = -1;
    v.getFlvWidthHeight(width, height);
    return text(static_cast<double>(width));
};
const Reader getVariable = [](QZFlashView& v) { return text(v.getVariable(HostValue::string("v"))); };
const Reader currentFrame = [](QZFlashView& v) { return text(v.currentFrame()); };
const Reader callFunction = [](QZFlashView& v) { return text(v.callFunction(HostValue::string("r"))); };

// A row sets at most one answer in the fake, runs one reader and compares text. The quality rows
// show two different fallbacks: an answer of the wrong kind, or an unknown name, reads as 0, while
// no answer at all reads as 2.
struct ReaderCase {
    const char* what;
    Reader read;
    // "answer METHOD[:FIRST] VALUE" for the fake, empty for the fake's own answer.
    const char* answer;
    const char* expected;
};

// Each result type meets its right kind and every wrong kind once: null, an object (both arrive as
// NSNull), a string, a number where a string is expected, no answer (missing method, failed call).
const ReaderCase readerCases[] = {
    {"playing", isPlaying, "", "YES"},
    {"playing false", isPlaying, "IsPlaying false", "NO"},
    {"playing null", isPlaying, "IsPlaying null", "NO"},
    {"playing object", isPlaying, "IsPlaying object", "NO"},
    {"playing number", isPlaying, "IsPlaying int:2", "YES"},
    {"playing numeric string", isPlaying, "IsPlaying string:1", "YES"},
    {"playing other string", isPlaying, "IsPlaying string:yes", "YES"},
    {"playing string no", isPlaying, "IsPlaying string:no", "NO"},
    {"playing missing", isPlaying, "IsPlaying missing", "NO"},
    {"playing failed", isPlaying, "IsPlaying fail", "NO"},

    {"frames", totalFrames, "", "10"},
    {"frames double", totalFrames, "TotalFrames double:7.9", "7"},
    {"frames NaN", totalFrames, "TotalFrames double:nan", "0"},
    {"frames past int", totalFrames, "TotalFrames double:1e20", "2147483647"},
    {"frames numeric string", totalFrames, "TotalFrames string:12abc", "12"},
    {"frames other string", totalFrames, "TotalFrames string:abc", "0"},
    {"frames null", totalFrames, "TotalFrames null", "0"},
    {"frames object", totalFrames, "TotalFrames object", "0"},
    {"frames bool", totalFrames, "TotalFrames true", "1"},
    {"frames missing", totalFrames, "TotalFrames missing", "0"},
    {"frames failed", totalFrames, "TotalFrames fail", "0"},

    {"quality", flashQuality, "", "2"},
    {"quality medium in lower case", flashQuality, "TGetProperty string:medium", "1"},
    {"quality HIGH", flashQuality, "TGetProperty string:HIGH", "2"},
    {"quality low", flashQuality, "TGetProperty string:low", "0"},
    {"quality other string", flashQuality, "TGetProperty string:best", "0"},
    {"quality with a NUL after the name", flashQuality, "TGetProperty string:HIGH\\x00", "0"},
    {"quality empty string", flashQuality, "TGetProperty string:", "0"},
    {"quality number", flashQuality, "TGetProperty int:2", "0"},
    {"quality null", flashQuality, "TGetProperty null", "0"},
    {"quality object", flashQuality, "TGetProperty object", "0"},
    {"quality missing", flashQuality, "TGetProperty missing", "2"},
    {"quality failed", flashQuality, "TGetProperty fail", "2"},

    {"time double", totalTime, "GetVariable:totTime double:12.5", "12.5"},
    {"time int", totalTime, "GetVariable:totTime int:3", "3"},
    {"time string", totalTime, "GetVariable:totTime string:4.25", "4.25"},
    {"time other string", totalTime, "GetVariable:totTime string:soon", "0"},
    {"time null", totalTime, "GetVariable:totTime null", "0"},
    {"time object", totalTime, "GetVariable:totTime object", "0"},
    {"time missing", totalTime, "GetVariable missing", "0"},
    {"time failed", totalTime, "GetVariable fail", "0"},

    {"width double", widthOfVideo, "GetVariable:movieWidth double:320", "320"},
    {"width past float", widthOfVideo, "GetVariable:movieWidth double:1e300", "inf"},
    {"width string", widthOfVideo, "GetVariable:movieWidth string:640", "640"},
    {"width null", widthOfVideo, "GetVariable:movieWidth null", "0"},
    {"width object", widthOfVideo, "GetVariable:movieWidth object", "0"},
    {"width failed", widthOfVideo, "GetVariable fail", "0"},

    {"variable unset", getVariable, "", "<null>"},
    {"variable string", getVariable, "GetVariable string:a", "a"},
    {"variable number", getVariable, "GetVariable double:2.5", "2.5"},
    {"variable object", getVariable, "GetVariable object", "<null>"},
    {"variable failed", getVariable, "GetVariable fail", "nil"},

    {"current frame", currentFrame, "", "0"},
    {"current frame NaN", currentFrame, "CurrentFrame double:nan", "0"},
    {"current frame past int", currentFrame, "CurrentFrame double:1e20", "2147483647"},
    {"current frame below int", currentFrame, "CurrentFrame double:-1e20", "-2147483648"},
    {"current frame numeric string", currentFrame, "CurrentFrame string:\\x2012abc", "12"},
    {"current frame negative string", currentFrame, "CurrentFrame string:-7", "-7"},
    {"current frame null", currentFrame, "CurrentFrame null", "0"},
    {"current frame object", currentFrame, "CurrentFrame object", "0"},
    {"current frame missing", currentFrame, "CurrentFrame missing", "0"},
    {"current frame failed", currentFrame, "CurrentFrame fail", "0"},

    {"function", callFunction, "", "<return>r</return>"},
    {"function number", callFunction, "CallFunction double:1e20", "1e+20"},
    {"function null", callFunction, "CallFunction null", "<null>"},
    {"function object", callFunction, "CallFunction object", "<null>"},
    {"function missing", callFunction, "CallFunction missing", "nil"},
    {"function failed", callFunction, "CallFunction fail", "nil"},
};

// Each row has a new host, since an answer set in the fake stays until it is cleared. For
// "TotalFrames double:1e20" the reader must give the largest 32-bit integer, 2147483647, and for
// 7.9 it must cut to 7.
TEST(FlashScripting, EachReaderTakesEveryKindOfAnswerThroughTheValueRules)
{
    for (const ReaderCase& row : readerCases) {
        SCOPED_TRACE(row.what);
        RunningFlashView host;
        if (*row.answer) {
            ASSERT_EQ(host.log.control(std::string("answer ") + row.answer), 0);
        }
        EXPECT_EQ(row.read(*host.view), row.expected);
    }
}

using Command = std::function<void(QZFlashView&)>;

struct CommandCase {
    const char* what;
    // The result is thrown away, so readers such as currentFrame can stand here too and be checked
    // for what they send.
    Command send;
    // The plug-in's invoke line, without its result.
    const char* invoked;
};

// An argument list ends at its first nil: a nil value sends SetVariable with the name alone, and a
// nil name sends it with no arguments, although the value is "b". Of the quality codes, 5 and -1
// are out of range and are written as HIGH, like 2.
const CommandCase commandCases[] = {
    {"play", [](QZFlashView& v) { v.play(); }, "Play()"},
    {"stop", [](QZFlashView& v) { v.stopPlay(); }, "StopPlay()"},
    {"current frame", [](QZFlashView& v) { v.currentFrame(); }, "CurrentFrame()"},
    {"frame", [](QZFlashView& v) { v.gotoFrame(-3); }, "GotoFrame(int:-3)"},
    {"rewind", [](QZFlashView& v) { v.rewind(); }, "Rewind()"},
    {"back", [](QZFlashView& v) { v.back(); }, "Back()"},
    {"forward", [](QZFlashView& v) { v.forward(); }, "Forward()"},
    {"pan", [](QZFlashView& v) { v.pan(10, 20, 1); }, "Pan(int:10, int:20, int:1)"},
    {"zoom", [](QZFlashView& v) { v.zoom(150); }, "Zoom(int:150)"},
    {"zoom rectangle in argument order", [](QZFlashView& v) { v.setZoomRect(1, 2, 3, 4); },
        "SetZoomRect(int:1, int:2, int:3, int:4)"},
    {"zoom rectangle at the int limits",
        [](QZFlashView& v) { v.setZoomRect(INT32_MIN, INT32_MAX, -1, 0); },
        "SetZoomRect(int:-2147483648, int:2147483647, int:-1, int:0)"},
    {"quality read", [](QZFlashView& v) { v.flashQuality(); }, "TGetProperty(string:\"/\", int:19)"},
    {"quality 0", [](QZFlashView& v) { v.setFlashQuality(0); }, "TSetProperty(string:\"/\", int:19, string:\"LOW\")"},
    {"quality 1", [](QZFlashView& v) { v.setFlashQuality(1); }, "TSetProperty(string:\"/\", int:19, string:\"MEDIUM\")"},
    {"quality 2", [](QZFlashView& v) { v.setFlashQuality(2); }, "TSetProperty(string:\"/\", int:19, string:\"HIGH\")"},
    {"quality 5", [](QZFlashView& v) { v.setFlashQuality(5); }, "TSetProperty(string:\"/\", int:19, string:\"HIGH\")"},
    {"quality -1", [](QZFlashView& v) { v.setFlashQuality(-1); }, "TSetProperty(string:\"/\", int:19, string:\"HIGH\")"},
    {"request unchanged", [](QZFlashView& v) { v.callFunction(HostValue::string("<invoke name=\"f\"/>")); },
        "CallFunction(string:\"<invoke name=\\x22f\\x22/>\")"},
    {"variable", [](QZFlashView& v) { v.setVariableToValue(HostValue::string("a"), HostValue::numberWithDouble(1.5)); },
        "SetVariable(string:\"a\", double:1.5)"},
    {"variable nil value", [](QZFlashView& v) { v.setVariableToValue(HostValue::string("a"), HostValue()); },
        "SetVariable(string:\"a\")"},
    {"variable nil name", [](QZFlashView& v) { v.setVariableToValue(HostValue(), HostValue::string("b")); },
        "SetVariable()"},
    {"variable read", [](QZFlashView& v) { v.getVariable(HostValue::string("a")); }, "GetVariable(string:\"a\")"},
};

std::vector<std::string> invokedCalls(const FlashViewHost<>& host)
{
    std::vector<std::string> calls;
    for (const std::string& line : host.lines("NPO_Invoke ")) {
        const std::string call = line.substr(std::string("NPO_Invoke ").size());
        // Cuts the result off, so that rows give only the call: "Zoom(int:150) -> " and what
        // follows becomes "Zoom(int:150)". A line with no arrow is kept whole, as find then gives
        // npos.
        calls.push_back(call.substr(0, call.find(" -> ")));
    }
    return calls;
}

TEST(FlashScripting, EachWrapperMakesOneCallWithItsArgumentsInOrder)
{
    for (const CommandCase& row : commandCases) {
        SCOPED_TRACE(row.what);
        RunningFlashView host;
        row.send(*host.view);
        EXPECT_THAT(invokedCalls(host), ElementsAre(row.invoked));
    }
}

TEST(FlashScripting, TheQualityWrittenIsTheQualityRead)
{
    RunningFlashView host;
    // The movie starts at quality 2, so beginning with 1 makes each of the first three writes a
    // real change. 7 is written as HIGH and therefore reads back as 2.
    for (int32_t code : {1, 0, 2, 7}) {
        host.view->setFlashQuality(code);
        EXPECT_EQ(host.view->flashQuality(), code == 7 ? 2 : code) << code;
    }
}

TEST(FlashScripting, TheCommandsChangeTheMovie)
{
    RunningFlashView host;
    host.view->gotoFrame(4);
    EXPECT_EQ(host.view->currentFrame(), 4);
    host.view->forward();
    EXPECT_EQ(host.view->currentFrame(), 5);
    // A freshly loaded movie answers YES here, so false shows that moving between frames has
    // stopped it, and play() below has something to change.
    EXPECT_FALSE(host.view->isPlaying());
    host.view->play();
    EXPECT_TRUE(host.view->isPlaying());
    host.view->rewind();
    EXPECT_EQ(host.view->currentFrame(), 0);
    host.view->setVariableToValue(HostValue::string("name"), HostValue::string("value"));
    EXPECT_EQ(host.view->getVariable(HostValue::string("name")).UTF8String(), "value");
    EXPECT_EQ(host.view->callFunction(HostValue::string("r")).UTF8String(), "<return>r</return>");
}

// nil cannot be put in an argument list: nothing reaches the plug-in, not even its object request.
TEST(FlashScripting, ANilArgumentAnswersNilWithoutCallingThePlugin)
{
    RunningFlashView host;
    EXPECT_TRUE(host.view->callFunction(HostValue()).isNil());
    EXPECT_TRUE(host.view->getVariable(HostValue()).isNil());
    EXPECT_THAT(host.log.lines(), IsEmpty());
}

// Without a running plug-in every reader gives its no-answer result and nothing is called.
TEST(FlashScripting, AStoppedViewAnswersTheDefaults)
{
    RunningFlashView host;
    host.view->stop();
    // Stopping writes lines of its own, such as NPP_Destroy, which must not count against the
    // empty log at the end.
    host.log.clear();
    QZFlashView& view = *host.view;
    EXPECT_FALSE(view.isPlaying());
    EXPECT_EQ(view.totalFrames(), 0);
    EXPECT_EQ(view.currentFrame(), 0);
    // Quality is the one default here that is neither zero, false nor nil: without an answer it is
    // 2, the code written as HIGH.
    EXPECT_EQ(view.flashQuality(), 2);
    EXPECT_TRUE(view.callFunction(HostValue::string("r")).isNil());
    EXPECT_TRUE(view.getVariable(HostValue::string("v")).isNil());
    for (const CommandCase& row : commandCases)
        row.send(view);
    EXPECT_THAT(host.log.lines(), IsEmpty());
}

} // namespace

namespace {

// Every wrapper, the readers with their result as text and the commands with none.
std::vector<std::pair<std::string, Reader>> allWrappers()
{
    std::vector<std::pair<std::string, Reader>> all = {
        {"isPlaying", isPlaying},
        {"totalFrames", totalFrames},
        {"currentFrame", currentFrame},
        {"flashQuality", flashQuality},
        {"callFunction", callFunction},
        {"getVariable", getVariable},
    };
    // A command gives the empty string, so tests that compare results learn nothing from it and
    // rely on the counts and the log. send is copied from the row into the lambda, so the list
    // does not depend on the table. Some readers, such as currentFrame, come twice, once with
    // their result and once without.
    for (const CommandCase& row : commandCases)
        all.emplace_back(row.what, [send = row.send](QZFlashView& v) { send(v); return std::string(); });
    return all;
}

// Garbage in the place of every method's answer: the wrapper reads it by the value rules, frees
// what it was given (the kit's objects alive before are the ones alive after) and the view goes on.
TEST(FlashScripting, EveryWrapperSurvivesEveryKindOfGarbage)
{
    // The doubled backslashes leave the escapes for the fake to decode: \x20 becomes a space
    // before "12abc", and the third string is a byte that is not UTF-8 followed by a NUL.
    const char* const garbage[] = {"string:12", "string:\\x2012abc", "string:\\xFF\\x00", "double:nan",
        "double:1e20", "object", "null", "fail", "missing"};
    const char* const methods[] = {"IsPlaying", "Play", "StopPlay", "TotalFrames", "CurrentFrame", "GotoFrame",
        "Rewind", "Back", "Forward", "Pan", "Zoom", "SetZoomRect", "TGetProperty", "TSetProperty", "CallFunction",
        "SetVariable", "GetVariable"};
    for (const char* answer : garbage) {
        RunningFlashView host;
        // All methods get the answer before the first wrapper runs, so it does not matter which
        // method a wrapper calls. A wrapper that calls a new method needs its name in the list
        // above.
        for (const char* method : methods)
            ASSERT_EQ(host.log.control(std::string("answer ") + method + " " + answer), 0);
        for (const auto& [what, call] : allWrappers()) {
            SCOPED_TRACE(std::string(answer) + " to " + what);
            // The count is taken anew for each wrapper, so that a reference one of them failed to
            // release is reported under its name and not under the next.
            const int live = host.log.control("count live");
            call(*host.view);
            EXPECT_EQ(host.log.control("count live"), live);
        }
        // The fake gives its own answers again, so the 10 below comes from a real call after all
        // the garbage and not from the default, which would be 0.
        host.log.control("answer-clear");
        EXPECT_TRUE(host.view->isStarted()) << answer;
        EXPECT_EQ(host.view->totalFrames(), 10) << answer;
    }
}

// A delegate whose FSCommand member runs an action; the plug-in sends an FSCommand from inside
// every call it gets.
struct CallingBackFlashView : FlashViewHost<> {
    // The delegate and the attribute are set before the load, so the plug-in calls back during the
    // load too and onCommand already runs inside this constructor. An action that uses the
    // finished host must hold back until then.
    explicit CallingBackFlashView(std::function<void(QZFlashView&)> onCommand)
    {
        delegate.flashViewInvokeFSCommandWithArguments = [this, onCommand](QZFlashView& v, const HostValue&, const HostValue&) {
            ++commands;
            if (onCommand)
                onCommand(v);
            return HostValue();
        };
        view->setDelegate(&delegate);
        view->setAttributeKeysAndValues({"every-call"}, {"invoke _DoFSCommand string:again"});
        EXPECT_TRUE(load(swffixture::plainMovie(swffixture::standardFrame())));
        log.clear();
        commands = 0;
    }

    QZFlashViewDelegate delegate;
    int commands = 0;
};

// Each wrapper's call brings one FSCommand, whose delegate calls a wrapper of its own from inside
// it; the outer wrapper still answers what the plug-in answers without the callbacks.
TEST(FlashScripting, APluginCallingBackFromInsideEveryCallLeavesEachWrapperItsAnswer)
{
    for (const auto& [what, call] : allWrappers()) {
        SCOPED_TRACE(what);
        std::string expected;
        {
            RunningFlashView plain;
            expected = call(*plain.view);
        }
        std::vector<int32_t> nested;
        CallingBackFlashView host([&nested](QZFlashView& v) { nested.push_back(v.totalFrames()); });
        // The constructor ran the action during the load, so nested can hold entries that do not
        // belong to the call under test.
        nested.clear();
        EXPECT_EQ(call(*host.view), expected);
        // The nested totalFrames() is a plug-in call as well, yet it brings no second command: a
        // call made from inside the callback is not answered with another one, or the two would go
        // on without end.
        EXPECT_EQ(host.commands, 1);
        EXPECT_THAT(nested, ElementsAre(10));
        EXPECT_TRUE(host.view->isStarted());
    }
}

// The delegate stops the view, or drops the last reference to it, from inside the FSCommand the
// plug-in sends while a wrapper's call runs: the wrapper answers as a stopped view does, the
// instance goes once, no kit object stays alive, and the stopped view answers the defaults after.
TEST(FlashScripting, AViewStoppedOrDroppedInsideAWrapperCallEndsCleanly)
{
    for (bool drop : {false, true}) {
        for (const auto& [what, call] : allWrappers()) {
            SCOPED_TRACE(what + (drop ? " dropped" : " stopped"));
            std::string expected;
            {
                // What a stopped view answers is measured, not written down: "NO" for isPlaying,
                // "2" for flashQuality, the empty string for a command.
                RunningFlashView stopped;
                stopped.view->stop();
                expected = call(*stopped.view);
            }
            // Filled in once the host exists. The callbacks during construction find armed false
            // and return before they use it.
            CallingBackFlashView* self = nullptr;
            bool armed = false;
            CallingBackFlashView host([&self, &armed, drop](QZFlashView& v) {
                // Reads the flag and clears it in one step, so that the action runs for the first
                // command after arming and not again.
                if (!std::exchange(armed, false))
                    return;
                if (drop) {
                    // The window and the host each hold a reference to the view; both must go for
                    // the last one to be dropped.
                    self->window->setContentView(nullptr);
                    self->view.reset();
                } else {
                    v.stop();
                }
            });
            self = &host;
            const std::weak_ptr<QZFlashView> view = host.view;
            // In the drop case host.view is empty before the call returns, and a shared_ptr kept
            // here would keep the view alive. So the call goes through a raw pointer, and the weak
            // one tells afterwards whether the view is gone. The view must hold itself until its
            // wrapper has returned.
            QZFlashView* raw = host.view.get();
            armed = true;
            EXPECT_EQ(call(*raw), expected);
            EXPECT_EQ(host.commands, 1);
            EXPECT_THAT(host.lines("NPP_Destroy"), ElementsAre("NPP_Destroy"));
            // With the instance gone the count must be 0, not just the same as before, since there
            // is no plug-in left to own objects.
            EXPECT_EQ(host.log.control("count live"), 0);
            EXPECT_EQ(view.expired(), drop);
            if (!drop) {
                EXPECT_FALSE(host.view->isStarted());
                EXPECT_EQ(host.view->totalFrames(), 0);
            }
        }
    }
}

} // namespace
