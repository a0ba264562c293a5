// A hostile plug-in and a hostile server against streams: a plug-in that refuses a stream, one that
// is never ready or takes its data slowly, and bodies far larger than anything the host should
// hold, inflating ones included.
#include <Vantorel/QZNetscapePluginStream.h>

#include "Gzip.h"
#include "ProbeHost.h"
#include "RunLoopWatchdog.h"
#include "TestHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

void* const notifyToken = reinterpret_cast<void*>(0x5eed);
// The most the back-pressure lets wait for a plug-in: the connection's mark and one write of
// libcurl's.
constexpr size_t waitingBound = NSURLConnection::defaultDataHighWaterMark + (16 << 10);

class HostileStreamTest : public testing::Test {
protected:
    void startView(const ProbeHost::Attributes& attributes)
    {
        view = host.makeView(attributes);
        ASSERT_TRUE(view->start());
        host.log.clear();
    }

    std::shared_ptr<QZNetscapePluginStream> makeStream(const std::string& url)
    {
        return QZNetscapePluginStream::create(NSURLRequest::requestWithURL(NSURL::URLWithString(url)), view->plugin(),
            notifyToken, true);
    }

    // A stream the test feeds, started with a response of that length.
    std::shared_ptr<QZNetscapePluginStream> fedStream(const std::string& url, int64_t length)
    {
        auto stream = makeStream(url);
        stream->startStreamWithResponse(NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(
            NSURL::URLWithString(url), std::string("application/x-probe"), length, std::nullopt));
        return stream;
    }

    // A stream that loads url itself; the largest count of bytes waiting for the plug-in is
    // sampled on every run-loop pass until the stream ends.
    std::shared_ptr<QZNetscapePluginStream> loadUntilTheEnd(const std::string& url)
    {
        auto stream = makeStream(url);
        stream->start();
        runLoopUntil([&] {
            if (const auto& connection = stream->connection())
                mostWaiting = std::max(mostWaiting, connection->waitingDataLength());
            return stream->isTerminated();
        }, "the end of the load", 60);
        return stream;
    }

    std::vector<std::string> streamCalls() const
    {
        return host.lines({"NPP_NewStream", "NPP_WriteReady", "NPP_Write ", "NPP_StreamAsFile", "NPP_DestroyStream",
            "NPP_URLNotify"});
    }

    // The bytes the plug-in took, from its NPP_Write lines.
    size_t bytesWritten() const
    {
        size_t total = 0;
        for (const std::string& line : host.lines({"NPP_Write "})) {
            const size_t arrow = line.find(" -> ");
            total += std::stoul(line.substr(arrow + 4));
        }
        return total;
    }

    ProbeHost host;
    TestHttpServer server;
    std::shared_ptr<QZNetscapePluginView> view;
    size_t mostWaiting = 0;
};

// ---- A refused stream

TEST_F(HostileStreamTest, AStreamThePluginRefusesGetsNoFurtherCallAndANotifyRequestANetworkError)
{
    startView({{"newstream-result", "1"}});
    auto fed = fedStream("http://example.com/refused", 6);
    fed->receivedData(NSData::dataWithString("abcdef"));
    fed->finishedLoadingWithData(NSData::dataWithString("abcdef"));
    EXPECT_THAT(streamCalls(), ElementsAre(HasSubstr("NPP_NewStream"),
                                   R"(NPP_URLNotify url="http://example.com/refused" reason=1 notifyData=0x5eed)"));
    EXPECT_TRUE(fed->isTerminated());

    // A stream that loads by itself stops loading.
    server.respond("GET", "/refused", 200, std::string(4 << 20, 'r'));
    host.log.clear();
    auto loading = loadUntilTheEnd(server.url("/refused"));
    EXPECT_THAT(streamCalls(), ElementsAre(HasSubstr("NPP_NewStream"), HasSubstr("reason=1 notifyData=0x5eed")));
    EXPECT_EQ(loading->connection(), nullptr);
}

// ---- A plug-in that is not ready

TEST_F(HostileStreamTest, APluginThatIsNotReadyIsAskedAgainAtOnceThenLessAndLessOften)
{
    startView({{"writeready-answers", "0"}});
    auto stream = fedStream("http://example.com/slow", 3);
    stream->receivedData(NSData::dataWithString("abc"));
    ASSERT_EQ(host.count("NPP_WriteReady"), 1u);
    // The first retry comes on the next pass of the run loop.
    NSRunLoop::currentRunLoop().runModeBeforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0));
    EXPECT_EQ(host.count("NPP_WriteReady"), 2u);
    // Then the delay doubles up to 20 ms: a fifth of a second holds a few dozen tries at most,
    // where each pass of the loop tried again before (thousands).
    runLoopFor(0.2);
    EXPECT_LE(host.count("NPP_WriteReady"), 2u + 5 + 10 + 5);
    EXPECT_GE(host.count("NPP_WriteReady"), 4u);
    view->stop();
}

