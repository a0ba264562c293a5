/*
 * Runs HTTP, HTTPS and file loads on libcurl's multi interface, driven by a thread's run loop
 * instead of a blocking loop. curl says through callbacks which sockets and which timer it wants;
 * the run loop's events come back through socketAction, which lets curl work and then collects
 * finished transfers. Header and write callbacks turn curl's progress into events queued on the
 * NSURLConnection: a response, data and a finish, or a redirect, with a failure possible at any
 * point. start puts a Transfer in a map keyed by its curl handle, and finish, stop or the
 * destructor takes it out, which frees the handle.
 */
#include "URLLoader.h"

#include "MIMETypeTable.h"

#include <Vantorel/Cocoa/NSHTTPURLResponse.h>
#include <Vantorel/Cocoa/NSMutableData.h>
#include <Vantorel/Cocoa/NSTimer.h>
#include <Vantorel/Cocoa/NSURLConnection.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <utility>

namespace {

constexpr const char* webProtocols = "http,https";

bool isRedirectStatus(long status)
{
    // 300 and 304 are left out, so they reach the connection as ordinary responses.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isSafeHeaderText(std::string_view text)
{
    // A line break would end the header field early, and a NUL would cut the text short once it is
    // passed on as a C string. NUL needs its own search because the C string literal ends before
    // it.
    return text.find_first_of("\r\n", 0) == std::string_view::npos && text.find('\0') == std::string_view::npos;
}

bool isToken(std::string_view text)
{
    static constexpr std::string_view punctuation = "!#$%&'*+-.^_`|~";
    if (text.empty())
        return false;
    // The unsigned type matters: std::isalnum is undefined for the negative values a plain char
    // can hold.
    for (unsigned char c : text) {
        if (!std::isalnum(c) && punctuation.find(static_cast<char>(c)) == std::string_view::npos)
            return false;
    }
    return true;
}

// Loopback never goes through a proxy, whatever the environment says about other hosts.
std::string noProxyList()
{
    const char* env = std::getenv("no_proxy");
    // An empty no_proxy counts as unset and falls through to NO_PROXY.
    if (!env || !*env)
        env = std::getenv("NO_PROXY");
    // curl takes "*" as "no proxy for any host" only when it is the whole list, so it is returned
    // alone rather than appended.
    if (env && std::strcmp(env, "*") == 0)
        return "*";
    std::string list = "localhost,127.0.0.1,::1";
    if (env && *env)
        list += std::string(",") + env;
    return list;
}

// Finds the reason for a failed file load by looking at the path again after the failure. A null
// URL gives an empty path, for which stat fails with "no such file".
long fileErrorCode(const std::shared_ptr<NSURL>& url)
{
    struct stat status;
    const std::string path = url ? url->fileSystemPath() : std::string();
    if (stat(path.c_str(), &status) != 0)
        return errno == EACCES ? NSURLErrorNoPermissionsToReadFile : NSURLErrorFileDoesNotExist;
    if (S_ISDIR(status.st_mode))
        return NSURLErrorFileIsDirectory;
    // The path exists and is no directory, yet the load failed, so missing read permission is the
    // reason reported.
    return NSURLErrorNoPermissionsToReadFile;
}

long errorCode(CURLcode result)
{
    switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return NSURLErrorUnsupportedURL;
    case CURLE_URL_MALFORMAT:
        return NSURLErrorBadURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NSURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return NSURLErrorCannotConnectToHost;
    // Covers both time-outs set in configure: a connection not made in time and one that has gone
    // idle.
    case CURLE_OPERATION_TIMEDOUT:
        return NSURLErrorTimedOut;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return NSURLErrorNetworkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY:
        return NSURLErrorBadServerResponse;
    case CURLE_BAD_CONTENT_ENCODING:
        return NSURLErrorCannotDecodeContentData;
    case CURLE_TOO_MANY_REDIRECTS:
        return NSURLErrorHTTPTooManyRedirects;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return NSURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
        return NSURLErrorSecureConnectionFailed;
    default:
        return NSURLErrorUnknown;
    }
}

// The final response's fields; repeated fields are joined with ", ".
HTTPHeaderFields responseHeaderFields(CURL* easy)
{
    HTTPHeaderFields fields;
    struct curl_header* header = nullptr;
    // The -1 selects the last request made on the handle, and passing the previous header back in
    // moves the iteration on.
    while ((header = curl_easy_nextheader(easy, CURLH_HEADER, -1, header))) {
        auto [it, inserted] = fields.emplace(header->name, header->value);
        if (!inserted)
            it->second += std::string(", ") + header->value;
    }
    return fields;
}

std::string httpVersion(CURL* easy)
{
    long version = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    switch (version) {
    case CURL_HTTP_VERSION_1_0:
        return "HTTP/1.0";
    case CURL_HTTP_VERSION_2_0:
        return "HTTP/2";
    case CURL_HTTP_VERSION_3:
        return "HTTP/3";
    default:
        return "HTTP/1.1";
    }
}

} // namespace

