// URL requests made by the probe plug-in through the browser functions, on the whole path: what
// the host's delegate is asked, what each of its answers gives the plug-in, the deferred hand-over
// of a stream to the host, and what a test HTTP server receives when the view loads the request.
#include <Vantorel/QZNetscapePluginStream.h>

#include "ProbeHost.h"
#include "RunLoopWatchdog.h"
#include "TestHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// One request the probe makes. Texts are as the probe reads its attributes: \r, \n, \xHH escapes.
struct PluginRequest {
    PluginRequest(std::string name, std::string form = "get", std::optional<std::string> url = {},
        std::optional<std::string> target = {}, std::optional<std::string> buf = {}, bool file = false,
        std::string notify = {})
        : name(std::move(name)), form(std::move(form)), url(std::move(url)), target(std::move(target)),
          buf(std::move(buf)), file(file), notify(std::move(notify))
    {
    }

    std::string name;
    std::string form; // get, getnotify, post, postnotify
    std::optional<std::string> url;
    std::optional<std::string> target;
    std::optional<std::string> buf;
    bool file;
    std::string notify; // notifyData in hexadecimal
};

ProbeHost::Attributes attributesFor(const std::vector<PluginRequest>& requests, const std::string& hook)
{
    ProbeHost::Attributes attributes;
    std::string calls;
    for (const PluginRequest& r : requests) {
        calls += " request:" + r.name;
        attributes.emplace_back(r.name + "-form", r.form);
        if (r.url)
            attributes.emplace_back(r.name + "-url", *r.url);
        if (r.target)
            attributes.emplace_back(r.name + "-target", *r.target);
        if (r.buf)
            attributes.emplace_back(r.name + "-buf", *r.buf);
        if (r.file)
            attributes.emplace_back(r.name + "-file", "1");
        if (!r.notify.empty())
            attributes.emplace_back(r.name + "-notify", r.notify);
    }
    attributes.emplace_back(hook + "-calls", calls);
    return attributes;
}

std::string bodyOf(const NSURLRequest& request)
{
    const auto& data = request.HTTPBody();
    return data ? std::string(data->bytes(), data->bytes() + data->length()) : "(none)";
}

class URLRequestTest : public testing::Test {
protected:
    // What the delegate was asked, as the request stood when it arrived.
    struct Asked {
        std::string url;
        long target;
        std::shared_ptr<NSURLRequest> request;
    };

    URLRequestTest()
    {
        host.delegate.netscapeViewShouldLoadRequestOnTarget =
            [this](QZNetscapePluginView& view, const std::shared_ptr<NSMutableURLRequest>& request, long target) {
                asked.push_back({request->URL()->absoluteString(), target, request->copy()});
                if (onShouldLoad)
                    onShouldLoad(view, *request);
                return answer;
            };
        host.delegate.netscapeViewLoadStream = [this](QZNetscapePluginView& view,
                                                   const std::shared_ptr<QZNetscapePluginStream>& stream) {
            handedOver.push_back(stream);
            handedOverDuringACall = handedOverDuringACall || view.pluginFunctionCallDepth() > 0;
        };
    }

    // A started view whose NPP_New made the requests.
    std::shared_ptr<QZNetscapePluginView> requestAtStart(const std::vector<PluginRequest>& requests,
        const char* baseURL = nullptr)
    {
        auto view = host.makeView(attributesFor(requests, "new"));
        view->setBaseURL(baseURL ? NSURL::URLWithString(baseURL) : nullptr);
        EXPECT_TRUE(view->start());
        return view;
    }

    // A started view that makes the requests from inside one event, within the call bracket.
    std::shared_ptr<QZNetscapePluginView> requestFromAnEvent(const std::vector<PluginRequest>& requests)
    {
        auto view = host.makeView(attributesFor(requests, "event"));
        EXPECT_TRUE(view->start());
        // Only the event sent below may make the requests.
        view->stopNullEvents();
        host.log.clear();
        asked.clear();
        view->sendActivateEvent(true);
        return view;
    }

    std::vector<std::string> answers() const { return host.lines({"NPN_GetURL", "NPN_PostURL"}); }
    std::vector<std::string> streamCalls() const
    {
        return host.lines({"NPP_NewStream", "NPP_Write ", "NPP_DestroyStream", "NPP_URLNotify"});
    }

