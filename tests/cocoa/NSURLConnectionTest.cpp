/*
 * Exercises URL loading over HTTP, data: and file: URLs against local test servers and temporary
 * files. A Recorder supplies the delegate and turns its calls into a short list of event names
 * plus the body, response and error. The fixture's start() creates a connection, and load() also
 * runs the loop until "finish" or "fail" is recorded; delegate calls arrive only while the loop
 * runs. A test that loads more than once resets the recorder first, because ended() would
 * otherwise see the previous load's last event.
 */
#include <Vantorel/Cocoa/NSHTTPURLResponse.h>
#include <Vantorel/Cocoa/NSMutableURLRequest.h>
#include <Vantorel/Cocoa/NSURLConnection.h>

#include "Gzip.h"
#include "RunLoopWatchdog.h"
#include "TestHttpServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <future>
#include <limits>
#include <thread>
#include <mutex>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Records what a connection tells its delegate; `react` runs after each message, so a test can
// cancel from inside any of them.
struct Recorder {
    std::vector<std::string> events;
    std::shared_ptr<NSURLResponse> response;
    std::vector<std::shared_ptr<NSURLResponse>> redirectResponses;
    std::string body;
    std::shared_ptr<NSError> error;
    // Runs after the event is stored, so it already sees that event at the back of events.
    std::function<void(NSURLConnection&, const std::string&)> react;
    // Returns the request to go on with, or null to refuse the redirect. When it is not set, the
    // proposed request is followed unchanged.
    std::function<std::shared_ptr<NSURLRequest>(const std::shared_ptr<NSURLRequest>&)> redirect;

    bool ended() const
    {
        // Looks only at the last event, so a cancelled load, which gets neither of the two, does
        // not count as ended.
        return !events.empty() && (events.back() == "finish" || events.back() == "fail");
    }

    void record(NSURLConnection& connection, const std::string& event)
    {
        events.push_back(event);
        if (react)
            react(connection, event);
    }

    // The callbacks capture this Recorder's address, so it must stay in place while the connection
    // can still call. Assigning a fresh Recorder over the old one keeps the address and therefore
    // the callbacks valid.
    NSURLConnectionDelegate delegate()
    {
        NSURLConnectionDelegate d;
        d.connectionWillSendRequestRedirectResponse = [this](NSURLConnection& c, const std::shared_ptr<NSURLRequest>& request,
                                                          const std::shared_ptr<NSURLResponse>& response) {
            redirectResponses.push_back(response);
            record(c, "redirect " + request->URL()->path());
            return redirect ? redirect(request) : request;
        };
        d.connectionDidReceiveResponse = [this](NSURLConnection& c, const std::shared_ptr<NSURLResponse>& r) {
            response = r;
            record(c, "response");
        };
        d.connectionDidReceiveData = [this](NSURLConnection& c, const std::shared_ptr<NSData>& data) {
            body += data->stringView();
            // How a body is split into pieces is not predictable, so a run of pieces counts as one
            // "data" event while the body still grows with each piece. For the same reason react
            // runs only for the first piece of a run.
            if (events.empty() || events.back() != "data")
                record(c, "data");
        };
        d.connectionDidFinishLoading = [this](NSURLConnection& c) { record(c, "finish"); };
        d.connectionDidFailWithError = [this](NSURLConnection& c, const std::shared_ptr<NSError>& e) {
            error = e;
            record(c, "fail");
        };
        return d;
    }

    long errorCode() const { return error ? error->code() : 0; }
    // Null for responses that are not HTTP, which is how the data: and file: tests tell that they
    // got a plain response.
    std::shared_ptr<NSHTTPURLResponse> http() const { return std::dynamic_pointer_cast<NSHTTPURLResponse>(response); }
};

using Events = std::vector<std::string>;

class URLConnectionTest : public testing::Test {
protected:
    TestHttpServer server;
    Recorder recorder;
    // Declared last and so destroyed first, while the recorder that its callbacks point to still
    // exists.
    std::shared_ptr<NSURLConnection> connection;