// The state of one load, from start until remove. curl holds its raw address for the callbacks, so
// it must not move while the handle lives; the map therefore stores it through a unique_ptr.
struct URLLoader::Transfer {
    std::shared_ptr<NSURLConnection> connection;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // Set by configure. File loads have no status code or redirects, are never paused, and get
    // their failure codes from stat.
    bool isFile = false;
    bool responseQueued = false;
    // Becomes true at the first header line, when headerCallback lifts the ban on reusing the
    // connection.
    bool answered = false;
    // Set when a redirect status comes with a Location field. From then on the body is dropped,
    // and finish queues a redirect instead of a response.
    bool redirecting = false;
    // True between the write callback's refusal of data and the next resume.
    bool paused = false;
    std::shared_ptr<NSHTTPURLResponse> redirectResponse;

    ~Transfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
        // curl does not copy the header list, so it is freed only after the handle that refers to
        // it.
        curl_slist_free_all(headers);
    }

    const std::shared_ptr<NSURL>& url() const { return connection->currentRequest()->URL(); }

    std::shared_ptr<NSURLResponse> makeResponse() const
    {
        if (isFile) {
            // The length stays -1 when curl does not know the size.
            curl_off_t length = -1;
            curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            return NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(
                url(), MIMETypeTable::typeForPath(url()->path()), length, std::nullopt);
        }
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return NSHTTPURLResponse::responseWithURLStatusCodeHTTPVersionHeaderFields(
            url(), status, httpVersion(easy), responseHeaderFields(easy));
    }

    void queueResponse()
    {
        // The header callback, the write callback and finish all call this, and the first call
        // wins. That way a response precedes the data, and an empty file, which never reaches the
        // write callback, still gets one from finish.
        if (responseQueued)
            return;
        responseQueued = true;
        connection->queue({NSURLConnection::Event::Kind::response, makeResponse(), nullptr, nullptr, nullptr});
    }

    bool configure(const NSURLRequest& request);
    void configureMethod(const NSURLRequest& request);
    std::shared_ptr<NSURLRequest> redirectRequest(const std::string& location) const;
};