    ProbeHost host;
    long answer = 1;
    std::function<void(QZNetscapePluginView&, NSMutableURLRequest&)> onShouldLoad;
    std::vector<Asked> asked;
    std::vector<std::shared_ptr<QZNetscapePluginStream>> handedOver;
    bool handedOverDuringACall = false;
};

// ---- Before the delegate: URL and target

TEST_F(URLRequestTest, TargetNamesReachTheDelegateAsNumbersAndOtherNamesAreRefusedFirst)
{
    answer = 0;
    requestAtStart({
        {"none", "get", "http://h/"},
        {"blank", "get", "http://h/", "_BLANK"},
        {"new", "getnotify", "http://h/", "_new"},
        {"top", "post", "http://h/", "_Top"},
        {"self", "postnotify", "http://h/", "_self"},
        {"current", "get", "http://h/", "_CURRENT"},
        {"parent", "get", "http://h/", "_parent"},
        {"frame", "get", "http://h/", "frame1"},
        {"empty", "get", "http://h/", ""},
        {"latin1", "get", "http://h/", R"(_s\xE9lf)"},
    });
    std::vector<long> targets;
    for (const Asked& a : asked)
        targets.push_back(a.target);
    EXPECT_THAT(targets, ElementsAre(-1, 0, 1, 2, 3, 4, 5));
    EXPECT_THAT(answers(), ElementsAre("NPN_GetURL(none) -> 1", "NPN_GetURL(blank) -> 1",
                               "NPN_GetURLNotify(new) -> 1", "NPN_PostURL(top) -> 1", "NPN_PostURLNotify(self) -> 1",
                               "NPN_GetURL(current) -> 1", "NPN_GetURL(parent) -> 1", "NPN_GetURL(frame) -> 9",
                               "NPN_GetURL(empty) -> 9", "NPN_GetURL(latin1) -> 9"));
}

TEST_F(URLRequestTest, URLsAreResolvedAgainstTheBaseOrRefusedBeforeTheDelegate)
{
    struct Case {
        const char* url; // null: no URL at all
        const char* base;
        const char* asked; // null: refused with NPERR_INVALID_PARAM, the delegate not asked
    };
    const Case cases[] = {
        {"b.swf", "file:///tmp/a/", "file:///tmp/a/b.swf"},
        {"b.swf", nullptr, nullptr},
        {"../c.swf?q", "http://h/a/b/", "http://h/a/c.swf?q"},
        {"https://s/x.swf", "file:///tmp/a/", "https://s/x.swf"},
        {"data:,hi", nullptr, "data:,hi"},
        {nullptr, "http://h/", nullptr},
        {"ftp://h/x.swf", "http://h/", nullptr},
        {"javascript:go()", "http://h/", nullptr},
        {"http://h/a b", "http://h/", nullptr},
        {R"(http://h/\xC3()", "http://h/", nullptr},
        {R"(\xFF.swf)", "http://h/", nullptr},
    };
    answer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url ? c.url : "(null)") + " against " + (c.base ? c.base : "(none)"));
        asked.clear();
        PluginRequest request{"r", "get"};
        if (c.url)
            request.url = c.url;
        auto view = requestAtStart({request}, c.base);
        if (!c.asked) {
            EXPECT_THAT(answers(), ElementsAre("NPN_GetURL(r) -> 9"));
            EXPECT_THAT(asked, IsEmpty());
            continue;
        }
        EXPECT_THAT(answers(), ElementsAre("NPN_GetURL(r) -> 1"));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].url, c.asked);
    }
}