    void start(const std::shared_ptr<NSURLRequest>& request)
    {
        connection = NSURLConnection::connectionWithRequestDelegate(request, recorder.delegate());
        ASSERT_NE(connection, nullptr);
    }

    void load(const std::shared_ptr<NSURLRequest>& request)
    {
        start(request);
        ASSERT_TRUE(runLoopUntil([&] { return recorder.ended(); }, "the load of " + request->URL()->absoluteString() + " ended"));
    }

    void load(const std::string& url) { load(NSURLRequest::requestWithURL(NSURL::URLWithString(url))); }
};

TEST_F(URLConnectionTest, StatusCodesAreResponsesNotFailures)
{
    for (int status : {200, 201, 404, 500}) {
        SCOPED_TRACE(status);
        Recorder fresh;
        recorder = fresh;
        const std::string path = "/status" + std::to_string(status);
        // The mixed case is deliberate: the MIME type must come out in lower case, the charset
        // name as it was sent.
        server.respond("GET", path, status, "body of " + path, {{"Content-Type", "Application/X-Test; charset=ISO-8859-1"}});
        load(server.url(path));
        EXPECT_EQ(recorder.events, (Events{"response", "data", "finish"}));
        ASSERT_NE(recorder.http(), nullptr);
        EXPECT_EQ(recorder.http()->statusCode(), status);
        EXPECT_EQ(recorder.response->MIMEType(), "application/x-test");
        EXPECT_EQ(recorder.response->textEncodingName(), "ISO-8859-1");
        EXPECT_EQ(recorder.response->expectedContentLength(), static_cast<int64_t>(("body of " + path).size()));
        EXPECT_EQ(recorder.response->URL()->absoluteString(), server.url(path));
        EXPECT_EQ(recorder.body, "body of " + path);
    }
}

TEST_F(URLConnectionTest, RepeatedHeaderFieldsAreJoinedAndLookupIgnoresCase)
{
    server.respond("GET", "/fields", 200, "x", {{"X-Multi", "one"}, {"x-multi", "two"}, {"ETag", "\"v1\""},
        {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}});
    load(server.url("/fields"));
    const auto response = recorder.http();
    ASSERT_NE(response, nullptr);
    // The two names differ only in case, so they count as one field, and the values are joined in
    // the order they were sent.
    EXPECT_EQ(response->valueForHTTPHeaderField("X-MULTI"), "one, two");
    EXPECT_EQ(response->valueForHTTPHeaderField("etag"), "\"v1\"");
    EXPECT_EQ(response->valueForHTTPHeaderField("X-Absent"), std::nullopt);
    std::vector<std::string> names;
    for (const auto& [name, value] : response->allHeaderFields())
        names.push_back(name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), CaseInsensitiveLess()));
}

TEST_F(URLConnectionTest, ChunkedBodyHasUnknownLength)
{
    server.on("GET", "/chunked", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/x-shockwave-flash", [](size_t offset, httplib::DataSink& sink) {
            // offset counts the bytes already sent: "abc" goes out at 0 and at 3, and at 6 the
            // body ends, which gives "abcabc".
            if (offset >= 6) {
                sink.done();
                return true;
            }
            return sink.write("abc", 3);
        });
    });
    load(server.url("/chunked"));
    // A chunked response announces no length, and -1 stands for that.
    EXPECT_EQ(recorder.response->expectedContentLength(), -1);
    EXPECT_EQ(recorder.response->MIMEType(), "application/x-shockwave-flash");
    EXPECT_EQ(recorder.body, "abcabc");
}

TEST_F(URLConnectionTest, GzipBodyIsDecodedAndTheLengthIsTheCompressedOne)
{
    const std::string text(5000, 'z');
    const std::string compressed = gzipCompressed(text);
    server.on("GET", "/gzip", [compressed](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content(compressed, "application/octet-stream");
    });
    load(server.url("/gzip"));
    EXPECT_EQ(recorder.body, text);
    // The expected length comes from the header and counts compressed bytes, so it is far below
    // the 5000 bytes delivered. It cannot serve as the final size of the body.
    EXPECT_EQ(recorder.response->expectedContentLength(), static_cast<int64_t>(compressed.size()));
    EXPECT_EQ(recorder.http()->valueForHTTPHeaderField("Content-Encoding"), "gzip");
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(server.received()[0].headerFields.count("Accept-Encoding"));
}