// Sets every option on the handle before it joins the multi handle. False means the method is not
// a valid token, and the load must not start. curl copies the string options, so temporaries may
// be passed; the header list is the exception.
bool URLLoader::Transfer::configure(const NSURLRequest& request)
{
    const std::string& text = request.URL()->absoluteString();
    isFile = request.URL()->isFileURL();
    // Beyond a year a time-out means "never"; the bound keeps the conversions to whole
    // milliseconds and seconds below from overflowing (an infinite one became one second).
    constexpr NSTimeInterval longestTimeout = 365.0 * 24 * 3600;
    // Zero, negative and NaN intervals all fail the comparison and become 60 seconds.
    const NSTimeInterval timeout = request.timeoutInterval() > 0 ? std::min(request.timeoutInterval(), longestTimeout) : 60.0;
    curl_easy_setopt(easy, CURLOPT_URL, text.c_str());
    // Any scheme but these makes curl fail with CURLE_UNSUPPORTED_PROTOCOL, which finish reports
    // as NSURLErrorUnsupportedURL.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, isFile ? "file" : webProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, webProtocols);
    // Redirects are not followed inside curl, so that each one goes to the connection as an event
    // with its own new request.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Loaders run on several threads, and curl's signal-based time-outs are not fit for that.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An idle time-out: the connection must be made in time, and then data must keep coming.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, static_cast<long>(timeout * 1000)));
    // With a timeout of 0.25 the connection gets 250 ms, while the idle limit, which counts whole
    // seconds, rounds up to 1. The lower bound of 1 matters in both: curl reads 0 as its default
    // connect time-out and as no idle limit. Idle means an average below 1 byte per second over
    // that time.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(timeout))));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &URLLoader::headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &URLLoader::writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    if (isFile)
        return true;
    if (!isToken(request.HTTPMethod()))
        return false;
    // Until the server answers, a failure must not leave the connection in curl's cache: a
    // request curl refuses to send (a URL of a mebibyte, say) fails after connecting, and the
    // open connection would otherwise stay behind, in whatever state the refusal left it.
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Keeps a proxy's reply to CONNECT away from headerCallback, which takes a blank line as the
    // end of the server's own headers.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxyList().c_str());
    configureMethod(request);
    for (const auto& [name, value] : request.allHTTPHeaderFields()) {
        // A field that would smuggle another line into the request is not sent.
        if (!isToken(name) || !isSafeHeaderText(value))
            continue;
        // curl reads "Name:" with nothing after it as an order to drop that header; "Name;" is its
        // notation for sending the field with an empty value.
        headers = curl_slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    // Set last, because appending to an empty list changes its head, and configureMethod may have
    // added an entry too.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    return true;
}

// Picks the curl mode that fits the method. A body on GET or HEAD is not sent. Other methods
// replace only the word in the request line: DELETE without a body runs as a GET under another
// name, PUT with a body as a POST.
void URLLoader::Transfer::configureMethod(const NSURLRequest& request)
{
    const std::string& method = request.HTTPMethod();
    const auto& body = request.HTTPBody();
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (method == "HEAD") {
        // CUSTOMREQUEST with "HEAD" would change only the word, and curl would then wait for a
        // body that never comes.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        return;
    }
    if (method != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "POST" || body) {
        // Binary-safe: the size is set before the bytes are copied. Without an empty Expect
        // curl waits for "100 Continue" before bodies over 1 KiB.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->length() : 0));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body && body->length() ? reinterpret_cast<const char*>(body->bytes()) : "");
        headers = curl_slist_append(headers, "Expect:");
    }
}

// Builds the follow-up request from a copy of the current one, so method, body and headers carry
// over unless a rule below removes them. Needs redirectResponse to be set. Returns null for a
// location that does not parse, which finish turns into a bad-server-response failure.
std::shared_ptr<NSURLRequest> URLLoader::Transfer::redirectRequest(const std::string& location) const
{
    auto url = NSURL::URLWithString(location);
    if (!url)
        return nullptr;
    auto request = connection->currentRequest()->mutableCopy();
    const auto& from = connection->currentRequest()->URL();
    // Credentials are for the origin they were given to: a redirect elsewhere does not carry them.
    if (!from || from->scheme() != url->scheme() || from->host() != url->host() || from->port() != url->port()) {
        for (const char* field : {"Authorization", "Proxy-Authorization", "Cookie"})
            request->setValueForHTTPHeaderField(std::nullopt, field);
    }
    request->setURL(url);
    const long status = redirectResponse->statusCode();
    // A POST answered with 302 goes on as a GET without body or content headers; answered with 307
    // it stays a POST with its body.
    const std::string& method = request->HTTPMethod();
    // As browsers do: 303 turns every method but HEAD into GET, 301 and 302 turn POST into GET.
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
        request->setHTTPMethod("GET");
        request->setHTTPBody(nullptr);
        request->setValueForHTTPHeaderField(std::nullopt, "Content-Type");
        request->setValueForHTTPHeaderField(std::nullopt, "Content-Length");
    }
    return request;
}

URLLoader& URLLoader::forCurrentThread()
{
    // One loader per thread, created on first use and destroyed when the thread ends. A multi
    // handle must not be used from two threads at once, and the loader is tied to the run loop of
    // the thread that creates it.
    thread_local std::unique_ptr<URLLoader> loader(new URLLoader);
    return *loader;
}

URLLoader::URLLoader() : runLoop_(NSRunLoop::currentRunLoop())
{
    static std::once_flag once;
    // Global initialisation is shared by all threads' loaders and is not thread-safe in every curl
    // build, hence the once flag.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &URLLoader::socketCallback);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &URLLoader::timerCallback);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

// Transfers go first, since their handles must leave the multi handle before it is cleaned up. The
// callbacks are then unset so that the cleanup does not call back into this object. The run loop's
// sources and timer capture this, so whatever is left of them is removed at the end.
URLLoader::~URLLoader()
{
    while (!transfers_.empty())
        remove(transfers_.begin());
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, nullptr);
    curl_multi_cleanup(multi_);
    for (const auto& [socket, source] : sockets_)
        runLoop_.removeFileDescriptor(source);
    if (timer_)
        timer_->invalidate();
}

