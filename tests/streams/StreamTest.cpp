// Plug-in streams into the probe: the NPStream record and header text, the delivery pass with
// scripted readiness and write answers, the file modes, the end and the notification, and the
// loads a stream makes itself against a real HTTP server.
#include <Vantorel/Cocoa/NSHTTPURLResponse.h>
#include <Vantorel/QZNetscapePluginStream.h>

#include "Gzip.h"
#include "ProbeHost.h"
#include "RunLoopWatchdog.h"
#include "TestHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <filesystem>
#include <sys/resource.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::AllOf;
using testing::IsEmpty;

// Recognizable and never dereferenced here; the expected log lines spell it out as
// notifyData=0x5eed, so the value and those strings change together.
void* const notifyToken = reinterpret_cast<void*>(0x5eed);

// A started probe view and streams into it.
class StreamTest : public testing::Test {
protected:
    // Each call makes a new view and drops the fixture's hold on the former one. The log is
    // cleared last, so a test sees nothing of the start itself. A failed ASSERT leaves only this
    // helper, and the calling test runs on.
    void startView(const ProbeHost::Attributes& attributes = {})
    {
        view = host.makeView(attributes);
        ASSERT_TRUE(view->start());
        host.log.clear();
    }

    // Takes the plug-in instance from the view, so startView must have run. Without a notification
    // the token is null as well.
    std::shared_ptr<QZNetscapePluginStream> makeStream(const std::string& url, bool notify = true)
    {
        return QZNetscapePluginStream::create(NSURLRequest::requestWithURL(NSURL::URLWithString(url)), view->plugin(),
            notify ? notifyToken : nullptr, notify);
    }

    // A stream driven by hand: the response is handed over directly and no load runs, so
    // NPP_NewStream is logged before this returns in the default mode. The test then plays the
    // loader with receivedData and finishedLoadingWithData. The length is only what the response
    // promises; many tests send fewer bytes and still end with reason 0.
    std::shared_ptr<QZNetscapePluginStream> fedStream(const std::string& url = "http://example.com/movie.swf",
        int64_t length = 25)
    {
        auto stream = makeStream(url);
        stream->startStreamWithResponse(NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(
            NSURL::URLWithString(url), std::string("application/x-probe"), length, std::nullopt));
        return stream;
    }

    // What the plug-in received, less the null events that the view's timer sends at its own pace.
    std::vector<std::string> linesBesideNullEvents() const
    {
        std::vector<std::string> lines = host.lines();
        // The rfind from position 0 is a prefix test, and the space after the 0 limits it to that
        // one event number. Other events stay in and would fail an exact comparison.
        std::erase_if(lines, [](const std::string& line) { return line.rfind("NPP_HandleEvent what=0 ", 0) == 0; });
        return lines;
    }

    // The stream calls the plug-in received, without the record's fields.
    std::vector<std::string> streamCalls() const
    {
        std::vector<std::string> calls;
        // The space in "NPP_Write " keeps that entry from matching the NPP_WriteReady lines too.
        for (std::string line : host.lines({"NPP_NewStream", "NPP_WriteReady", "NPP_Write ", "NPP_StreamAsFile",
                 "NPP_DestroyStream", "NPP_URLNotify"})) {
            // Cut to the bare name so that tests can compare the whole sequence exactly; the
            // record's fields have tests of their own.
            if (line.rfind("NPP_NewStream", 0) == 0 || line.rfind("NPP_WriteReady", 0) == 0)
                line = line.substr(0, line.find(' '));
            // Drops the path of the temporary file and keeps the contents. A line without "
            // contents=" would make substr throw, since find then returns npos.
            if (line.rfind("NPP_StreamAsFile", 0) == 0)
                line = "NPP_StreamAsFile" + line.substr(line.find(" contents="));
            calls.push_back(line);
        }
        return calls;
    }

    // Declared before the view, so that on teardown the fixture lets go of the view first and the
    // host after it.
    ProbeHost host;
    std::shared_ptr<QZNetscapePluginView> view;
};

// ---- The record and the header text

TEST(StreamMapping, ReasonsAndErrors)
{
    EXPECT_EQ(QZNetscapePluginStream::reasonForError(nullptr), NPRES_DONE);
    // Domain and code count together: -999 is a cancellation only in the URL domain, and the same
    // number in the POSIX domain below is a network error.
    EXPECT_EQ(QZNetscapePluginStream::reasonForError(NSError::errorWithDomainCode(NSURLErrorDomain, -999)),
        NPRES_USER_BREAK);
    EXPECT_EQ(QZNetscapePluginStream::reasonForError(NSError::errorWithDomainCode(NSURLErrorDomain, -1004)),
        NPRES_NETWORK_ERR);
    EXPECT_EQ(QZNetscapePluginStream::reasonForError(NSError::errorWithDomainCode(NSPOSIXErrorDomain, -999)),
        NPRES_NETWORK_ERR);
    // The way back: done has no error object, a user break becomes the cancellation code, and a
    // reason that NPAPI does not define, such as 7, still yields an error rather than null.
    EXPECT_EQ(QZNetscapePluginStream::errorForReason(NPRES_DONE), nullptr);
    EXPECT_EQ(QZNetscapePluginStream::errorForReason(NPRES_USER_BREAK)->code(), -999);
    EXPECT_EQ(QZNetscapePluginStream::errorForReason(7)->code(), -1000);
}