TEST_F(URLConnectionTest, RedirectIsFollowedAndReportedToTheDelegate)
{
    server.respond("GET", "/from", 302, "moved", {{"Location", "/to"}});
    server.respond("GET", "/to", 200, "arrived");
    load(server.url("/from"));
    // The redirect event carries the path of the proposed request, not of the one that was
    // answered. The body "moved" of the 302 itself is not delivered.
    EXPECT_EQ(recorder.events, (Events{"redirect /to", "response", "data", "finish"}));
    ASSERT_EQ(recorder.redirectResponses.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<NSHTTPURLResponse>(recorder.redirectResponses[0])->statusCode(), 302);
    EXPECT_EQ(recorder.body, "arrived");
    EXPECT_EQ(recorder.response->URL()->absoluteString(), server.url("/to"));
    EXPECT_EQ(connection->originalRequest()->URL()->absoluteString(), server.url("/from"));
    EXPECT_EQ(connection->currentRequest()->URL()->absoluteString(), server.url("/to"));
}

TEST_F(URLConnectionTest, PostRedirectedWith303BecomesGet)
{
    server.respond("POST", "/form", 303, "", {{"Location", "/result"}});
    server.respond("GET", "/result", 200, "done");
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url("/form")));
    request->setHTTPMethod("POST");
    request->setHTTPBody(NSData::dataWithString("a=1"));
    load(request);
    EXPECT_EQ(recorder.body, "done");
    const auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    // A 303 asks for the result to be fetched with GET, so the method changes and the body "a=1"
    // must not be sent again.
    EXPECT_EQ(received[1].method, "GET");
    EXPECT_EQ(received[1].body, "");
}

TEST_F(URLConnectionTest, CredentialsFollowARedirectOnlyWithinTheirOrigin)
{
    TestHttpServer elsewhere;
    server.respond("GET", "/here", 302, "", {{"Location", "/same"}});
    // The chain is /here, /same on the same server, then /other on a second server. That one
    // listens on another port, which is enough to make it a different origin.
    server.respond("GET", "/same", 302, "", {{"Location", elsewhere.url("/other")}});
    elsewhere.respond("GET", "/other", 200, "arrived");
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url("/here")));
    request->setValueForHTTPHeaderField("Basic c2VjcmV0", "Authorization");
    request->setValueForHTTPHeaderField("session=1", "Cookie");
    request->setValueForHTTPHeaderField("kept", "X-Probe");
    load(request);
    EXPECT_EQ(recorder.body, "arrived");

    const auto sameOrigin = server.received();
    ASSERT_EQ(sameOrigin.size(), 2u);
    EXPECT_EQ(sameOrigin[1].headerFields.count("Authorization"), 1u);
    EXPECT_EQ(sameOrigin[1].headerFields.count("Cookie"), 1u);
    const auto otherOrigin = elsewhere.received();
    ASSERT_EQ(otherOrigin.size(), 1u);
    EXPECT_EQ(otherOrigin[0].headerFields.count("Authorization"), 0u);
    EXPECT_EQ(otherOrigin[0].headerFields.count("Cookie"), 0u);
    // The ordinary field still arrives, so only the credential fields are dropped at the change of
    // origin and not the whole set.
    EXPECT_EQ(otherOrigin[0].headerFields.count("X-Probe"), 1u);
}