TEST_F(URLRequestTest, TheDelegateIsAskedWithTheWholeRequest)
{
    answer = 0;
    requestAtStart({
        {"get", "get", "b.swf"},
        {"post", "postnotify", "b.swf", std::nullopt,
            R"(Content-Type: text/plain\r\nx-a: one\r\n two\r\nContent-Length: 3\r\n\r\nabcdef)"},
    },
        "http://h/a/");
    ASSERT_EQ(asked.size(), 2u);
    const NSURLRequest& get = *asked[0].request;
    EXPECT_EQ(get.HTTPMethod(), "GET");
    EXPECT_EQ(get.cachePolicy(), NSURLRequestReturnCacheDataElseLoad);
    EXPECT_EQ(get.timeoutInterval(), 60.0);
    EXPECT_EQ(get.mainDocumentURL()->absoluteString(), "http://h/a/b.swf");
    EXPECT_EQ(bodyOf(get), "(none)");
    const NSURLRequest& post = *asked[1].request;
    EXPECT_EQ(post.HTTPMethod(), "POST");
    EXPECT_EQ(bodyOf(post), "abc");
    EXPECT_THAT(std::vector(post.allHTTPHeaderFields().begin(), post.allHTTPHeaderFields().end()),
        ElementsAre(std::pair("Content-Type"s, "text/plain"s), std::pair("X-A"s, "one two"s)));
}

// ---- The delegate's answers

TEST_F(URLRequestTest, EachAnswerGivesThePartsResult)
{
    struct Case {
        const char* what;
        bool hasDelegate;
        bool respondsToShouldLoad;
        long answer;
        std::optional<std::string> target;
        NPError expected;
        size_t streams; // in the view's list right after the request
    };
    const Case cases[] = {
        {"1 without a target loads", true, true, 1, std::nullopt, NPERR_NO_ERROR, 1},
        {"1 with a target is refused", true, true, 1, "_blank", NPERR_INVALID_PARAM, 0},
        {"1 with _self is refused", true, true, 1, "_self", NPERR_INVALID_PARAM, 0},
        {"2 with a target", true, true, 2, "_top", NPERR_NO_ERROR, 1},
        {"2 without a target", true, true, 2, std::nullopt, NPERR_NO_ERROR, 1},
        {"0", true, true, 0, std::nullopt, NPERR_GENERIC_ERROR, 0},
        {"3", true, true, 3, "_top", NPERR_GENERIC_ERROR, 0},
        {"-1", true, true, -1, std::nullopt, NPERR_GENERIC_ERROR, 0},
        {"no shouldLoad member", true, false, 1, std::nullopt, NPERR_GENERIC_ERROR, 0},
        {"no delegate", false, true, 1, std::nullopt, NPERR_GENERIC_ERROR, 0},
    };
    const auto shouldLoad = host.delegate.netscapeViewShouldLoadRequestOnTarget;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer = c.answer;
        host.delegate.netscapeViewShouldLoadRequestOnTarget = c.respondsToShouldLoad ? shouldLoad : nullptr;
        auto view = host.makeView(attributesFor({{"r", "get", "data:,x", c.target}}, "event"));
        ASSERT_TRUE(view->start());
        view->stopNullEvents();
        if (!c.hasDelegate)
            view->setDelegate(nullptr);
        host.log.clear();
        view->sendActivateEvent(true);
        EXPECT_THAT(answers(), ElementsAre("NPN_GetURL(r) -> " + std::to_string(c.expected)));
        EXPECT_EQ(view->streams().size(), c.streams);
    }
}

