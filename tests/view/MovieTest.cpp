// The plain view's answers to its plug-in, and the host's movie loading as one stream.
#include <Vantorel/Cocoa/NSApplication.h>
#include <Vantorel/QZNetscapePluginStream.h>
#include <Vantorel/QZNetscapePluginView.h>

#include "ProbeHost.h"
#include "RunLoopWatchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// ---- Answers

TEST(ViewAnswers, TransparencyAndWindowTypeChangeAtAnyTime)
{
    ProbeHost host;
    // Inside NPP_New the probe sets variable 4, NPPVpluginTransparentBool, to 1 and variable 3,
    // NPPVpluginWindowBool, to 0. That is why the view is still opaque before start() and already
    // transparent and drawable when start() returns.
    auto view = host.makeView({{"new-calls", "setvalue:4:1 setvalue:3:0"}});
    EXPECT_TRUE(view->isOpaque());
    ASSERT_TRUE(view->start());
    EXPECT_TRUE(view->isTransparent());
    EXPECT_FALSE(view->isOpaque());
    EXPECT_EQ(view->npWindow().type, NPWindowTypeDrawable);
    EXPECT_TRUE(view->needsDisplay());
    // The same window type again does not redisplay.
    host.window->display();
    // A boolean variable carries its value in the pointer itself, so nullptr means false, which
    // here asks for the drawable type the view already has.
    EXPECT_EQ(view->setVariableValue(NPPVpluginWindowBool, nullptr), NPERR_NO_ERROR);
    EXPECT_FALSE(view->needsDisplay());
    EXPECT_EQ(view->setVariableValue(12345, nullptr), NPERR_GENERIC_ERROR);
    // A stop clears the transparency.
    view->stop();
    EXPECT_FALSE(view->isTransparent());
}

TEST(ViewAnswers, UserAgentComesFromTheDelegateWhenItAnswers)
{
    ProbeHost host;
    auto view = host.makeView();
    EXPECT_EQ(view->userAgent(), std::optional<std::string>("ProbeHost/1.0"));
    QZNetscapePluginViewDelegate silent;
    // Returning nullopt counts as an answer: the view then has no user agent at all. The built-in
    // text is used only when the delegate has no such function, or when there is no delegate.
    silent.userAgentStringForNetscapeView = [](QZNetscapePluginView&) { return std::nullopt; };
    view->setDelegate(&silent);
    EXPECT_EQ(view->userAgent(), std::nullopt);
    QZNetscapePluginViewDelegate other;
    view->setDelegate(&other);
    EXPECT_EQ(view->userAgent(), std::optional<std::string>(QZNetscapePluginView::builtInUserAgent));
    view->setDelegate(nullptr);
    EXPECT_EQ(view->userAgent(), std::optional<std::string>(QZNetscapePluginView::builtInUserAgent));
}

TEST(ViewAnswers, ADelegateMayDropItsUserAgentAnswerFromInsideIt)
{
    ProbeHost host;
    auto view = host.makeView();
    QZNetscapePluginViewDelegate once;
    // The function owns the text it returns and reads it after clearing the member that holds the
    // function. The text is longer than the usual small-string buffer, so its characters live on
    // the heap and go with their owner. The right answer therefore needs the view to keep the
    // function it is running alive until it returns.
    once.userAgentStringForNetscapeView = [&once, text = std::string("Once/1.0 with a long enough name")](
                                              QZNetscapePluginView&) -> std::optional<std::string> {
        once.userAgentStringForNetscapeView = nullptr; // destroys this very function object
        return text;
    };
    view->setDelegate(&once);
    EXPECT_EQ(view->userAgent(), std::optional<std::string>("Once/1.0 with a long enough name"));
    // The first answer removed the function, so the same delegate now counts as one that gives no
    // answer.
    EXPECT_EQ(view->userAgent(), std::optional<std::string>(QZNetscapePluginView::builtInUserAgent));
}

TEST(ViewAnswers, RectanglesAreMarkedInTheFlippedViewWithoutClamping)
{
    ProbeHost host;
    auto view = host.makeView();
    // Drawing first leaves nothing dirty, so the rectangle checked below comes from invalidateRect
    // alone.
    host.window->display();
    NPRect rect{10, 20, 30, 60}; // top, left, bottom, right
    view->invalidateRect(&rect);
    // x is left (20) and y is top (10), with no mirroring because the view is flipped. The width
    // is 60 - 20 = 40 and the height 30 - 10 = 20.
    EXPECT_EQ(view->dirtyRect(), NSMakeRect(20, 10, 40, 20));
    view->forceRedraw();
    EXPECT_FALSE(view->needsDisplay());
    EXPECT_TRUE(view->isFlipped());
}