// Does no network work itself: adding the handle makes curl ask for a timer, and the transfer
// begins when that timer fires. On false no event is queued and the Transfer is freed on return,
// so the caller has to report the failure.
bool URLLoader::start(const std::shared_ptr<NSURLConnection>& connection)
{
    auto transfer = std::make_unique<Transfer>();
    transfer->connection = connection;
    transfer->easy = curl_easy_init();
    if (!transfer->easy || !transfer->configure(*connection->currentRequest()))
        return false;
    if (curl_multi_add_handle(multi_, transfer->easy) != CURLM_OK)
        return false;
    // Read before the move, because argument evaluation order would not guarantee a valid pointer
    // in the emplace call.
    CURL* easy = transfer->easy;
    transfers_.emplace(easy, std::move(transfer));
    return true;
}

void URLLoader::stop(const NSURLConnection* connection)
{
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
        if (it->second->connection.get() == connection) {
            remove(it);
            // remove has invalidated the iterator, so the loop must not go on.
            return;
        }
    }
}

// A linear search, as the map is keyed by curl handle and not by connection. Returns null once the
// transfer has finished or been stopped.
URLLoader::Transfer* URLLoader::transferOf(const NSURLConnection* connection)
{
    for (const auto& [easy, transfer] : transfers_) {
        if (transfer->connection.get() == connection)
            return transfer.get();
    }
    return nullptr;
}

void URLLoader::resume(const NSURLConnection* connection)
{
    Transfer* transfer = transferOf(connection);
    // The flag is cleared before curl is called, because the write callback may run inside that
    // call and set it again; clearing it afterwards would lose the new pause.
    if (!transfer || !std::exchange(transfer->paused, false))
        return;
    // curl may hand what it kept to the write callback right here (which only queues it, and
    // may pause again); the rest goes on from the next socket or timer event it asks for.
    curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
}

void URLLoader::remove(std::map<CURL*, std::unique_ptr<Transfer>>::iterator it)
{
    // The transfer may hold the last reference to its connection; let it go after the map is
    // consistent again.
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    transfers_.erase(it);
    // The handle must leave the multi handle before the local unique_ptr goes out of scope and
    // cleans it up.
    curl_multi_remove_handle(multi_, transfer->easy);
}

int URLLoader::socketCallback(CURL*, curl_socket_t socket, int what, void* loader, void*)
{
    static_cast<URLLoader*>(loader)->watchSocket(socket, what);
    return 0;
}

// Mirrors curl's interest in a socket in the run loop: the first request adds a source, later ones
// change its events, and CURL_POLL_REMOVE drops it. CURL_POLL_INOUT has both bits set and so asks
// for readable and writable.
void URLLoader::watchSocket(curl_socket_t socket, int what)
{
    const auto it = sockets_.find(socket);
    if (what == CURL_POLL_REMOVE) {
        if (it != sockets_.end()) {
            runLoop_.removeFileDescriptor(it->second);
            sockets_.erase(it);
        }
        return;
    }
    const unsigned events = ((what & CURL_POLL_IN) ? NSFileDescriptorReadable : 0u) | ((what & CURL_POLL_OUT) ? NSFileDescriptorWritable : 0u);
    if (it != sockets_.end()) {
        runLoop_.setFileDescriptorEvents(it->second, events);
        return;
    }
    sockets_[socket] = runLoop_.addFileDescriptor(socket, events, [this](int fd, unsigned happened) {
        const int flags = ((happened & NSFileDescriptorReadable) ? CURL_CSELECT_IN : 0)
            | ((happened & NSFileDescriptorWritable) ? CURL_CSELECT_OUT : 0)
            | ((happened & NSFileDescriptorError) ? CURL_CSELECT_ERR : 0);
        socketAction(fd, flags);
    });
}

int URLLoader::timerCallback(CURLM*, long timeoutMs, void* loader)
{
    static_cast<URLLoader*>(loader)->setTimer(timeoutMs);
    return 0;
}