TEST_F(URLConnectionTest, RedirectToAFileIsRefused)
{
    server.respond("GET", "/sneaky", 302, "", {{"Location", "file:///etc/passwd"}});
    load(server.url("/sneaky"));
    // The delegate hears of the redirect before the scheme is refused, so being asked about a
    // redirect does not mean that the load will go on.
    EXPECT_EQ(recorder.events, (Events{"redirect /etc/passwd", "fail"}));
    EXPECT_EQ(recorder.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(recorder.errorCode(), NSURLErrorUnsupportedURL);
    EXPECT_TRUE(recorder.body.empty());
}

TEST_F(URLConnectionTest, DelegateThatRefusesARedirectGetsTheRedirectResponse)
{
    server.respond("GET", "/from", 301, "moved", {{"Location", "/to"}});
    // Refusing does not fail the load: the 301 becomes the final response, and it finishes without
    // a data event although the server sent "moved". One request received shows that /to was not
    // fetched.
    recorder.redirect = [](const std::shared_ptr<NSURLRequest>&) { return nullptr; };
    load(server.url("/from"));
    EXPECT_EQ(recorder.events, (Events{"redirect /to", "response", "finish"}));
    EXPECT_EQ(recorder.http()->statusCode(), 301);
    EXPECT_EQ(server.receivedCount(), 1u);
}

TEST_F(URLConnectionTest, ConnectionRefused)
{
    const int port = closedLocalPort();
    ASSERT_GT(port, 0);
    load("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(recorder.events, (Events{"fail"}));
    EXPECT_EQ(recorder.error->domain(), NSURLErrorDomain);
    EXPECT_EQ(recorder.errorCode(), NSURLErrorCannotConnectToHost);
}

// libcurl connects, then refuses to send a request of more than a mebibyte; the connection it
// made must not stay open in its cache.
TEST_F(URLConnectionTest, ARequestTooLargeToSendFailsAndLeavesNoConnectionOpen)
{
    server.respond("GET", "/small", 200, "ok");
    load(server.url("/small"));
    EXPECT_EQ(recorder.events, (Events{"response", "data", "finish"}));
    // The count must reach zero first. Otherwise a connection left from this load could not be
    // told apart from one left by the refused request.
    ASSERT_TRUE(runLoopUntil([&] { return server.openConnectionCount() == 0; }, "the first load's connection closed", 5));

    recorder = Recorder{};
    // The path is one slash and 1048576 letters, so the request passes one mebibyte before its
    // headers are even counted.
    load(server.url("/" + std::string(1 << 20, 'a')));
    EXPECT_EQ(recorder.events, (Events{"fail"}));
    EXPECT_TRUE(runLoopUntil([&] { return server.openConnectionCount() == 0; }, "the refused request's connection closed", 5));
}

// A delegate that holds every byte it receives pauses the transfer at the high-water mark: no
// more than one write of curl's (16 KiB) passes it, a body that inflates included. Giving the
// bytes up resumes the transfer and the whole body arrives, in order.
TEST_F(URLConnectionTest, HeldBytesPauseTheTransferAtTheHighWaterMarkUntilTheyAreGivenUp)
{
    std::string body(8 << 20, '\0');
    // A varied pattern makes pieces that are lost, repeated or out of order show up in the
    // comparison, which a constant fill would hide.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 2654435761u) >> 13);
    // Zeros compress extremely well, so a small transfer inflates to 32 MiB. The pause must
    // therefore count the inflated bytes, not those read from the network.
    const std::string zeros(32 << 20, '\0');
    const std::string gzipped = gzipCompressed(zeros);
    server.respond("GET", "/plain", 200, body);
    server.on("GET", "/gzip", [gzipped](const httplib::Request&, httplib::Response& response) {
        response.set_header("Content-Encoding", "gzip");
        response.set_content(gzipped, "application/octet-stream");
    });
    constexpr size_t mark = 256 << 10;
    constexpr size_t oneWrite = 16 << 10;
    const std::pair<const char*, const std::string*> cases[] = {{"/plain", &body}, {"/gzip", &zeros}};
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        std::string received;
        bool holding = true;
        bool ended = false;
        NSURLConnectionDelegate delegate;
        delegate.connectionDidReceiveData = [&](NSURLConnection& c, const std::shared_ptr<NSData>& data) {
            received += data->stringView();
            // While holding, the total received so far is reported as held, so it climbs until it
            // reaches the mark. Afterwards 0 is reported for each piece and the transfer keeps
            // flowing.
            c.setHeldDataLength(holding ? received.size() : 0);
        };
        delegate.connectionDidFinishLoading = [&](NSURLConnection&) { ended = true; };
        delegate.connectionDidFailWithError = [&](NSURLConnection&, const std::shared_ptr<NSError>&) { ended = true; };
        connection = NSURLConnection::connectionWithRequestDelegate(
            NSURLRequest::requestWithURL(NSURL::URLWithString(server.url(path))), delegate);
        connection->setDataHighWaterMark(mark);
        ASSERT_TRUE(runLoopUntil([&] { return connection->isDataPaused(); }, "the transfer paused"));
        // Gives a transfer that is not really paused the time to deliver more, which the upper
        // limit below would catch.
        runLoopFor(0.2);
        EXPECT_TRUE(connection->isDataPaused());
        // With a mark of 262144 and writes of 16384 bytes, the pause must come between 245760 and
        // 278528 bytes.
        EXPECT_GE(received.size() + oneWrite, mark);
        EXPECT_LE(received.size(), mark + oneWrite);

        // Cleared before the transfer resumes. If it were still set, the next piece would report
        // the whole total as held and pause the load again.
        holding = false;
        connection->setHeldDataLength(0);
        ASSERT_TRUE(runLoopUntil([&] { return ended; }, "the load ended"));
        EXPECT_EQ(received.size(), expected->size());
        // Compared as a plain truth value because EXPECT_EQ would print both strings, many
        // megabytes long, on a mismatch.
        EXPECT_TRUE(received == *expected);
    }
}

TEST_F(URLConnectionTest, IdleLoadTimesOut)
{
    // Shared with the server's thread, which may wake only after the test body has ended.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    const auto gate = std::make_shared<Gate>();
    server.on("GET", "/silent", [gate](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(gate->mutex);
        // The predicate covers a gate that was opened before this wait began, and the 30 seconds
        // bound the wait if it is not opened at all.
        gate->opened.wait_for(lock, std::chrono::seconds(30), [&] { return gate->open; });
        response.set_content("late", "text/plain");
    });
    // The time-out of one second is far shorter than the server's wait, so the load has to end by
    // timing out and not by an answer.
    load(NSURLRequest::requestWithURLCachePolicyTimeoutInterval(NSURL::URLWithString(server.url("/silent")),
        NSURLRequestUseProtocolCachePolicy, 1.0));
    {
        // Opened only after the load has ended, so that the server's handler can return without
        // sitting out its 30 seconds.
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
    EXPECT_EQ(recorder.events, (Events{"fail"}));
    EXPECT_EQ(recorder.errorCode(), NSURLErrorTimedOut);
}

TEST_F(URLConnectionTest, UnboundedTimeOutsNeverCutASlowServerShort)
{
    // The server thinks longer than a second before it answers; none of these time-outs may turn
    // into a shorter one on the way to curl.
    server.on("GET", "/slow", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        response.set_content("late", "application/octet-stream");
    });
    // Neither value fits an integer count of milliseconds, so a careless conversion could overflow
    // into a short or negative time-out. The answer after 1.5 s would expose one of a second or
    // less.
    for (double timeout : {std::numeric_limits<double>::infinity(), 1e300}) {
        SCOPED_TRACE(timeout);
        recorder = Recorder();
        load(NSURLRequest::requestWithURLCachePolicyTimeoutInterval(NSURL::URLWithString(server.url("/slow")),
            NSURLRequestUseProtocolCachePolicy, timeout));
        EXPECT_EQ(recorder.events, (Events{"response", "data", "finish"}));
        EXPECT_EQ(recorder.body, "late");
    }
}

// A body that keeps coming until the client goes away.
void serveEndlessly(TestHttpServer& server, const std::string& path)
{
    server.on("GET", path, [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            // Ends the body at about 16 MiB. With 10 bytes per 5 ms that takes over two hours, so
            // the client is expected to leave long before.
            if (offset > (1u << 24))
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return sink.write("0123456789", 10);
        });
    });
}