// ---- Back-pressure: what the host holds for a plug-in stays bounded

TEST_F(HostileStreamTest, APluginThatNeverTakesItsDataHoldsTheTransferAtTheHighWaterMark)
{
    server.respond("GET", "/endless", 200, std::string(32 << 20, 'e'));
    startView({{"writeready-answers", "0"}, {"quiet-streams", ""}});
    auto stream = makeStream(server.url("/endless"));
    stream->start();
    ASSERT_TRUE(runLoopUntil([&] { return stream->connection() && stream->connection()->isDataPaused(); },
        "the transfer paused"));
    runLoopFor(0.2);
    EXPECT_TRUE(stream->connection()->isDataPaused());
    EXPECT_LE(stream->connection()->waitingDataLength(), waitingBound);
    view->stop();
    EXPECT_TRUE(stream->isTerminated());
}

struct BodyCase {
    const char* what;
    std::string writeReady; // the plug-in's readiness answers
    bool gzip;
};

// A body that inflates to 32 MiB from a few kilobytes, and a plain one, reach a plug-in whole
// and in order, whether it takes everything at once or only every other time it is asked.
TEST_F(HostileStreamTest, LargeBodiesPassWhileTheBytesWaitingForThePluginStayBounded)
{
    const std::string body(32 << 20, 'z');
    const std::string gzipped = gzipCompressed(body);
    server.respond("GET", "/plain", 200, body);
    server.on("GET", "/gzip", [&gzipped](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content(gzipped, "application/octet-stream");
    });
    std::string everyOtherTime;
    for (int i = 0; i < 2000; ++i)
        everyOtherTime += "0 65536 ";
    const BodyCase cases[] = {
        {"inflating, taken at once", "", true},
        {"inflating, taken every other time", everyOtherTime, true},
        {"plain, taken every other time", everyOtherTime, false},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeHost::Attributes attributes;
        if (!c.writeReady.empty())
            attributes.emplace_back("writeready-answers", c.writeReady);
        startView(attributes);
        mostWaiting = 0;
        loadUntilTheEnd(server.url(c.gzip ? "/gzip" : "/plain"));
        EXPECT_THAT(host.lines({"NPP_DestroyStream"}), ElementsAre(HasSubstr("reason=0")));
        EXPECT_EQ(bytesWritten(), body.size());
        EXPECT_LE(mostWaiting, waitingBound);
        view->stop();
    }
}

// The file modes' body goes to the temporary file as it arrives: half a body is in the file while
// the server holds back the other half.
TEST_F(HostileStreamTest, AFileModeBodyIsWrittenToItsFileAsItArrives)
{
    const std::string folder = testing::TempDir() + "hostile-streams-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    QZNetscapePluginStream::setTemporaryDirectory(folder);
    const std::string half(3 << 20, 'h');
    std::atomic<bool> sendTheRest = false;
    server.on("GET", "/halves", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/x-probe", [&](size_t offset, httplib::DataSink& sink) {
            if (offset == 0)
                return sink.write(half.data(), half.size());
            while (!sendTheRest)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sink.write(half.data(), half.size());
            sink.done();
            return true;
        });
    });
    startView({{"stream-mode", "4"}, {"quiet-streams", ""}});
    auto stream = makeStream(server.url("/halves"));
    stream->start();
    const auto fileSize = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            return static_cast<size_t>(entry.file_size());
        return size_t(0);
    };
    EXPECT_TRUE(runLoopUntil([&] { return fileSize() == half.size(); }, "the first half in the file"));
    EXPECT_EQ(host.count("NPP_StreamAsFile"), 0u);
    sendTheRest = true;
    runLoopUntil([&] { return stream->isTerminated(); }, "the end of the load");
    QZNetscapePluginStream::setTemporaryDirectory("/tmp");
    const auto asFile = host.lines({"NPP_StreamAsFile"});
    ASSERT_EQ(asFile.size(), 1u);
    EXPECT_THAT(asFile[0], HasSubstr("contents=\"" + half + half + "\""));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

} // namespace
