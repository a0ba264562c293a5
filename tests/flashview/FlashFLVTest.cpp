// FLV playback through the framework's player movie, with the fake Flash playing the movie's
// part: the load from the framework's bundle, the variables each method sets and reads in order,
// relative paths, missing or damaged videos, a missing player movie, commands while no plug-in
// runs, and a plug-in that stops or drops the view from inside a command.
#include "FLVWriter.h"
#include "FlashViewHost.h"
#include "SWFFixture.h"
#include "TemporaryFolder.h"

#include <Vantorel/Cocoa/NSBundle.h>

#include <gmock/gmock.h>

#include <unistd.h>

#include <functional>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// The calls of the player movie's variables, in order, without their results.
std::vector<std::string> variableCalls(const FlashViewHost<>& host)
{
    std::vector<std::string> calls;
    for (const std::string& line : host.lines("NPO_Invoke ")) {
        const std::string call = line.substr(std::string("NPO_Invoke ").size());
        if (call.rfind("SetVariable(", 0) == 0 || call.rfind("GetVariable(", 0) == 0)
            calls.push_back(call.substr(0, call.find(" -> ")));
    }
    return calls;
}

std::string textWord(const std::string& text)
{
    return "string:\"" + text + "\"";
}

std::string set(const std::string& name, const std::string& value)
{
    return "SetVariable(" + textWord(name) + ", " + value + ")";
}

std::string get(const std::string& name)
{
    return "GetVariable(" + textWord(name) + ")";
}

// Every time and size reads 0; the size's answer is `sizeAnswer`, and both floats are written.
void expectZeroTimesAndSize(QZFlashView& view, bool sizeAnswer)
{
    EXPECT_EQ(view.totalTime(), 0);
    EXPECT_EQ(view.currentTime(), 0);
    float width = -1, height = -1;
    EXPECT_EQ(view.getFlvWidthHeight(width, height), sizeAnswer);
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(height, 0.0f);
}

struct FLVTest : ::testing::Test {
    void SetUp() override
    {
        NSBundle::resetFrameworkBundle();
        clip = folder / "videos/clip.flv";
        folder.makeFolder("videos");
        ASSERT_TRUE(flvfixture::write(clip, flvfixture::file({12.5, 320, 240})));
        host.view->setAttributeKeysAndValues({"flv-step"}, {"0"});
    }
    void TearDown() override { NSBundle::resetFrameworkBundle(); }

    TemporaryFolder folder;
    std::string clip;
    FlashViewHost<> host;
};

TEST_F(FLVTest, LoadsThePlayerMovieFromTheFrameworkAndStartsTheVideo)
{
    ASSERT_TRUE(host.view->loadFlvAtPath(clip));
    EXPECT_THAT(host.lines("movie "), ElementsAre(testing::AllOf(testing::HasSubstr("url=\"file://" + clip + "\""),
                                          testing::HasSubstr("player=yes"))));
    EXPECT_THAT(variableCalls(host), ElementsAre(set("myVars.movieName", textWord(clip)), set("autoRepeat", "int:1")));
    EXPECT_THAT(host.lines("FLV open "), ElementsAre("FLV open " + clip + " -> ok duration=12.5 width=320 height=240"));
    // The header read after the load is the player movie's: its stage is what zooming works on.
    EXPECT_EQ(host.view->swfVersion(), 10);
    EXPECT_EQ(host.view->frameRate(), 30.0f);
    const NPSignedRect& frame = host.view->originalRect();
    EXPECT_EQ(std::vector<int32_t>({frame.left.count(), frame.top.count(), frame.right.count(), frame.bottom.count()}),
        std::vector<int32_t>({0, 0, 6400, 4800}));
    EXPECT_EQ(host.view->totalTime(), 12.5);
    float width = 0, height = 0;
    EXPECT_TRUE(host.view->getFlvWidthHeight(width, height));
    EXPECT_EQ(width, 320.0f);
    EXPECT_EQ(height, 240.0f);
}

struct VariableCase {
    const char* what;
    std::function<bool(QZFlashView&)> send;
    std::vector<std::string> calls;
};