TEST(StreamMapping, HeaderTextIsTheStatusLineThenFieldsInCaseInsensitiveOrder)
{
    // Byte order would put "Content-Type" and "X-b" before "accept-ranges", because capitals sort
    // before small letters in ASCII. The expected text has accept-ranges first, which only a
    // comparison without case gives.
    HTTPHeaderFields fields{{"Content-Type", "text/plain"}, {"accept-ranges", "bytes"}, {"X-b", "2"}};
    EXPECT_EQ(QZNetscapePluginStream::headerTextForResponse(200, fields),
        "HTTP 200 OK\naccept-ranges: bytes\nContent-Type: text/plain\nX-b: 2\n");
    // The word after the code is OK even for 404, and without fields the text is just that line
    // with its newline.
    EXPECT_EQ(QZNetscapePluginStream::headerTextForResponse(404, {}), "HTTP 404 OK\n");
}

TEST_F(StreamTest, CreationNeedsAURLAndAnInstance)
{
    startView();
    // Creation answers null instead of making a half-usable stream: for a request without a URL,
    // for no request, for no instance, and for an instance that no view owns.
    EXPECT_EQ(QZNetscapePluginStream::create(NSURLRequest::requestWithURL(nullptr), view->plugin(), nullptr, false),
        nullptr);
    EXPECT_EQ(QZNetscapePluginStream::create(nullptr, view->plugin(), nullptr, false), nullptr);
    EXPECT_EQ(makeStream("http://example.com/") != nullptr, true);
    EXPECT_EQ(QZNetscapePluginStream::create(NSURLRequest::requestWithURL(NSURL::URLWithString("http://e/")), nullptr,
                  nullptr, false),
        nullptr);
    // A well-formed record on the stack with no view behind it, which shows that a non-null
    // pointer is not enough.
    NPP_t foreign{nullptr, nullptr};
    EXPECT_EQ(QZNetscapePluginStream::create(NSURLRequest::requestWithURL(NSURL::URLWithString("http://e/")), &foreign,
                  nullptr, false),
        nullptr);
}