TEST_F(URLConnectionTest, CancelInTheMiddleOfALoadEndsAllDelegateCalls)
{
    serveEndlessly(server, "/endless");
    start(NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/endless"))));
    ASSERT_TRUE(runLoopUntil([&] { return !recorder.body.empty(); }, "the first data arrived"));
    connection->cancel();
    // Taken right after the cancel, without a loop pass in between, so any later delegate call
    // would show as a difference.
    const size_t bytes = recorder.body.size();
    const auto events = recorder.events;
    runLoopFor(0.2);
    EXPECT_EQ(recorder.events, events);
    EXPECT_EQ(recorder.body.size(), bytes);
    // Cancelling a connection that is already cancelled must be accepted.
    connection->cancel();
}

TEST_F(URLConnectionTest, CancelFromInsideEachDelegateCall)
{
    serveEndlessly(server, "/endless");
    server.respond("GET", "/moved", 302, "", {{"Location", "/endless"}});
    // One load of /moved passes through all three events in this order, so each round cancels one
    // stage later than the one before.
    for (const char* event : {"redirect /endless", "response", "data"}) {
        SCOPED_TRACE(event);
        recorder = Recorder();
        std::weak_ptr<NSURLConnection> weak;
        // connection and weak are captured by reference, because both are assigned only after
        // start() has installed this callback through the delegate.
        recorder.react = [&, event](NSURLConnection& c, const std::string& happened) {
            if (happened != event)
                return;
            c.cancel();
            // The test's own reference goes too: the connection must outlive this call.
            connection.reset();
            EXPECT_FALSE(weak.expired());
        };
        start(NSURLRequest::requestWithURL(NSURL::URLWithString(server.url("/moved"))));
        // Set in time although the load has been started: the delegate is not called before the
        // loop runs.
        weak = connection;
        ASSERT_TRUE(runLoopUntil([&] { return !recorder.events.empty() && recorder.events.back() == event; },
            std::string("the delegate heard ") + event));
        runLoopFor(0.1);
        EXPECT_EQ(recorder.events.back(), event);
        // Once the call has returned, nothing may hold the cancelled connection any more,
        // including the loop and the transfer.
        EXPECT_TRUE(weak.expired());
    }
}

TEST_F(URLConnectionTest, PostSendsBinaryBodyAndHeaderFields)
{
    // The body contains zero bytes, and since 7 is odd, i * 7 runs through all 256 byte values. A
    // body treated as a C string would stop at its very first byte.
    std::string body(3000, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    server.respond("POST", "/post", 200, "ok");
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url("/post")));
    request->setHTTPMethod("POST");
    request->setHTTPBody(NSData::dataWithString(body));
    request->setAllHTTPHeaderFields({{"Content-Type", "application/x-test"}, {"X-Plugin", "yes"}});
    // The line break in the value would start a second header field on the wire. The whole field
    // is left out, so neither X-Bad nor X-Injected reaches the server, while the request itself
    // still succeeds.
    request->setValueForHTTPHeaderField("a\r\nX-Injected: 1", "X-Bad");
    load(request);
    EXPECT_EQ(recorder.events, (Events{"response", "data", "finish"}));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, body);
    const auto& fields = received[0].headerFields;
    EXPECT_EQ(fields.at("content-type"), "application/x-test");
    EXPECT_EQ(fields.at("X-Plugin"), "yes");
    // libcurl can add an Expect field of its own to larger uploads, so its absence is checked
    // explicitly.
    EXPECT_EQ(fields.count("Expect"), 0u);
    EXPECT_EQ(fields.count("X-Bad"), 0u);
    EXPECT_EQ(fields.count("X-Injected"), 0u);
}