// curl has a single timer per multi handle, so a new request replaces the old one. -1 means no
// timer, 0 means as soon as possible, and 250 becomes 0.25 seconds. The timer does not repeat;
// curl asks again when it needs another.
void URLLoader::setTimer(long timeoutMs)
{
    if (auto old = std::exchange(timer_, nullptr))
        old->invalidate();
    if (timeoutMs < 0)
        return;
    timer_ = NSTimer::timerWithTimeInterval(timeoutMs / 1000.0, {}, [this](NSTimer&) {
        socketAction(CURL_SOCKET_TIMEOUT, 0);
    }, false);
    runLoop_.addTimerForMode(timer_, NSDefaultRunLoopMode);
}

void URLLoader::socketAction(curl_socket_t socket, int flags)
{
    int running = 0;
    // May run the header, write, socket and timer callbacks before it returns. Completed transfers
    // are only noted in curl's message queue, so they are collected right after.
    curl_multi_socket_action(multi_, socket, flags, &running);
    finishTransfers();
}

void URLLoader::finishTransfers()
{
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &pending)) {
        // The handle and result are passed by value, because the message is no longer valid once
        // finish removes the handle.
        if (message->msg == CURLMSG_DONE)
            finish(message->easy_handle, message->data.result);
    }
}

// Queues the last event of a transfer and then removes it. Everything read from curl, such as the
// redirect URL, belongs to the handle and must be used before the removal.
void URLLoader::finish(CURL* easy, CURLcode result)
{
    const auto it = transfers_.find(easy);
    if (it == transfers_.end())
        return;
    Transfer& transfer = *it->second;
    const std::shared_ptr<NSURLConnection> connection = transfer.connection;
    using Event = NSURLConnection::Event;
    // Checked before redirecting, so a redirect whose body breaks off is reported as a failure and
    // not followed.
    if (result != CURLE_OK) {
        const long code = transfer.isFile ? fileErrorCode(transfer.url()) : errorCode(result);
        connection->queue({Event::Kind::fail, nullptr, nullptr, NSError::errorWithDomainCode(NSURLErrorDomain, code, curl_easy_strerror(result)), nullptr});
    } else if (transfer.redirecting) {
        char* location = nullptr;
        // curl resolves a relative Location against the current URL, so redirectRequest receives
        // an absolute one.
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        auto request = location ? transfer.redirectRequest(location) : nullptr;
        if (request)
            connection->queue({Event::Kind::redirect, transfer.redirectResponse, nullptr, nullptr, request});
        else
            connection->queue({Event::Kind::fail, nullptr, nullptr, NSError::errorWithDomainCode(NSURLErrorDomain, NSURLErrorBadServerResponse), nullptr});
    } else {
        transfer.queueResponse();
        connection->queue({Event::Kind::finish, nullptr, nullptr, nullptr, nullptr});
    }
    remove(it);
}

// Called once per header line. Only the blank line that ends a header block matters, since status
// and fields are complete by then. Returning anything but the full length would make curl abort
// the transfer.
size_t URLLoader::headerCallback(char* bytes, size_t size, size_t count, void* data)
{
    auto& transfer = *static_cast<Transfer*>(data);
    const size_t length = size * count;
    if (!std::exchange(transfer.answered, true))
        curl_easy_setopt(transfer.easy, CURLOPT_FORBID_REUSE, 0L);
    const std::string_view line(bytes, length);
    if (transfer.isFile || (line != "\r\n" && line != "\n"))
        return length;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // Interim responses are followed by the real one.
    if (status < 200)
        return length;
    // A redirect status without a Location has nowhere to go and is delivered as an ordinary
    // response, body included.
    if (isRedirectStatus(status)) {
        struct curl_header* location = nullptr;
        if (curl_easy_header(transfer.easy, "Location", 0, CURLH_HEADER, -1, &location) == CURLHE_OK) {
            transfer.redirecting = true;
            transfer.redirectResponse = std::static_pointer_cast<NSHTTPURLResponse>(transfer.makeResponse());
            return length;
        }
    }
    transfer.queueResponse();
    return length;
}

// Accepts all the bytes, or pauses and accepts none. The response is queued before the pause
// check, so the connection learns of it even when its data has to wait.
size_t URLLoader::writeCallback(char* bytes, size_t size, size_t count, void* data)
{
    auto& transfer = *static_cast<Transfer*>(data);
    const size_t length = size * count;
    // The body of a redirect is not the resource.
    if (transfer.redirecting)
        return length;
    transfer.queueResponse();
    // Back-pressure: curl keeps these bytes and offers them again once resumed.
    if (!transfer.isFile && transfer.connection->shouldPauseData()) {
        transfer.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    transfer.connection->queueData(bytes, length);
    return length;
}