const std::vector<VariableCase>& variableCases()
{
    static const std::vector<VariableCase> cases = {
        {"name", [](QZFlashView& v) { return v.setFlvName("/videos/other.flv"); },
            {set("myVars.movieName", textWord("/videos/other.flv"))}},
        {"play", [](QZFlashView& v) { return v.playFlv(); }, {set("myVars.playState", "int:1")}},
        {"stop", [](QZFlashView& v) { return v.stopPlayFlv(); }, {set("myVars.playState", "int:3")}},
        {"rewind", [](QZFlashView& v) { return v.rewindFlv(); }, {set("myVars.playState", "int:4")}},
        {"back", [](QZFlashView& v) { return v.backFlv(); }, {set("myVars.playState", "int:5")}},
        {"forward", [](QZFlashView& v) { return v.forwardFlv(); }, {set("myVars.playState", "int:6")}},
        {"seek: the time first", [](QZFlashView& v) { return v.gotoTime(12.5); },
            {set("seekTime", "double:12.5"), set("myVars.playState", "int:7")}},
        {"repeat", [](QZFlashView& v) { return v.setRepeatStyle(true); }, {set("autoRepeat", "int:1")}},
        {"no repeat", [](QZFlashView& v) { return v.setRepeatStyle(false); }, {set("autoRepeat", "int:0")}},
        {"total time", [](QZFlashView& v) { v.totalTime(); return true; }, {get("totTime")}},
        {"current time", [](QZFlashView& v) { v.currentTime(); return true; }, {get("curTime")}},
        {"size", [](QZFlashView& v) { float w, h; return v.getFlvWidthHeight(w, h); },
            {set("myVars.getSizes", "int:1"), get("movieWidth"), get("movieHeight")}},
    };
    return cases;
}

TEST_F(FLVTest, EachMethodSetsAndReadsItsVariablesInOrder)
{
    for (const VariableCase& row : variableCases()) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(host.view->loadFlvAtPath(clip));
        host.log.clear();
        EXPECT_TRUE(row.send(*host.view));
        EXPECT_THAT(variableCalls(host), ElementsAreArray(row.calls));
    }
}

// Commands that reach no plug-in answer NO (a command that went nowhere did not succeed), the
// readers 0, and the size is 0 in both without anyone writing elsewhere.
TEST_F(FLVTest, WithoutARunningPluginTheCommandsAnswerNoAndSendNothing)
{
    for (bool everStarted : {false, true}) {
        SCOPED_TRACE(everStarted ? "stopped" : "never started");
        if (everStarted) {
            ASSERT_TRUE(host.view->loadFlvAtPath(clip));
            host.view->stop();
        }
        host.log.clear();
        for (const VariableCase& row : variableCases()) {
            if (row.what != std::string("total time") && row.what != std::string("current time")) {
                EXPECT_FALSE(row.send(*host.view)) << row.what;
            }
        }
        expectZeroTimesAndSize(*host.view, false);
        EXPECT_THAT(host.log.lines(), IsEmpty());
    }
}

// The movie's URL is the file URL of the path, and a movie resolves a relative name against its
// own URL: handed over as given, "videos/clip.flv" would open videos/videos/clip.flv.
TEST_F(FLVTest, ARelativePathReachesTheMovieMadeAbsolute)
{
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(folder.path());
    const bool loaded = host.view->loadFlvAtPath("./videos/../videos/clip.flv");
    std::filesystem::current_path(before);
    ASSERT_TRUE(loaded);
    EXPECT_THAT(host.lines("movie "), ElementsAre(testing::HasSubstr("url=\"file://" + clip + "\"")));
    EXPECT_THAT(variableCalls(host), ElementsAre(set("myVars.movieName", textWord(clip)), set("autoRepeat", "int:1")));
    EXPECT_THAT(host.lines("FLV open "), ElementsAre(testing::StartsWith("FLV open " + clip + " -> ok")));
    EXPECT_EQ(host.view->totalTime(), 12.5);
}

// The player movie still loads; the video's trouble is the movie's to report, and every time and
// size reads 0. An empty path stays empty: it names no file from any folder.
TEST_F(FLVTest, AMissingOrDamagedVideoLoadsThePlayerAndReadsZeros)
{
    folder.writeFile("damaged.flv", "FLV\x01garbage");
    for (const std::string& path : {folder / "missing.flv", folder / "damaged.flv", std::string()}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(host.view->loadFlvAtPath(path));
        EXPECT_THAT(variableCalls(host), testing::Contains(set("myVars.movieName", textWord(path))));
        EXPECT_THAT(host.lines("FLV open "), ElementsAre(testing::HasSubstr(" -> error ")));
        expectZeroTimesAndSize(*host.view, true);
        host.log.clear();
    }
}