TEST(ViewAnswers, ThePlainViewHasNoWindowObject)
{
    ProbeHost host;
    auto view = host.makeView({{"new-calls", "getvalue-window"}});
    ASSERT_TRUE(view->start());
    // The request succeeds with error code 0 and a null object, so a plug-in has to test the
    // object as well as the code.
    EXPECT_THAT(host.lines({"NPN_"}), ElementsAre("NPN_GetValue(NPNVWindowNPObject) -> 0 object=null"));
    NPVariant result;
    // Starting from another type shows that a failed evaluation still writes the result, setting
    // it to void.
    result.type = NPVariantType_Int32;
    EXPECT_FALSE(view->evaluateScriptOfObjectWithReturnValue(nullptr, nullptr, &result));
    EXPECT_EQ(result.type, NPVariantType_Void);
}

// ---- Movies

std::shared_ptr<NSData> movieBytes(size_t length)
{
    std::string bytes(length, '\0');
    // The letters repeat every 26 bytes: byte 25 is 'z' and byte 26 is 'a' again.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return NSData::dataWithString(bytes);
}

TEST(ViewMovies, AMovieIsOneStreamAndEndsWithAFocusEvent)
{
    ProbeHost host;
    // The focus event at the end of a load depends on the window being key at that moment.
    host.window->makeKeyAndOrderFront();
    auto view = host.makeView();
    auto url = NSURL::URLWithString("http://example.com/movies/m.swf");
    ASSERT_TRUE(view->loadMovieAtURLWithBaseURL(movieBytes(100), url, NSURL::URLWithString("http://example.com/movies/")));
    EXPECT_EQ(view->sourceURL(), url);
    EXPECT_EQ(view->baseURL()->absoluteString(), "http://example.com/movies/");
    // The space after NPP_Write keeps NPP_WriteReady lines out. NPP_URLNotify is asked for
    // although none is expected, so a notification would fail the match.
    EXPECT_THAT(host.lines({"NPP_NewStream", "NPP_Write ", "NPP_DestroyStream", "NPP_URLNotify"}),
        ElementsAre(HasSubstr(R"(NPP_NewStream type="application/x-probe" url="http://example.com/movies/m.swf" end=100)"),
            "NPP_Write offset=0 len=100 -> 100", R"(NPP_DestroyStream url="http://example.com/movies/m.swf" reason=0)"));
    auto events = host.lines({"NPP_HandleEvent what=31", "NPP_HandleEvent what=32"});
    EXPECT_THAT(events, ElementsAre(HasSubstr("what=31")));
    EXPECT_TRUE(view->hasFocus());
    EXPECT_TRUE(view->nullEventsRunning());
    EXPECT_THAT(view->streams(), IsEmpty());

    // Not the key window: a loseFocus event, whatever the focus was.
    host.window->resignKeyWindow();
    host.log.clear();
    // Loading into a running view first stops the old instance, hence one NPP_Destroy, and a null
    // base URL is accepted.
    ASSERT_TRUE(view->loadMovieAtURLWithBaseURL(movieBytes(5), url, nullptr));
    EXPECT_EQ(host.count("NPP_Destroy "), 1u);
    EXPECT_THAT(host.lines({"NPP_HandleEvent what=31", "NPP_HandleEvent what=32"}), ElementsAre(HasSubstr("what=32")));
}

TEST(ViewMovies, WithoutBytesTheInstanceRunsWithoutNullEvents)
{
    ProbeHost host;
    auto view = host.makeView();
    // Empty data makes the load return false, but only after the instance has been started. The
    // missing URL below is refused too, and neither attempt opens a stream.
    EXPECT_FALSE(view->loadMovieAtURLWithBaseURL(NSData::data(), NSURL::URLWithString("http://e/m"), nullptr));
    EXPECT_TRUE(view->isStarted());
    EXPECT_FALSE(view->nullEventsRunning());
    EXPECT_FALSE(view->loadMovieAtURLWithBaseURL(movieBytes(3), nullptr, nullptr));
    EXPECT_EQ(host.count("NPP_NewStream"), 0u);
}

TEST(ViewMovies, MissingOrEmptyFilesDoNotStopARunningInstance)
{
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    // The process ID in the name keeps test processes running at the same time from sharing the
    // file.
    auto empty = std::filesystem::temp_directory_path() / ("vantorel-empty-" + std::to_string(::getpid()) + ".swf");
    std::ofstream(empty).close();
    EXPECT_FALSE(view->loadMovieAtPath("/nonexistent/movie.swf"));
    EXPECT_FALSE(view->loadMovieAtPath(empty.string()));
    std::filesystem::remove(empty);
    // Both paths fail before the running instance is touched, unlike a successful load, which
    // replaces it.
    EXPECT_TRUE(view->isStarted());
    EXPECT_EQ(host.count("NPP_Destroy"), 0u);
}

TEST(ViewMovies, AFileGivesItsURLAndItsFolderAsBase)
{
    ProbeHost host;
    auto view = host.makeView({{"log-data", ""}});
    const std::string path = testpaths::sourceFile("examples/movies/probe-movie.swf");
    ASSERT_TRUE(view->loadMovieAtPath(path));
    EXPECT_EQ(view->sourceURL()->absoluteString(), NSURL::fileURLWithPath(path)->absoluteString());
    EXPECT_EQ(view->baseURL()->absoluteString(), NSURL::fileURLWithPath(testpaths::sourceFile("examples/movies/"))->absoluteString());
    // log-data makes the probe log the bytes it receives. FWS is the signature that opens an
    // uncompressed SWF file, so the stream begins at the start of the file.
    EXPECT_THAT(host.lines({"NPP_Write "}), ElementsAre(HasSubstr(R"(data="FWS)")));
}

TEST(ViewMovies, ALoadFromInsideAPluginCallFeedsTheOldInstanceThenStopsIt)
{
    ProbeHost host;
    // The probe asks for the user agent while it handles an event, which runs onUserAgent with a
    // plug-in call still on the stack.
    auto view = host.makeView({{"event-calls", "useragent"}});
    ASSERT_TRUE(view->start());
    NPP old = view->plugin();
    bool answer = false;
    NPP fedInstance = nullptr;
    host.onUserAgent = [&](QZNetscapePluginView& v) {
        // A stop cannot take effect during a plug-in call, so this load finds the old instance
        // still there and gives it the movie. v.plugin() is read straight afterwards to show that
        // no new instance took its place.
        answer = v.loadMovieAtURLWithBaseURL(movieBytes(4), NSURL::URLWithString("http://e/inner"), nullptr);
        fedInstance = v.plugin();
    };
    host.log.clear();
    view->sendActivateEvent(true);
    EXPECT_TRUE(answer);
    EXPECT_EQ(fedInstance, old);
    // The stop held back during the event takes effect once the call returns, and nothing starts
    // the view again. NPP_Destroy therefore comes last, after the whole stream.
    EXPECT_FALSE(view->isStarted());
    EXPECT_THAT(host.lines({"NPP_NewStream", "NPP_Write ", "NPP_DestroyStream", "NPP_Destroy "}),
        ElementsAre(HasSubstr("NPP_NewStream"), HasSubstr("NPP_Write"), HasSubstr("NPP_DestroyStream"),
            "NPP_Destroy save=null"));
}

TEST(ViewMovies, AStopDuringTheMovieEndsItsStreamBeforeTheInstance)
{
    ProbeHost host;
    // The stop comes from inside NPP_WriteReady, through the user agent question, and the probe's
    // answer of 0 means it accepts no bytes yet.
    auto view = host.makeView({{"writeready-answers", "0"}, {"writeready-calls", "useragent"}});
    host.onUserAgent = [](QZNetscapePluginView& v) { v.stop(); };
    // The load still reports success although the view has stopped by the time it returns.
    ASSERT_TRUE(view->loadMovieAtURLWithBaseURL(movieBytes(10), NSURL::URLWithString("http://e/m"), nullptr));
    EXPECT_FALSE(view->isStarted());
    // NPP_Destroy stands alone: the plug-in receives neither bytes nor an NPP_DestroyStream call,
    // and the view keeps no stream behind.
    EXPECT_THAT(host.lines({"NPP_Write ", "NPP_DestroyStream", "NPP_Destroy "}), ElementsAre("NPP_Destroy save=null"));
    EXPECT_THAT(view->streams(), IsEmpty());
}

} // namespace