TEST_F(URLConnectionTest, DataURLs)
{
    // US-ASCII is assumed only when the URL gives neither a type nor a charset. With an explicit
    // "text/plain" and no charset the encoding stays unset, and with only a charset the type still
    // defaults to text/plain.
    struct Case {
        const char* url;
        const char* MIMEType;
        std::optional<std::string> encoding;
        std::string body;
    } cases[] = {
        {"data:,Hello%20World", "text/plain", "US-ASCII", "Hello World"},
        {"data:text/HTML;base64,PGI+aGk8L2I+", "text/html", std::nullopt, "<b>hi</b>"},
        {"data:;charset=UTF-8,%C3%A9", "text/plain", "UTF-8", "\xC3\xA9"},
        {"data:application/octet-stream;base64,AAEC", "application/octet-stream", std::nullopt, std::string("\0\1\2", 3)},
        {"data:text/plain,", "text/plain", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        recorder = Recorder();
        start(NSURLRequest::requestWithURL(NSURL::URLWithString(c.url)));
        // Even a data: URL, whose content is at hand immediately, must wait for the run loop, so
        // the caller has its connection before the first delegate call.
        EXPECT_TRUE(recorder.events.empty()) << "delivered inside the factory";
        ASSERT_TRUE(runLoopUntil([&] { return recorder.ended(); }, std::string("the load of ") + c.url + " ended"));
        ASSERT_EQ(recorder.events.back(), "finish");
        EXPECT_EQ(recorder.response->MIMEType(), c.MIMEType);
        EXPECT_EQ(recorder.response->textEncodingName(), c.encoding);
        // The length is that of the decoded body: "AAEC" has four characters but gives 3.
        EXPECT_EQ(recorder.response->expectedContentLength(), static_cast<int64_t>(c.body.size()));
        EXPECT_EQ(recorder.http(), nullptr);
        EXPECT_EQ(recorder.body, c.body);
    }
}

TEST_F(URLConnectionTest, MalformedDataURLsFail)
{
    for (const char* url : {"data:text/plain;base64,@@@", "data:nocomma", "data:,%zz"}) {
        SCOPED_TRACE(url);
        recorder = Recorder();
        auto parsed = NSURL::URLWithString(url);
        // The URL parser may refuse such text itself. There is then no request to load, and the
        // case is skipped.
        if (!parsed)
            continue;
        load(NSURLRequest::requestWithURL(parsed));
        EXPECT_EQ(recorder.events, (Events{"fail"}));
        EXPECT_EQ(recorder.errorCode(), NSURLErrorBadURL);
    }
}

class FileURLTest : public URLConnectionTest {
protected:
    std::string folder;

    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the generated name over
        // the X characters.
        char pattern[] = "/tmp/vantorel-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    std::shared_ptr<NSURL> write(const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the URL is handed out.
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
        return NSURL::fileURLWithPath(folder + "/" + name);
    }
};

