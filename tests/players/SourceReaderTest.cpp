// The whole-source read behind the RealPlayer view's reload: every byte of a source that can be
// read, nothing for one that cannot, and neither an endless nor a huge stream holds the thread.
#include "players/SourceReader.h"

#include "TemporaryFolder.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using Outcome = SourceReader::Outcome;

const char* nameOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::read: return "read";
    case Outcome::noSource: return "noSource";
    case Outcome::failed: return "failed";
    case Outcome::empty: return "empty";
    case Outcome::tooLarge: return "tooLarge";
    case Outcome::timedOut: return "timedOut";
    }
    return "?";
}

struct SourceReaderTest : ::testing::Test {
    TemporaryFolder folder;
    TestHttpServer server;
    std::atomic<bool> serving{true};

    void SetUp() override
    {
        server.respond("GET", "/clip.rm", 200, "RMF media bytes");
        server.respond("GET", "/private.rm", 401, "who are you");
        server.respond("GET", "/gone.rm", 404, "not here");
        server.respond("GET", "/empty.rm", 200, "");
        server.respond("GET", "/announced.rm", 200, std::string(4096, 'a'));
        // Bytes for as long as the client reads, fast or one at a time.
        server.on("GET", "/endless.rm", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                const std::string block(16384, 'x');
                return serving && sink.is_writable() && sink.write(block.data(), block.size());
            });
        });
        server.on("GET", "/drip.rm", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return serving && sink.is_writable() && sink.write("x", 1);
            });
        });
    }
    void TearDown() override { serving = false; }

    std::shared_ptr<NSURL> http(const std::string& path) { return NSURL::URLWithString(server.url(path)); }
};

TEST_F(SourceReaderTest, ReadsWhatCanBeReadAndNothingElse)
{
    const std::string file = folder.writeFile("clip.rm", "file media bytes");
    folder.writeFile("empty.rm", "");
    const SourceReader::Limits limits{1 << 20, 5.0};
    const struct {
        const char* what;
        std::shared_ptr<NSURL> url;
        Outcome outcome;
        const char* bytes;
    } rows[] = {
        {"a file", NSURL::fileURLWithPath(file), Outcome::read, "file media bytes"},
        {"over http", http("/clip.rm"), Outcome::read, "RMF media bytes"},
        {"a data URL", NSURL::URLWithString("data:audio/x-pn-realaudio,abc"), Outcome::read, "abc"},
        {"no URL", nullptr, Outcome::noSource, nullptr},
        {"a removed file", NSURL::fileURLWithPath(folder / "removed.rm"), Outcome::failed, nullptr},
        {"an empty file", NSURL::fileURLWithPath(folder / "empty.rm"), Outcome::empty, nullptr},
        {"a folder", NSURL::fileURLWithPath(folder.path()), Outcome::failed, nullptr},
        {"credentials needed", http("/private.rm"), Outcome::failed, nullptr},
        {"not found", http("/gone.rm"), Outcome::failed, nullptr},
        {"an empty body", http("/empty.rm"), Outcome::empty, nullptr},
        {"nobody listening", NSURL::URLWithString("http://127.0.0.1:" + std::to_string(closedLocalPort()) + "/x.rm"),
            Outcome::failed, nullptr},
        {"a scheme that cannot be loaded", NSURL::URLWithString("rtsp://example.com/x.rm"), Outcome::failed, nullptr},
    };
    for (const auto& row : rows) {
        const SourceReader::Result result = SourceReader::read(row.url, limits);
        EXPECT_STREQ(nameOf(result.outcome), nameOf(row.outcome)) << row.what;
        if (row.bytes) {
            ASSERT_TRUE(result.data) << row.what;
            EXPECT_EQ(result.data->stringView(), row.bytes) << row.what;
        } else {
            EXPECT_FALSE(result.data) << row.what;
        }
    }
}

TEST_F(SourceReaderTest, SizeAndTimeAreBounded)
{
    const struct {
        const char* what;
        std::string path;
        SourceReader::Limits limits;
        Outcome outcome;
    } rows[] = {
        {"an endless stream ends at the size limit", "/endless.rm", {1 << 20, 30.0}, Outcome::tooLarge},
        {"an announced length over the limit is refused", "/announced.rm", {1024, 30.0}, Outcome::tooLarge},
        {"exactly at the limit is read", "/announced.rm", {4096, 30.0}, Outcome::read},
        {"a stream that never ends within the time", "/drip.rm", {1 << 20, 0.5}, Outcome::timedOut},
    };
    for (const auto& row : rows) {
        const auto started = std::chrono::steady_clock::now();
        const SourceReader::Result result = SourceReader::read(http(row.path), row.limits);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_STREQ(nameOf(result.outcome), nameOf(row.outcome)) << row.what;
        EXPECT_EQ(result.data != nullptr, row.outcome == Outcome::read) << row.what;
        // Generous: the bound is what matters, not the speed.
        EXPECT_LT(seconds, row.limits.maximumSeconds + 5.0) << row.what;
    }
}

} // namespace