TEST_F(StreamTest, RecordTakesLengthDateAndHeadersFromTheResponse)
{
    // The fields choose the kind of response. With none, a plain response carries the length; with
    // some, an HTTP response is built and the length column is not used, so a length can come only
    // from Content-Length.
    struct Case {
        const char* name;
        int64_t length;
        std::vector<std::pair<std::string, std::string>> fields; // empty: not an HTTP response
        const char* expected;
    };
    // An end of 0 means that the length is unknown. Lengths beyond 32 bits must become 0 and not
    // wrap: 2^32 + 1 cut to 32 bits would read 1, and 5 GiB would read 1073741824. Dates are
    // seconds since 1970 held to the unsigned 32-bit range, so 1960 gives 0 and 2500 gives
    // 4294967295. With gzip, Content-Length counts the packed bytes, not those the plug-in gets.
    const Case cases[] = {
        {"plain length", 25, {}, "end=25 lastmodified=0 notifyData=0x5eed headers=null"},
        {"unknown length", -1, {}, "end=0 lastmodified=0"},
        {"zero length", 0, {}, "end=0"},
        {"largest that fits", int64_t(UINT32_MAX), {}, "end=4294967295"},
        {"2^32 + 1", (int64_t(1) << 32) + 1, {}, "end=0 "},
        {"5 GiB", int64_t(5) << 30, {}, "end=0 "},
        {"identity", 0, {{"Content-Length", "7"}, {"Content-Encoding", "identity"}}, "end=7"},
        {"gzip", 0, {{"Content-Length", "7"}, {"Content-Encoding", "gzip"}}, "end=0"},
        {"date", 0, {{"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}}, "lastmodified=784111777"},
        {"date before 1970", 0, {{"Last-Modified", "Thu, 01 Jan 1960 00:00:00 GMT"}}, "lastmodified=0"},
        {"date past 2106", 0, {{"Last-Modified", "Fri, 01 Jan 2500 00:00:00 GMT"}}, "lastmodified=4294967295"},
        {"garbage date", 0, {{"Last-Modified", "not a date"}}, "lastmodified=0"},
        {"header text", 0, {{"Content-Type", "application/x-probe"}, {"accept-ranges", "bytes"}},
            R"(headers="HTTP 200 OK\naccept-ranges: bytes\nContent-Type: application/x-probe\n")"},
    };
    startView();
    for (const Case& c : cases) {
        // ElementsAre below wants exactly one NPP_NewStream, so the lines of the case before must
        // go.
        host.log.clear();
        auto url = NSURL::URLWithString("http://example.com/a?b");
        std::shared_ptr<NSURLResponse> response;
        if (c.fields.empty()) {
            response = NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(url,
                std::string("application/x-probe"), c.length, std::nullopt);
        } else {
            HTTPHeaderFields fields(c.fields.begin(), c.fields.end());
            response = NSHTTPURLResponse::responseWithURLStatusCodeHTTPVersionHeaderFields(url, 200, "HTTP/1.1", fields);
        }
        auto stream = makeStream("http://example.com/a?b");
        stream->startStreamWithResponse(response);
        // The expected text is matched as a substring, so the space that ends "end=0 " matters: it
        // rules out a longer number.
        EXPECT_THAT(host.lines({"NPP_NewStream"}),
            ElementsAre(AllOf(HasSubstr(c.expected), HasSubstr(R"(url="http://example.com/a?b")"),
                HasSubstr("seekable=0 stype=1"), HasSubstr("ndata=set"))))
            << c.name;
        // Ends the stream before the next case opens another one in the same view.
        stream->stop();
    }
}

// ---- Delivery

TEST_F(StreamTest, NotReadyWaitsForALaterPassThenWritesInReadySizedChunks)
{
    // The probe answers the first NPP_WriteReady with 0 and all later ones with 10, the last
    // answer being repeated. So 25 bytes go out as 10, 10 and 5, each write after its own
    // question.
    startView({{"writeready-answers", "0 10"}});
    auto stream = fedStream();
    stream->receivedData(NSData::dataWithString("abcdefghijklmnopqrstuvwxy"));
    EXPECT_THAT(streamCalls(), ElementsAre("NPP_NewStream", "NPP_WriteReady"));
    // The argument is the whole body, not one more piece: the 25 bytes already received are not
    // sent twice. The end has to wait, because none of them has been delivered yet.
    stream->finishedLoadingWithData(NSData::dataWithString("abcdefghijklmnopqrstuvwxy"));
    EXPECT_EQ(host.count("NPP_DestroyStream"), 0u);
    // Only a turn of the run loop brings the later pass that asks the plug-in again.
    runLoopUntil([&] { return host.count("NPP_DestroyStream") > 0; }, "the stream's end");
    EXPECT_THAT(streamCalls(),
        ElementsAre("NPP_NewStream", "NPP_WriteReady", "NPP_WriteReady", "NPP_Write offset=0 len=10 -> 10",
            "NPP_WriteReady", "NPP_Write offset=10 len=10 -> 10", "NPP_WriteReady", "NPP_Write offset=20 len=5 -> 5",
            R"(NPP_DestroyStream url="http://example.com/movie.swf" reason=0)",
            R"(NPP_URLNotify url="http://example.com/movie.swf" reason=0 notifyData=0x5eed)"));
    EXPECT_TRUE(stream->isTerminated());
    // An ended stream has also left its view's list.
    EXPECT_THAT(view->streams(), IsEmpty());
}

TEST_F(StreamTest, WriteAnswersAdvanceByWhatWasTakenAndNeverBeyondTheChunk)
{
    // The first write claims 104 of 4 bytes and counts as 4, so the next starts at offset 4. That
    // one takes 2 of 4, so the third starts at 6 and sends "6789", with "67" offered again.
    // Trusting the 104 would have skipped the rest of the body.
    startView({{"writeready-answers", "4"}, {"write-answers", "len+100 2 len"}, {"log-data", ""}});
    auto stream = fedStream();
    stream->receivedData(NSData::dataWithString("0123456789"));
    stream->finishedLoadingWithData(NSData::dataWithString("0123456789"));
    EXPECT_THAT(host.lines({"NPP_Write "}),
        ElementsAre(R"(NPP_Write offset=0 len=4 -> 104 data="0123")", R"(NPP_Write offset=4 len=4 -> 2 data="4567")",
            R"(NPP_Write offset=6 len=4 -> 4 data="6789")"));
    // No run loop turns in this test, so the delivery and the end both happen inside the two calls
    // above.
    EXPECT_EQ(host.count("NPP_DestroyStream url=\"http://example.com/movie.swf\" reason=0"), 1u);
}

TEST_F(StreamTest, ANegativeWriteRefusesTheStream)
{
    // A negative answer ends the stream with reason 2, NPRES_USER_BREAK. Neither "def" nor the
    // finish afterwards causes another call, and the notification carries the same reason.
    startView({{"write-answers", "-1"}});
    auto stream = fedStream();
    stream->receivedData(NSData::dataWithString("abc"));
    stream->receivedData(NSData::dataWithString("def"));
    stream->finishedLoadingWithData(NSData::dataWithString("abcdef"));
    EXPECT_THAT(streamCalls(), ElementsAre("NPP_NewStream", "NPP_WriteReady", "NPP_Write offset=0 len=3 -> -1",
                                   R"(NPP_DestroyStream url="http://example.com/movie.swf" reason=2)",
                                   R"(NPP_URLNotify url="http://example.com/movie.swf" reason=2 notifyData=0x5eed)"));
}

TEST_F(StreamTest, APluginThatNeverTakesItsDataDoesNotHoldTheLoop)
{
    startView({{"write-answers", "0"}});
    auto stream = fedStream();
    stream->receivedData(NSData::dataWithString("abc"));
    // One write per pass: the pass ends instead of spinning, and later passes try again.
    EXPECT_EQ(host.count("NPP_Write "), 1u);
    runLoopUntil([&] { return host.count("NPP_Write ") >= 3; }, "later passes");
    // The loader is done, but three bytes are still untaken, so the stream has to stay open.
    stream->finishedLoadingWithData(NSData::dataWithString("abc"));
    EXPECT_EQ(host.count("NPP_DestroyStream"), 0u);
    // The view's stop ends it without a word to the plug-in.
    view->stop();
    EXPECT_TRUE(stream->isTerminated());
    // From here the log holds only what follows the stop, so the short wait shows that no pass
    // left over from before still reaches the plug-in.
    host.log.clear();
    runLoopFor(0.05);
    EXPECT_THAT(streamCalls(), IsEmpty());
}

TEST_F(StreamTest, DataBeforeTheStartWaitsForTheFirstPass)
{
    startView();
    auto stream = makeStream("http://example.com/early");
    // Bytes that come before the response are kept. The finish below is dropped instead, and the
    // stream can still be started after it.
    stream->receivedData(NSData::dataWithString("ab"));
    stream->finishedLoadingWithData(nullptr); // not started: nothing
    EXPECT_THAT(streamCalls(), IsEmpty());
    stream->startStreamWithResponse(NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(
        NSURL::URLWithString("http://example.com/early"), std::nullopt, 4, std::nullopt));
    stream->receivedData(NSData::dataWithString("cd"));
    // "ab" and "cd" arrive as one write of 4 at offset 0: the start by itself delivers nothing,
    // and the next data triggers the first pass over all that is queued.
    EXPECT_THAT(streamCalls(), ElementsAre(HasSubstr("NPP_NewStream"), "NPP_WriteReady", "NPP_Write offset=0 len=4 -> 4"));
    // 14 is the length of "NPP_NewStream " with its space, so the type is the first field, and a
    // response without a MIME type shows it as null.
    EXPECT_EQ(host.lines({"NPP_NewStream"})[0].find("type=null"), 14u);
}

TEST_F(StreamTest, TheFileModesHandTheWholeBodyInAFileThatIsThenRemoved)
{
    // Mode 3 is NP_ASFILE, which writes the data and then hands over the file; mode 4 is
    // NP_ASFILEONLY, which hands over just the file. Hence three lines for the one and two for the
    // other.
    for (const char* mode : {"3", "4"}) {
        ProbeHost fresh;
        auto v = fresh.makeView({{"stream-mode", mode}});
        ASSERT_TRUE(v->start());
        fresh.log.clear();
        auto stream = QZNetscapePluginStream::create(NSURLRequest::requestWithURL(NSURL::URLWithString("http://e/m")),
            v->plugin(), nullptr, false);
        stream->startStreamWithResponse(NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(
            NSURL::URLWithString("http://e/m"), std::nullopt, 5, std::nullopt));
        stream->receivedData(NSData::dataWithString("hello"));
        stream->finishedLoadingWithData(NSData::dataWithString("hello"));
        auto lines = fresh.lines({"NPP_Write ", "NPP_StreamAsFile", "NPP_DestroyStream"});
        ASSERT_EQ(lines.size(), mode[0] == '3' ? 3u : 2u) << mode;
        // The file comes last but one, right before the end of the stream, in both modes. The
        // probe logs its contents, so the file was complete and readable at that time.
        EXPECT_THAT(lines[lines.size() - 2], HasSubstr(R"(contents="hello")")) << mode;
        EXPECT_THAT(lines.back(), HasSubstr("reason=0")) << mode;
        const std::string& asFile = lines[lines.size() - 2];
        // 6 is the length of the text file=" that stands before the path; the path runs up to the
        // next quote.
        const size_t at = asFile.find("file=\"") + 6;
        const std::string path = asFile.substr(at, asFile.find('"', at) - at);
        EXPECT_EQ(path.rfind("/tmp/NetscapePlugInStream", 0), 0u) << path;
        // By now the end has been reported and the file is gone, so a plug-in can use it only
        // until then.
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
}

TEST_F(StreamTest, ATemporaryFileThatCannotBeMadeOrWrittenEndsTheStreamWithANetworkError)
{
    startView({{"stream-mode", "4"}});
    // The folder is shared by the whole process, not held per stream, so the last line of this
    // test must put /tmp back; the test of the file modes expects its paths there.
    QZNetscapePluginStream::setTemporaryDirectory("/nonexistent-folder");
    auto stream = fedStream();
    stream->finishedLoadingWithData(NSData::dataWithString("hello"));
    // In mode 4 nothing is offered by NPP_Write. The failure shows only as reason 1 in both the
    // end and the notification, with no NPP_StreamAsFile between them.
    EXPECT_THAT(streamCalls(), ElementsAre("NPP_NewStream", R"(NPP_DestroyStream url="http://example.com/movie.swf" reason=1)",
                                   HasSubstr("reason=1")));

    // A file size limit makes the write come up short.
    auto folder = std::filesystem::temp_directory_path() / ("vantorel-stream-" + std::to_string(::getpid()));
    // The process id in the name gives each running process its own folder, which the emptiness
    // check below relies on.
    std::filesystem::create_directories(folder);
    QZNetscapePluginStream::setTemporaryDirectory(folder.string());
    // Passing the limit raises SIGXFSZ, whose default action kills the process. Ignored, it lets
    // the write report its failure to the stream.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // One byte less than "hello" needs. Only the soft limit goes down, so it can be raised again
    // without privileges. It holds for the whole process, so it is put back before anything else
    // is checked.
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    host.log.clear();
    auto second = fedStream();
    second->finishedLoadingWithData(NSData::dataWithString("hello"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_THAT(streamCalls(), ElementsAre("NPP_NewStream", HasSubstr("reason=1"), HasSubstr("reason=1")));
    // The file that was begun has to be removed as well when its write fails.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
    QZNetscapePluginStream::setTemporaryDirectory("/tmp");
}

// ---- Ending

TEST_F(StreamTest, StopEndsWithoutAWordToThePluginAndLaterDataIsIgnored)
{
    startView();
    auto stream = fedStream();
    // The stream was made with a notification, yet stop sends neither NPP_DestroyStream nor
    // NPP_URLNotify, and it clears the instance so that later calls have nothing to reach.
    stream->stop();
    stream->receivedData(NSData::dataWithString("abc"));
    stream->finishedLoadingWithData(NSData::dataWithString("abc"));
    EXPECT_THAT(streamCalls(), ElementsAre("NPP_NewStream"));
    EXPECT_TRUE(stream->isTerminated());
    EXPECT_EQ(stream->plugin(), nullptr);
    EXPECT_THAT(view->streams(), IsEmpty());
}

TEST_F(StreamTest, AStreamOutlivesItsViewsStopAndItsView)
{
    startView();
    auto stream = fedStream();
    ASSERT_EQ(view->streams().size(), 1u);
    view->stop();
    EXPECT_TRUE(stream->isTerminated());
    EXPECT_THAT(view->streams(), IsEmpty());
    // Starting the view again does not revive the stream. Then both the window and the fixture let
    // go of the view, while the test still holds the stream.
    view->start();
    host.window->setContentView(nullptr);
    view.reset();
    host.log.clear();
    // All three calls come after the view was let go, so each must find the stream ended before it
    // touches an instance.
    stream->receivedData(NSData::dataWithString("abc"));
    stream->finishedLoadingWithData(NSData::dataWithString("abc"));
    stream->stop();
    EXPECT_THAT(streamCalls(), IsEmpty());
}

TEST_F(StreamTest, StopOfTheViewFromInsideWriteWaitsThenEndsTheStreamSilently)
{
    // With "useragent" the probe calls NPN_UserAgent from inside NPP_Write, and the host's hook
    // runs there. That is how these tests act in the middle of a plug-in call.
    startView({{"write-calls", "useragent"}, {"writeready-answers", "2"}});
    host.onUserAgent = [](QZNetscapePluginView& v) { v.stop(); };
    auto stream = fedStream();
    stream->receivedData(NSData::dataWithString("abcdef"));
    // Of six bytes only the first two go out. The stop asked for during that write brings
    // NPP_Destroy with no NPP_DestroyStream or notification before it.
    EXPECT_THAT(linesBesideNullEvents(), ElementsAre(HasSubstr("NPP_NewStream"), HasSubstr("NPP_WriteReady"), "NPP_Write offset=0 len=2 -> 2",
                                  HasSubstr("NPN_UserAgent"), "NPP_Destroy save=null"));
    EXPECT_TRUE(stream->isTerminated());
    EXPECT_FALSE(view->isStarted());
}

TEST_F(StreamTest, DestroyingItsOwnStreamFromInsideAStreamCallIsRefused)
{
    // The probe asks for the end of the very stream it is being handed. It gets 1,
    // NPERR_GENERIC_ERROR, and the stream goes on to a normal end with reason 0.
    startView({{"write-calls", "destroystream"}});
    auto stream = fedStream();
    stream->receivedData(NSData::dataWithString("abc"));
    stream->finishedLoadingWithData(NSData::dataWithString("abc"));
    EXPECT_THAT(streamCalls(), ElementsAre("NPP_NewStream", "NPP_WriteReady", "NPP_Write offset=0 len=3 -> 3",
                                   HasSubstr("reason=0"), HasSubstr("reason=0")));
    EXPECT_EQ(host.count("NPN_DestroyStream -> 1"), 1u);
}

TEST_F(StreamTest, EndingAgainFromInsideItsEndReachesThePluginOnce)
{
    // The host feeds or ends the stream from inside the plug-in's own end calls.
    struct Case {
        // The probe attribute that names the end call from which the action runs.
        const char* hook;
        std::function<void(QZNetscapePluginStream&)> action;
    };
    const Case cases[] = {
        {"destroystream-calls",
            [](QZNetscapePluginStream& s) {
                s.receivedData(NSData::dataWithString("late"));
                s.finishedLoadingWithData(nullptr);
            }},
        {"destroystream-calls",
            [](QZNetscapePluginStream& s) { s.destroyStreamWithError(QZNetscapePluginStream::errorForReason(NPRES_NETWORK_ERR)); }},
        {"urlnotify-calls",
            [](QZNetscapePluginStream& s) {
                s.cancelLoadAndDestroyStreamWithError(QZNetscapePluginStream::errorForReason(NPRES_NETWORK_ERR));
            }},
    };
    for (const Case& c : cases) {
        // A new view for each case, because the hook is an attribute that the view is made with.
        startView({{c.hook, "useragent"}});
        auto stream = fedStream();
        host.onUserAgent = [&](QZNetscapePluginView&) { c.action(*stream); };
        // No body came, so the end starts at once. The first reason wins: the network error given
        // from inside must neither replace the 0 nor cause a second pair of calls.
        stream->finishedLoadingWithData(nullptr);
        EXPECT_THAT(streamCalls(), ElementsAre("NPP_NewStream", AllOf(HasSubstr("NPP_DestroyStream"), HasSubstr("reason=0")),
                                       HasSubstr("NPP_URLNotify url=\"http://example.com/movie.swf\" reason=0")))
            << c.hook;
        EXPECT_TRUE(stream->isTerminated());
        EXPECT_THAT(view->streams(), IsEmpty());
        view->stop();
    }
}

TEST_F(StreamTest, FeedingFromInsideWriteKeepsTheOrder)
{
    startView({{"writeready-answers", "3"}, {"write-calls", "useragent"}, {"log-data", ""}});
    std::shared_ptr<QZNetscapePluginStream> stream = fedStream();
    // Runs during each write, so "XYZ" is queued while "def" is still waiting and has to go behind
    // it, at offset 6. Every write takes three bytes and adds three, so the queue never runs dry;
    // the test waits for the third write and no longer.
    host.onUserAgent = [&](QZNetscapePluginView&) { stream->receivedData(NSData::dataWithString("XYZ")); };
    stream->receivedData(NSData::dataWithString("abcdef"));
    runLoopUntil([&] { return host.count("NPP_Write ") >= 3; }, "the bytes fed during a write");
    EXPECT_THAT(host.lines({"NPP_Write "}),
        ElementsAre(HasSubstr(R"(data="abc")"), HasSubstr(R"(offset=3 len=3 -> 3 data="def")"),
            HasSubstr(R"(offset=6 len=3 -> 3 data="XYZ")")));
}

// ---- Loading by itself

class LoadingStreamTest : public StreamTest {
protected:
    // Turns each delegate call into a short text in one list, so that tests can compare the order
    // of the steps as well as their values.
    LoadingStreamTest()
    {
        host.delegate.netscapeViewStartLoadingRequest = [this](QZNetscapePluginView&, const auto& r) {
            messages.push_back("start " + r->URL()->absoluteString());
        };
        host.delegate.netscapeViewDidReceiveDataForRequest = [this](QZNetscapePluginView&, const auto& d, const auto&) {
            messages.push_back("data " + std::to_string(d->length()));
        };
        host.delegate.netscapeViewFinishLoadingRequest = [this](QZNetscapePluginView&, const auto&) {
            messages.push_back("finish");
        };
        host.delegate.netscapeViewFailLoadingRequestWithError = [this](QZNetscapePluginView&, const auto&,
                                                                   const auto& e) {
            messages.push_back("fail " + std::to_string(e->code()));
        };
    }

    // Runs a real load: start only sets it going, and its results come through the run loop, so a
    // test has to wait before it looks at the log.
    std::shared_ptr<QZNetscapePluginStream> load(const std::string& url, const ProbeHost::Attributes& attributes = {})
    {
        startView(attributes);
        auto stream = makeStream(url);
        stream->start();
        return stream;
    }

    void waitForTheEnd(const std::shared_ptr<QZNetscapePluginStream>& stream)
    {
        // Success and failure both terminate the stream, so this serves for either; the cause has
        // to be read from the log or the messages.
        runLoopUntil([&] { return stream->isTerminated(); }, "the end of the load");
    }

    TestHttpServer server;
    std::vector<std::string> messages;
};

TEST_F(LoadingStreamTest, StatusCodesFrom100To399StartTheStream)
{
    struct Case {
        int status;
        bool starts;
    };
    // 399 and 400 are the two sides of the upper limit. The lower one needs answers made by hand,
    // as in StatusRuleAtItsEdges.
    for (Case c : {Case{200, true}, Case{399, true}, Case{400, false}}) {
        server.respond("GET", "/c", c.status, "body");
        messages.clear();
        auto stream = load(server.url("/c"));
        waitForTheEnd(stream);
        EXPECT_EQ(host.count("NPP_NewStream"), c.starts ? 1u : 0u) << c.status;
        // A refused status makes no stream, but the notification still goes out, with reason 1
        // instead of 0.
        EXPECT_EQ(host.count(std::string("NPP_URLNotify url=\"") + server.url("/c") + "\" reason="
                      + (c.starts ? "0" : "1")),
            1u)
            << c.status;
        EXPECT_EQ(messages.back(), c.starts ? "finish" : "fail -1000") << c.status;
        view->stop();
    }
}

// The status rule on its own, with responses no real server sends (a final 100, a 99).
class ResponseStream : public QZNetscapePluginStream {
public:
    // Repeats creation by hand to get the derived type, whose using declaration opens the response
    // handler to the test. The result of the init call is not looked at, so the instance must
    // belong to a live view.
    static std::shared_ptr<ResponseStream> make(const std::string& url, NPP plugin)
    {
        std::shared_ptr<ResponseStream> stream(new ResponseStream);
        stream->initWithRequestPluginNotifyDataSendNotification(
            NSURLRequest::requestWithURL(NSURL::URLWithString(url)), plugin, nullptr, true);
        return stream;
    }
    using QZNetscapePluginStream::connectionDidReceiveResponse;
};

TEST_F(LoadingStreamTest, StatusRuleAtItsEdges)
{
    startView();
    // Only there because the handler takes a connection. A data URL needs no server, and the
    // connection is cancelled at the end.
    auto connection = NSURLConnection::connectionWithRequestDelegate(
        NSURLRequest::requestWithURL(NSURL::URLWithString("data:,x")), {});
    for (auto [status, starts] : {std::pair{99, false}, {100, true}, {399, true}, {400, false}}) {
        host.log.clear();
        messages.clear();
        auto stream = ResponseStream::make("http://example.com/s", view->plugin());
        stream->connectionDidReceiveResponse(*connection, NSHTTPURLResponse::responseWithURLStatusCodeHTTPVersionHeaderFields(
            NSURL::URLWithString("http://example.com/s"), status, "HTTP/1.1", {}));
        EXPECT_EQ(host.count("NPP_NewStream"), starts ? 1u : 0u) << status;
        EXPECT_EQ(stream->isTerminated(), !starts) << status;
        // A refusal goes two ways: the delegate hears -1000, and the plug-in gets the notification
        // alone.
        if (!starts) {
            EXPECT_THAT(messages, ElementsAre("fail -1000")) << status;
            EXPECT_THAT(linesBesideNullEvents(), ElementsAre(HasSubstr("NPP_URLNotify url=\"http://example.com/s\" reason=1")));
        }
        stream->stop();
    }
    connection->cancel();
}

TEST_F(LoadingStreamTest, ABodyReachesThePluginWithItsHeaderTextAndTheDelegateHearsEachStep)
{
    server.respond("GET", "/movie", 200, "0123456789",
        {{"Content-Type", "application/x-probe"}, {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}});
    auto stream = load(server.url("/movie"), {{"log-data", ""}});
    waitForTheEnd(stream);
    auto newStream = host.lines({"NPP_NewStream"});
    ASSERT_EQ(newStream.size(), 1u);
    EXPECT_THAT(newStream[0], HasSubstr(R"(type="application/x-probe")"));
    EXPECT_THAT(newStream[0], HasSubstr("end=10 lastmodified=784111777"));
    EXPECT_THAT(newStream[0], HasSubstr(R"(headers="HTTP 200 OK\n)"));
    // The log shows newlines as backslash and n, which the raw strings match literally. The
    // closing quote makes Last-Modified the final field, as the sorted order requires of any
    // others the server adds.
    EXPECT_THAT(newStream[0], HasSubstr(R"(\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\n")"));
    EXPECT_THAT(host.lines({"NPP_Write "}), ElementsAre(HasSubstr(R"(data="0123456789")")));
    EXPECT_THAT(messages, ElementsAre("start " + server.url("/movie"), "data 10", "finish"));
}

TEST_F(LoadingStreamTest, AGzipBodyHasNoExpectedLength)
{
    // The length on the wire is that of the packed body, while the plug-in gets the 14 unpacked
    // bytes. So the record promises no length at all.
    server.on("GET", "/gz", [](const httplib::Request&, httplib::Response& r) {
        r.set_header("Content-Encoding", "gzip");
        r.set_content(gzipCompressed("squeezed bytes"), "application/x-probe");
    });
    auto stream = load(server.url("/gz"), {{"log-data", ""}});
    waitForTheEnd(stream);
    EXPECT_THAT(host.lines({"NPP_NewStream"}), ElementsAre(HasSubstr(" end=0 ")));
    EXPECT_THAT(host.lines({"NPP_Write "}), ElementsAre(HasSubstr(R"(data="squeezed bytes")")));
}

TEST_F(LoadingStreamTest, ARedirectIsFollowedButThePluginSeesTheRequestedURL)
{
    server.on("GET", "/old", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/new"); });
    server.respond("GET", "/new", 200, "moved");
    auto stream = load(server.url("/old"));
    waitForTheEnd(stream);
    // The record and the notification keep the URL that was asked for, by which a plug-in knows
    // its request; only responseURL tells where the body came from.
    const std::string requested = "url=\"" + server.url("/old") + "\"";
    EXPECT_THAT(host.lines({"NPP_NewStream"}), ElementsAre(HasSubstr(requested)));
    EXPECT_THAT(host.lines({"NPP_URLNotify"}), ElementsAre(HasSubstr(requested + " reason=0")));
    EXPECT_EQ(stream->responseURL()->absoluteString(), server.url("/new"));
}

TEST_F(LoadingStreamTest, AFileModeLoadGetsTheWholeBodyInItsFile)
{
    server.respond("GET", "/file", 200, "file body");
    auto stream = load(server.url("/file"), {{"stream-mode", "4"}});
    waitForTheEnd(stream);
    EXPECT_EQ(host.count("NPP_Write "), 0u);
    EXPECT_THAT(host.lines({"NPP_StreamAsFile"}), ElementsAre(HasSubstr(R"(contents="file body")")));
}

TEST_F(LoadingStreamTest, ARefusedConnectionNotifiesWithANetworkError)
{
    // Nothing listens on this port, so the load fails before any response and no NPP_NewStream can
    // come.
    const std::string url = "http://127.0.0.1:" + std::to_string(closedLocalPort()) + "/x";
    // The refusal can take longer than the 0.02 s of the null-event timer on a loaded machine;
    // the null events are not what this test counts.
    auto stream = load(url, {{"quiet-events", ""}});
    waitForTheEnd(stream);
    EXPECT_THAT(linesBesideNullEvents(), ElementsAre("NPP_URLNotify url=\"" + url + "\" reason=1 notifyData=0x5eed"));
    ASSERT_EQ(messages.size(), 2u);
    // Only the kind of message is checked, not the error code.
    EXPECT_EQ(messages[1].rfind("fail ", 0), 0u);

    // Without a notification such a stream makes no plug-in call at all.
    host.log.clear();
    auto quiet = makeStream(url, false);
    quiet->start();
    waitForTheEnd(quiet);
    EXPECT_THAT(linesBesideNullEvents(), IsEmpty());
}

TEST_F(LoadingStreamTest, AnUnsupportedSchemeFailsBeforeAnyStream)
{
    auto stream = load("gopher://example.com/x");
    waitForTheEnd(stream);
    EXPECT_THAT(streamCalls(), ElementsAre(R"(NPP_URLNotify url="gopher://example.com/x" reason=1 notifyData=0x5eed)"));
    // The delegate hears of the start even though the load cannot run; -1002 is the code for an
    // unsupported URL.
    EXPECT_THAT(messages, ElementsAre("start gopher://example.com/x", "fail -1002"));
}

TEST_F(LoadingStreamTest, StopInTheMiddleOfALoadSilencesPluginAndDelegate)
{
    // Set by the test and read on the server's side, hence atomic. Until it is true, the handler
    // holds back the second piece.
    std::atomic<bool> release{false};
    server.on("GET", "/slow", [&](const httplib::Request&, httplib::Response& r) {
        r.set_chunked_content_provider("application/x-probe", [&](size_t offset, httplib::DataSink& sink) {
            // The offset counts the bytes sent so far, so the first call sends "first" and the
            // next one, at 5, waits for the release.
            if (offset == 0) {
                sink.write("first", 5);
                return true;
            }
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sink.write("second", 6);
            sink.done();
            return true;
        });
    });
    auto stream = load(server.url("/slow"));
    // Makes sure that the stop falls between the two pieces and not before the first.
    runLoopUntil([&] { return host.count("NPP_Write ") == 1; }, "the first piece");
    stream->stop();
    const size_t heard = messages.size();
    host.log.clear();
    // Lets "second" go out only after the stop; the wait that follows gives it time to arrive and
    // be ignored.
    release = true;
    runLoopFor(0.2);
    EXPECT_THAT(streamCalls(), IsEmpty());
    EXPECT_EQ(messages.size(), heard);
    EXPECT_THAT(view->streams(), IsEmpty());
}

} // namespace