TEST_F(FileURLTest, TypesComeFromTheExtension)
{
    // The extension is matched without regard to case, and a name without one falls back to
    // application/octet-stream. The name with a space checks that the path survives its way into a
    // URL and back.
    struct Case {
        const char* name;
        const char* MIMEType;
    } cases[] = {
        {"movie.swf", "application/x-shockwave-flash"},
        {"clip.FLV", "video/x-flv"},
        {"page.html", "text/html"},
        {"notes.txt", "text/plain"},
        {"blob", "application/octet-stream"},
        {"with space.swf", "application/x-shockwave-flash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = Recorder();
        const std::string bytes = std::string("bytes of ") + c.name;
        load(NSURLRequest::requestWithURL(write(c.name, bytes)));
        ASSERT_EQ(recorder.events, (Events{"response", "data", "finish"}));
        EXPECT_EQ(recorder.http(), nullptr);
        EXPECT_EQ(recorder.response->MIMEType(), c.MIMEType);
        EXPECT_EQ(recorder.response->expectedContentLength(), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(recorder.body, bytes);
    }
}

TEST_F(FileURLTest, EmptyFileStillGetsAResponse)
{
    load(NSURLRequest::requestWithURL(write("empty.swf", "")));
    // No data event is sent for an empty body, so a delegate cannot rely on receiving one before
    // "finish".
    EXPECT_EQ(recorder.events, (Events{"response", "finish"}));
    EXPECT_EQ(recorder.response->expectedContentLength(), 0);
}

TEST_F(FileURLTest, MissingFileAndFolder)
{
    load(NSURLRequest::requestWithURL(NSURL::fileURLWithPath(folder + "/missing.swf")));
    EXPECT_EQ(recorder.events, (Events{"fail"}));
    EXPECT_EQ(recorder.errorCode(), NSURLErrorFileDoesNotExist);
    recorder = Recorder();
    load(NSURLRequest::requestWithURL(NSURL::fileURLWithPath(folder)));
    EXPECT_EQ(recorder.events, (Events{"fail"}));
    // A folder exists but cannot be read as a file, and it is reported with a code of its own.
    EXPECT_EQ(recorder.errorCode(), NSURLErrorFileIsDirectory);
}

TEST_F(FileURLTest, OnlyRegularFilesAreRead)
{
    // A FIFO would block the thread in open() until a writer came; a device such as /dev/zero
    // never ends. Neither may be read through a file: URL.
    const std::string fifo = folder + "/pipe.swf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Only a safety net for the failing case, so that it ends instead of hanging: a writer that
    // comes and goes lets a blocked open() return.
    std::promise<void> loaded;
    std::thread unblock([fifo, ended = loaded.get_future()] {
        if (ended.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
            return;
        // Opening a FIFO for writing with O_NONBLOCK fails at once when nobody has it open for
        // reading, so this thread cannot get stuck itself.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    load(NSURLRequest::requestWithURL(NSURL::fileURLWithPath(fifo)));
    // Must come before the join, as it tells the helper thread to leave without touching the FIFO.
    loaded.set_value();
    EXPECT_EQ(recorder.events, (Events{"fail"}));
    EXPECT_EQ(recorder.errorCode(), NSURLErrorNoPermissionsToReadFile);
    unblock.join();

    recorder = Recorder();
    // Reading this device would end at once with no bytes. It must still be refused, so the
    // decision rests on the kind of file and not on how the read behaves.
    load(NSURLRequest::requestWithURL(NSURL::fileURLWithPath("/dev/null")));
    EXPECT_EQ(recorder.events, (Events{"fail"}));
    EXPECT_EQ(recorder.errorCode(), NSURLErrorNoPermissionsToReadFile);
}

TEST(NSURLConnection, CanHandleRequest)
{
    // The scheme is matched without regard to case. "http:relative" has the right scheme but names
    // no host, and "b.swf" has no scheme at all.
    struct Case {
        const char* url;
        bool handled;
    } cases[] = {
        {"http://host/a.swf", true}, {"HTTPS://host/", true}, {"file:///tmp/a.swf", true}, {"data:,x", true},
        {"http:relative", false}, {"ftp://host/", false}, {"javascript:alert(1)", false}, {"b.swf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(NSURLConnection::canHandleRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(c.url))), c.handled);
    }
    EXPECT_FALSE(NSURLConnection::canHandleRequest(NSURLRequest::requestWithURL(nullptr)));
    // A request without a URL gives no connection at all, so callers must check for null.
    EXPECT_EQ(NSURLConnection::connectionWithRequestDelegate(NSURLRequest::requestWithURL(nullptr), {}), nullptr);
}

// An unsupported scheme is treated differently from a missing URL: canHandleRequest answers false
// for ftp, but the factory still returns a connection. The error then reaches the delegate from
// the run loop, as for other failed loads.
TEST(NSURLConnection, UnsupportedSchemeFailsThroughTheRunLoop)
{
    Recorder recorder;
    auto connection = NSURLConnection::connectionWithRequestDelegate(
        NSURLRequest::requestWithURL(NSURL::URLWithString("ftp://host/file")), recorder.delegate());
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(recorder.events.empty());
    ASSERT_TRUE(runLoopUntil([&] { return recorder.ended(); }, "the ftp load failed"));
    EXPECT_EQ(recorder.errorCode(), NSURLErrorUnsupportedURL);
}

} // namespace