TEST_F(URLRequestTest, AHandedOverStreamReachesTheHostOnALaterPassAndTheHostFeedsIt)
{
    answer = 2;
    auto view = requestFromAnEvent({{"r", "getnotify", "http://h/movie.swf", "_top", std::nullopt, false, "5eed"}});
    EXPECT_THAT(answers(), ElementsAre("NPN_GetURLNotify(r) -> 0"));
    ASSERT_EQ(view->streams().size(), 1u);
    // Not within the plug-in's call, nor before it returned.
    EXPECT_THAT(handedOver, IsEmpty());
    ASSERT_TRUE(runLoopUntil([&] { return !handedOver.empty(); }, "the hand-over"));
    EXPECT_FALSE(handedOverDuringACall);
    ASSERT_EQ(handedOver.size(), 1u);
    const auto stream = handedOver[0];
    EXPECT_EQ(stream, view->streams()[0]);
    EXPECT_EQ(stream->requestURL()->absoluteString(), "http://h/movie.swf");
    EXPECT_THAT(streamCalls(), IsEmpty()) << "the stream waits for the host";

    const auto data = NSData::dataWithBytesLength("hello", 5);
    stream->startStreamWithResponse(NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(
        stream->requestURL(), std::string("application/x-probe"), 5, std::nullopt));
    stream->receivedData(data);
    stream->finishedLoadingWithData(data);
    ASSERT_TRUE(runLoopUntil([&] { return stream->isTerminated(); }, "the end of the fed stream"));
    EXPECT_THAT(streamCalls(), ElementsAre(HasSubstr(R"(url="http://h/movie.swf")"), HasSubstr("len=5"),
                                   HasSubstr("reason=0"), R"(NPP_URLNotify url="http://h/movie.swf" reason=0 notifyData=0x5eed)"));
    EXPECT_THAT(view->streams(), IsEmpty());
}

TEST_F(URLRequestTest, AHostWithoutLoadStreamEndsTheStreamAsCancelled)
{
    answer = 2;
    host.delegate.netscapeViewLoadStream = nullptr;
    auto view = requestAtStart({{"r", "getnotify", "http://h/", std::nullopt, std::nullopt, false, "77"}});
    EXPECT_THAT(answers(), ElementsAre("NPN_GetURLNotify(r) -> 0"));
    ASSERT_TRUE(runLoopUntil([&] { return view->streams().empty(); }, "the end of the unwanted stream"));
    EXPECT_THAT(streamCalls(), ElementsAre(R"(NPP_URLNotify url="http://h/" reason=2 notifyData=0x77)"));
}

TEST_F(URLRequestTest, TheViewsStopCancelsAPendingHandOver)
{
    answer = 2;
    auto view = requestAtStart({{"r", "getnotify", "http://h/", "_blank", std::nullopt, false, "1"}});
    EXPECT_THAT(answers(), ElementsAre("NPN_GetURLNotify(r) -> 0"));
    ASSERT_EQ(view->streams().size(), 1u);
    const std::weak_ptr<QZNetscapePluginStream> stream = view->streams()[0];
    view->stop();
    runLoopFor(0.1);
    EXPECT_THAT(handedOver, IsEmpty());
    EXPECT_THAT(view->streams(), IsEmpty());
    EXPECT_THAT(streamCalls(), IsEmpty());
    EXPECT_TRUE(stream.expired()) << "the cancelled hand-over still holds the stream";
}

// ---- The delegate changes the world

TEST_F(URLRequestTest, ADelegateThatStopsTheViewGetsNoStream)
{
    for (long given : {1L, 2L}) {
        SCOPED_TRACE(given);
        answer = given;
        handedOver.clear();
        onShouldLoad = [](QZNetscapePluginView& asking, NSMutableURLRequest&) { asking.stop(); };
        // From inside the plug-in's event: the stop waits for the call, and no stream is made for it.
        auto view = requestFromAnEvent({{"r", "getnotify", "data:,x", std::nullopt, std::nullopt, false, "1"}});
        EXPECT_THAT(answers(), ElementsAre("NPN_GetURLNotify(r) -> 10"));
        EXPECT_FALSE(view->isStarted());
        // From the host, outside any plug-in call: the stop is immediate and leaves no instance.
        onShouldLoad = nullptr;
        ASSERT_TRUE(view->start());
        onShouldLoad = [](QZNetscapePluginView& asking, NSMutableURLRequest&) { asking.stop(); };
        EXPECT_EQ(view->getURLTarget("data:,x", nullptr), NPERR_INVALID_URL);
        EXPECT_FALSE(view->isStarted());
        runLoopFor(0.05);
        EXPECT_THAT(handedOver, IsEmpty());
        EXPECT_THAT(streamCalls(), IsEmpty());
    }
}

TEST_F(URLRequestTest, AStreamIsNotGivenToTheNextInstance)
{
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    onShouldLoad = [](QZNetscapePluginView& asking, NSMutableURLRequest&) {
        asking.stop();
        asking.start();
    };
    EXPECT_EQ(view->getURLNotifyTargetNotifyData("data:,x", nullptr, reinterpret_cast<void*>(0x1)), NPERR_INVALID_URL);
    EXPECT_TRUE(view->isStarted());
    EXPECT_THAT(view->streams(), IsEmpty());
    runLoopFor(0.05);
    EXPECT_THAT(streamCalls(), IsEmpty());
}

TEST_F(URLRequestTest, ADelegateThatDropsTheViewGetsNoStreamAndTheViewGoesAfterTheCall)
{
    std::shared_ptr<QZNetscapePluginView> view;
    std::weak_ptr<QZNetscapePluginView> weak;
    onShouldLoad = [&](QZNetscapePluginView&, NSMutableURLRequest&) {
        host.window->setContentView(nullptr);
        view.reset();
    };
    view = host.makeView(attributesFor({{"r", "get", "data:,x"}}, "event"));
    weak = view;
    ASSERT_TRUE(view->start());
    view->stopNullEvents();
    host.log.clear();
    weak.lock()->sendActivateEvent(true);
    EXPECT_TRUE(weak.expired());
    EXPECT_THAT(answers(), ElementsAre("NPN_GetURL(r) -> 10"));
    EXPECT_THAT(host.lines({"NPP_Destroy"}), ElementsAre("NPP_Destroy save=null"));
}

// ---- Loads against a server

class ServedURLRequestTest : public URLRequestTest {
protected:
    // The request the server received at path; fails the test when there is none.
    TestHttpServer::ReceivedRequest receivedAt(const std::string& path) const
    {
        for (const auto& request : server.received()) {
            if (request.path == path)
                return request;
        }
        ADD_FAILURE() << "nothing received at " << path;
        return {};
    }

    void waitForTheLoads(const QZNetscapePluginView& view, size_t requests)
    {
        runLoopUntil([&] { return server.receivedCount() >= requests && view.streams().empty(); }, "the loads");
    }

    TestHttpServer server;
};

TEST_F(ServedURLRequestTest, GetAndPostFormsLoadEndToEndAndNotify)
{
    server.respond("GET", "/movie", 200, "0123456789", {{"Content-Type", "application/x-probe"}});
    server.respond("POST", "/post", 200, "ok");
    auto view = requestAtStart({
        {"get", "get", server.url("/movie")},
        {"post", "postnotify", server.url("/post"), std::nullopt,
            R"(Content-Type: text/plain\r\nContent-Length: 3\r\n\r\nabcdef)", false, "5eed"},
        {"missing", "getnotify", server.url("/missing"), std::nullopt, std::nullopt, false, "bad"},
    });
    EXPECT_THAT(answers(), ElementsAre("NPN_GetURL(get) -> 0", "NPN_PostURLNotify(post) -> 0",
                               "NPN_GetURLNotify(missing) -> 0"));
    waitForTheLoads(*view, 3);
    const auto get = receivedAt("/movie");
    EXPECT_EQ(get.method, "GET");
    const auto post = receivedAt("/post");
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.body, "abc");
    EXPECT_EQ(post.headerFields.at("Content-Type"), "text/plain");
    EXPECT_EQ(post.headerFields.at("Content-Length"), "3");
    EXPECT_THAT(host.lines({"NPP_URLNotify"}),
        testing::UnorderedElementsAre("NPP_URLNotify url=\"" + server.url("/post") + "\" reason=0 notifyData=0x5eed",
            "NPP_URLNotify url=\"" + server.url("/missing") + "\" reason=1 notifyData=0xbad"));
    EXPECT_THAT(host.lines({"NPP_Write "}), testing::Contains(HasSubstr("len=10")));
}

TEST_F(ServedURLRequestTest, PostBuffersReachTheServerAsTheyAreSplit)
{
    struct Case {
        const char* what;
        const char* buf; // null: no buffer at all
        std::string body;
        std::vector<std::pair<std::string, std::string>> fields; // must arrive as given
        std::vector<std::string> absent;                          // must not arrive
    };
    const Case cases[] = {
        {"no buffer", nullptr, "", {}, {}},
        {"a lone line feed", R"(\n)", "", {}, {}},
        {"line feed first", R"(\nabc)", "abc", {}, {}},
        {"a lone CR LF", R"(\r\n)", "", {}, {}},
        {"three bytes", "a=1", "a=1", {}, {}},
        {"CR LF twice", R"(\r\n\r\n)", "\r\n", {}, {}},
        {"no blank line", R"(X-A: 1\r\nX-B: 2)", "X-A: 1\r\nX-B: 2", {}, {"X-A", "X-B"}},
        {"blank line at the very end", R"(X-A: b\r\n\r\n)", "", {{"X-A", "b"}}, {}},
        {"fields and a limited body", R"(Content-Type: text/plain\r\nContent-Length: 3\r\n\r\nabcdef)", "abc",
            {{"Content-Type", "text/plain"}}, {}},
        {"length without digits", R"(X-A: 1\r\nContent-Length: many\r\n\r\nabc)", "", {{"X-A", "1"}}, {}},
        {"negative length", R"(Content-Length: -1\r\n\r\nabc)", "abc", {}, {}},
        {"length past the end", R"(Content-Length: 99\r\n\r\nabc)", "abc", {}, {}},
        {"folded field", R"(X-A: one\r\n two\r\n\r\nbody)", "body", {{"X-A", "one two"}}, {}},
        {"binary body", R"(\n\x00\x01\xFF\r\n)", "\0\x01\xFF\r\n"s, {}, {}},
    };
    std::vector<PluginRequest> requests;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = "/c" + std::to_string(i);
        server.respond("POST", path, 200, "ok");
        PluginRequest request{"c" + std::to_string(i), "post", server.url(path)};
        if (cases[i].buf)
            request.buf = cases[i].buf;
        requests.push_back(request);
    }
    auto view = requestAtStart(requests);
    ASSERT_EQ(answers().size(), std::size(cases));
    for (const std::string& line : answers())
        EXPECT_THAT(line, HasSubstr("-> 0"));
    waitForTheLoads(*view, std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const auto received = receivedAt("/c" + std::to_string(i));
        EXPECT_EQ(received.method, "POST");
        EXPECT_EQ(received.body, c.body);
        for (const auto& [name, value] : c.fields) {
            auto field = received.headerFields.find(name);
            ASSERT_NE(field, received.headerFields.end()) << name;
            EXPECT_EQ(field->second, value);
        }
        for (const std::string& name : c.absent)
            EXPECT_EQ(received.headerFields.count(name), 0u) << name;
    }
}

TEST_F(ServedURLRequestTest, APostFileIsSentUntouchedAndAnUnreadableOneSendsNoBody)
{
    const std::filesystem::path folder = testing::TempDir() + "urlrequests-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "body.txt").string();
    const std::string contents = "X-From-File: 1\r\nContent-Length: 1\r\n\r\nraw\0bytes"s;
    std::ofstream(path, std::ios::binary) << contents;
    server.respond("POST", "/file", 200, "ok");
    server.respond("POST", "/unreadable", 200, "ok");
    auto view = requestAtStart({
        {"file", "post", server.url("/file"), std::nullopt, path, true},
        {"unreadable", "post", server.url("/unreadable"), std::nullopt, (folder / "missing").string(), true},
    });
    EXPECT_THAT(answers(), ElementsAre("NPN_PostURL(file) -> 0", "NPN_PostURL(unreadable) -> 0"));
    waitForTheLoads(*view, 2);
    const auto file = receivedAt("/file");
    EXPECT_EQ(file.body, contents);
    EXPECT_EQ(file.headerFields.count("X-From-File"), 0u);
    const auto unreadable = receivedAt("/unreadable");
    EXPECT_EQ(unreadable.method, "POST");
    EXPECT_EQ(unreadable.body, "");
    std::filesystem::remove_all(folder);
}

TEST_F(ServedURLRequestTest, WhatTheDelegateChangesBeforeItAnswersIsWhatLoads)
{
    server.respond("POST", "/changed", 200, "ok");
    onShouldLoad = [&](QZNetscapePluginView&, NSMutableURLRequest& request) {
        request.setValueForHTTPHeaderField(std::string("from the host"), "X-Host");
        request.setURL(NSURL::URLWithString(server.url("/changed")));
    };
    auto view = requestAtStart({{"r", "post", server.url("/asked"), std::nullopt, R"(\nbody)"}});
    EXPECT_THAT(answers(), ElementsAre("NPN_PostURL(r) -> 0"));
    waitForTheLoads(*view, 1);
    const auto received = receivedAt("/changed");
    EXPECT_EQ(received.headerFields.count("X-Host") ? received.headerFields.at("X-Host") : "", "from the host");
    EXPECT_EQ(received.body, "body");
}

} // namespace