// No framework bundle, one without the player movie, or an empty movie file: the running movie
// stops and the load answers NO, starting nothing.
TEST_F(FLVTest, WithoutThePlayerMovieTheViewStopsAndAnswersNo)
{
    const std::string info = "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>"
        + std::string(NSBundle::frameworkIdentifier) + "</string></dict></plist>";
    folder.writeFile("Empty.bundle/Contents/Info.plist", info);
    folder.makeFolder("Empty.bundle/Contents/Resources");
    folder.writeFile("Blank.bundle/Contents/Info.plist", info);
    folder.writeFile("Blank.bundle/Contents/Resources/flv.swf", "");
    folder.writeFile("Other.bundle/Contents/Resources/flv.swf", "FWS");
    const struct {
        const char* what;
        std::shared_ptr<NSBundle> bundle;
    } cases[] = {
        {"no framework bundle", nullptr},
        {"no player movie", NSBundle::bundleWithPath(folder / "Empty.bundle")},
        {"an empty player movie", NSBundle::bundleWithPath(folder / "Blank.bundle")},
        {"a bundle with another identifier", NSBundle::bundleWithPath(folder / "Other.bundle")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        NSBundle::resetFrameworkBundle();
        ASSERT_TRUE(host.view->loadFlvAtPath(clip));
        NSBundle::setFrameworkBundle(row.bundle);
        host.log.clear();
        EXPECT_FALSE(host.view->loadFlvAtPath(clip));
        EXPECT_FALSE(host.view->isStarted());
        EXPECT_THAT(host.lines("NPP_"), ElementsAre("NPP_Destroy"));
    }
}

TEST_F(FLVTest, ThePlayerMovieObeysTheCommands)
{
    ASSERT_TRUE(host.view->loadFlvAtPath(clip));
    QZFlashView& view = *host.view;
    const struct {
        const char* what;
        std::function<bool(QZFlashView&)> send;
        double time;
    } steps[] = {
        {"seek", [](QZFlashView& v) { return v.gotoTime(4); }, 4},
        {"forward", [](QZFlashView& v) { return v.forwardFlv(); }, 9},
        {"back", [](QZFlashView& v) { return v.backFlv(); }, 4},
        {"rewind", [](QZFlashView& v) { return v.rewindFlv(); }, 0},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(step.send(view)) << step.what;
        EXPECT_EQ(view.currentTime(), step.time) << step.what;
    }
    // Repeating is on after the load: the end starts the video again.
    ASSERT_TRUE(view.gotoTime(12));
    ASSERT_TRUE(view.playFlv());
    ASSERT_EQ(host.log.control("flv-advance 1"), 0);
    EXPECT_LT(view.currentTime(), 12);
    ASSERT_TRUE(view.setRepeatStyle(false));
    ASSERT_TRUE(view.gotoTime(12));
    ASSERT_TRUE(view.playFlv());
    ASSERT_EQ(host.log.control("flv-advance 1"), 0);
    EXPECT_EQ(view.currentTime(), 12.5);
}

// The plug-in calls back from inside every call; once armed, the host's answer stops the view, or
// drops it. The seek under way ends after its first step and answers NO; the view that was
// dropped lives until the command returns.
TEST_F(FLVTest, APluginThatStopsTheViewInsideACommandEndsIt)
{
    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "stopped");
        FlashViewHost<> local;
        QZFlashViewDelegate delegate;
        bool armed = false;
        delegate.flashViewCallFunctionWithArguments = [&](QZFlashView& v, const HostValue&, const HostValue&) {
            if (!armed)
                return HostValue();
            armed = false;
            if (drop) {
                local.window->setContentView(nullptr);
                local.view.reset();
            } else {
                v.stop();
            }
            return HostValue();
        };
        local.view->setDelegate(&delegate);
        local.view->setAttributeKeysAndValues({"flv-step", "every-call"}, {"0", "invoke hostStops"});
        ASSERT_TRUE(local.view->loadFlvAtPath(clip));
        const std::weak_ptr<QZFlashView> view = local.view;
        QZFlashView* raw = local.view.get();
        local.log.clear();
        armed = true;
        EXPECT_FALSE(raw->gotoTime(3));
        EXPECT_THAT(variableCalls(local), ElementsAre(set("seekTime", "double:3")));
        EXPECT_EQ(view.expired(), drop);
        if (!drop) {
            EXPECT_FALSE(local.view->isStarted());
        }
    }
}

} // namespace
