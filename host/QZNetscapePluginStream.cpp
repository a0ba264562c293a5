#include <Vantorel/QZNetscapePluginStream.h>

#include <Vantorel/Cocoa/NSHTTPURLResponse.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginView.h>

#include "platform/cocoa/Assertions.h"
#include "host/LiveInstances.h"
#include "host/PluginCallGate.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char deliverSelector[] = "_deliverData";
// A plug-in that is not ready is asked again at once, then less and less often: from 1 ms the
// delay doubles up to the null-event period.
constexpr NSTimeInterval firstRetryDelay = 0.001;
constexpr NSTimeInterval longestRetryDelay = 0.02;

std::string& temporaryFolder()
{
    static std::string folder = "/tmp";
    return folder;
}

bool isFileMode(uint16_t mode)
{
    return mode == NP_ASFILE || mode == NP_ASFILEONLY;
}

// Seconds since 1970 as the record holds them: fraction dropped, clamped to 32 unsigned bits.
uint32_t lastModifiedSeconds(const std::shared_ptr<NSDate>& date)
{
    if (!date)
        return 0;
    const double seconds = date->timeIntervalSince1970();
    if (!(seconds > 0))
        return 0;
    return seconds >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(std::trunc(seconds));
}

// Writes every byte, also when the system takes them in several goes.
bool writeAll(int fd, const uint8_t* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

// ---- Creation and connection

std::shared_ptr<QZNetscapePluginStream> QZNetscapePluginStream::create(const std::shared_ptr<NSURLRequest>& request,
    NPP plugin, void* notifyData, bool sendNotification)
{
    std::shared_ptr<QZNetscapePluginStream> stream(new QZNetscapePluginStream);
    if (!stream->initWithRequestPluginNotifyDataSendNotification(request, plugin, notifyData, sendNotification))
        return nullptr;
    return stream;
}

bool QZNetscapePluginStream::initWithRequestPluginNotifyDataSendNotification(
    const std::shared_ptr<NSURLRequest>& request, NPP plugin, void* notifyData, bool sendNotification)
{
    phase_ = Phase::terminated;
    request_ = request ? request->mutableCopy() : nullptr;
    requestURL_ = request_ ? request_->URL() : nullptr;
    if (!requestURL_ || !plugin)
        return false;
    setPlugin(plugin);
    if (!plugin_)
        return false;
    phase_ = Phase::connected;
    notifyData_ = notifyData;
    sendNotification_ = sendNotification;
    return true;
}

QZNetscapePluginStream::~QZNetscapePluginStream()
{
    if (connection_)
        connection_->cancel();
    std::free(const_cast<char*>(stream_.url));
    removeTemporaryFile();
    std::free(headers_);
}

void QZNetscapePluginStream::setPhase(Phase next)
{
    VANTOREL_ASSERT(next > phase_ || next == Phase::terminated, "a stream's phases only go forward");
    phase_ = next;
}

void QZNetscapePluginStream::setPlugin(NPP plugin)
{
    if (plugin) {
        // A record that is not live is not read; one that is must be its view's instance now.
        auto* view = LiveInstances::contains(plugin) ? static_cast<QZNetscapePluginView*>(plugin->ndata) : nullptr;
        auto strongView = view ? view->retained<QZNetscapePluginView>() : nullptr;
        if (!strongView || strongView->plugin() != plugin || !strongView->instancePackage())
            return;
        const auto& package = *strongView->instancePackage();
        plugin_ = plugin;
        pluginView_ = strongView;
        instanceGeneration_ = strongView->instanceGeneration();
        NPP_NewStream_ = package.NPP_NewStream();
        NPP_DestroyStream_ = package.NPP_DestroyStream();
        NPP_StreamAsFile_ = package.NPP_StreamAsFile();
        NPP_WriteReady_ = package.NPP_WriteReady();
        NPP_Write_ = package.NPP_Write();
        NPP_URLNotify_ = package.NPP_URLNotify();
        // Every connected stream stands in its view's list, so that the view's stop ends it
        // before the instance record goes.
        strongView->addStream(retained<QZNetscapePluginStream>());
        return;
    }
    const auto self = retained<QZNetscapePluginStream>();
    plugin_ = nullptr;
    NPP_NewStream_ = nullptr;
    NPP_DestroyStream_ = nullptr;
    NPP_StreamAsFile_ = nullptr;
    NPP_WriteReady_ = nullptr;
    NPP_Write_ = nullptr;
    NPP_URLNotify_ = nullptr;
    if (auto view = std::exchange(pluginView_, {}).lock())
        view->disconnectStream(this);
}

// ---- Error mapping and response facts

NPReason QZNetscapePluginStream::reasonForError(const std::shared_ptr<NSError>& error)
{
    if (!error)
        return NPRES_DONE;
    if (error->domain() != NSURLErrorDomain)
        return NPRES_NETWORK_ERR;
    return error->code() == NSURLErrorCancelled ? NPRES_USER_BREAK : NPRES_NETWORK_ERR;
}

std::shared_ptr<NSError> QZNetscapePluginStream::errorForReason(NPReason reason)
{
    if (reason == NPRES_DONE)
        return nullptr;
    return NSError::errorWithDomainCode(NSURLErrorDomain,
        reason == NPRES_USER_BREAK ? NSURLErrorCancelled : NSURLErrorBadURL);
}

std::shared_ptr<NSDate> QZNetscapePluginStream::modifiedDateFromResponse(const std::shared_ptr<NSURLResponse>& response)
{
    auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    if (!http)
        return nullptr;
    auto value = http->valueForHTTPHeaderField("Last-Modified");
    return value ? NSDate::dateWithString(*value) : nullptr;
}

std::string QZNetscapePluginStream::headerTextForResponse(long statusCode, const HTTPHeaderFields& fields)
{
    std::string text;
    text.reserve(1024);
    text += "HTTP " + std::to_string(statusCode) + " OK\n";
    // The fields iterate in case-insensitive name order.
    for (const auto& [name, value] : fields) {
        text += name;
        text += ": ";
        text += value;
        text += '\n';
    }
    return text;
}

void QZNetscapePluginStream::setTemporaryDirectory(const std::string& folder)
{
    temporaryFolder() = folder;
}

const std::string& QZNetscapePluginStream::temporaryDirectory()
{
    return temporaryFolder();
}

// ---- Starting

void QZNetscapePluginStream::startStreamWithResponse(const std::shared_ptr<NSURLResponse>& response)
{
    if (!response)
        return;
    int64_t expectedLength = response->expectedContentLength();
    std::shared_ptr<NSData> headers;
    if (auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response)) {
        headers = NSData::dataWithString(headerTextForResponse(http->statusCode(), http->allHeaderFields()));
        // The length of an encoded body is not the length the plug-in will receive.
        auto encoding = http->valueForHTTPHeaderField("Content-Encoding");
        if (encoding && *encoding != "identity")
            expectedLength = -1;
    }
    startStreamResponseURLExpectedContentLengthLastModifiedDateMIMETypeHeaders(response->URL(), expectedLength,
        modifiedDateFromResponse(response), response->MIMEType(), headers);
}

void QZNetscapePluginStream::startStreamResponseURLExpectedContentLengthLastModifiedDateMIMETypeHeaders(
    const std::shared_ptr<NSURL>& URL, int64_t expectedContentLength, const std::shared_ptr<NSDate>& lastModifiedDate,
    const std::optional<std::string>& MIMEType, const std::shared_ptr<NSData>& headers)
{
    // A started stream's record is the plug-in's until NPP_DestroyStream: it is not started twice.
    if (phase_ != Phase::connected || !plugin_)
        return;
    const auto self = retained<QZNetscapePluginStream>();
    setResponseURL(URL);
    setMIMEType(MIMEType);
    setPhase(Phase::streaming);
    stream_.ndata = this;
    std::free(const_cast<char*>(stream_.url));
    stream_.url = strdup(requestURL_->absoluteString().c_str());
    // A length that does not fit the 32-bit field is unknown (0): its low bits would name a
    // shorter stream than the one that comes.
    const bool lengthFits = expectedContentLength > 0 && expectedContentLength <= int64_t(UINT32_MAX);
    stream_.end = lengthFits ? static_cast<uint32_t>(expectedContentLength) : 0;
    stream_.lastmodified = lastModifiedSeconds(lastModifiedDate);
    stream_.notifyData = notifyData_;
    if (headers) {
        std::free(headers_);
        headers_ = static_cast<char*>(std::malloc(headers->length() + 1));
        if (headers_) {
            std::memcpy(headers_, headers->bytes(), headers->length());
            headers_[headers->length()] = '\0';
        }
        stream_.headers = headers_;
    }
    transferMode_ = NP_NORMAL;
    offset_ = 0;
    reason_ = -1;
    std::string type = MIMEType_.value_or("");
    PluginCallGate gate = instanceGate();
    const NPError accepted = gate.callOr(NPERR_GENERIC_ERROR, plugin_, NPP_NewStream_,
        MIMEType_ ? type.data() : nullptr, &stream_, false, &transferMode_);
    // A stream the plug-in refused is sent no further stream call (NPP_DestroyStream included):
    // its load ends, and a notify request hears of it as a network error.
    if (accepted != NPERR_NO_ERROR && isStreaming()) {
        stream_.ndata = nullptr;
        cancelLoadAndDestroyStreamWithError(errorForReason(NPRES_NETWORK_ERR));
    }
}

// ---- Feeding

void QZNetscapePluginStream::receivedData(const std::shared_ptr<NSData>& data)
{
    if (isEnding() || !data || transferMode_ == NP_ASFILEONLY)
        return;
    if (delivering_) {
        // The pass under way holds the buffer the plug-in is reading; new bytes wait beside it.
        if (!arrivingData_)
            arrivingData_ = NSMutableData::dataWithCapacity(data->length());
        arrivingData_->appendData(*data);
        reportWaitingBytes();
        return;
    }
    if (!deliveryData_)
        deliveryData_ = NSMutableData::dataWithCapacity(data->length());
    deliveryData_->appendData(*data);
    _deliverData();
}

void QZNetscapePluginStream::reportWaitingBytes()
{
    if (!connection_)
        return;
    const size_t waiting = (deliveryData_ ? deliveryData_->length() : 0) + (arrivingData_ ? arrivingData_->length() : 0);
    connection_->setHeldDataLength(waiting);
}

void QZNetscapePluginStream::scheduleDelivery(NSTimeInterval delay)
{
    NSRunLoop& loop = NSRunLoop::currentRunLoop();
    // One pending pass is enough: it delivers everything that waits by then.
    loop.cancelPreviousPerformRequestsWithTargetSelectorObject(this, deliverSelector, nullptr);
    loop.performSelector(retained(), deliverSelector, [this] { _deliverData(); }, delay, nullptr);
}

NSTimeInterval QZNetscapePluginStream::retryDelay(bool progressed)
{
    if (progressed)
        passesNotReady_ = 0;
    const uint32_t passes = passesNotReady_;
    passesNotReady_ = std::min<uint32_t>(passes + 1, 16);
    if (passes == 0)
        return 0;
    return std::min(firstRetryDelay * double(1u << (passes - 1)), longestRetryDelay);
}

void QZNetscapePluginStream::_deliverData()
{
    if (!isStreaming() || delivering_ || !deliveryData_ || deliveryData_->length() == 0)
        return;
    const auto self = retained<QZNetscapePluginStream>();
    // One hold of the view for the whole pass; each call is still bracketed by itself.
    PluginCallGate gate = instanceGate();
    const auto buffer = deliveryData_;
    delivering_ = true;
    const size_t total = buffer->length();
    size_t delivered = 0;
    bool waitForNextPass = false;
    while (delivered < total && !waitForNextPass) {
        if (!deliverChunk(gate, *buffer, delivered, waitForNextPass))
            return; // terminated or refused: nothing of the pass is kept
    }
    delivering_ = false;
    keepUndelivered(*buffer, delivered);
    reportWaitingBytes();
    if (waitForNextPass) {
        scheduleDelivery(retryDelay(delivered > 0));
        return;
    }
    passesNotReady_ = 0;
    if (deliveryData_ && deliveryData_->length() > 0) {
        scheduleDelivery(0);
        return;
    }
    if (phase_ == Phase::finishing)
        _destroyStream();
}

bool QZNetscapePluginStream::deliverChunk(PluginCallGate& gate, const NSMutableData& buffer, size_t& delivered,
    bool& waitForNextPass)
{
    const int32_t ready = gate.callOr(INT32_MAX, plugin_, NPP_WriteReady_, &stream_);
    gate.letGoIfOnlyHolder();
    if (isTerminated())
        return abandonPass();
    if (ready <= 0) {
        waitForNextPass = true;
        return true;
    }
    const size_t n = std::min(static_cast<size_t>(ready), buffer.length() - delivered);
    const int32_t written = gate.callOr(static_cast<int32_t>(n), plugin_, NPP_Write_, &stream_, offset_,
        static_cast<int32_t>(n), const_cast<uint8_t*>(buffer.bytes()) + delivered);
    gate.letGoIfOnlyHolder();
    if (isTerminated())
        return abandonPass();
    if (written < 0) {
        abandonPass();
        cancelLoadAndDestroyStreamWithError(errorForReason(NPRES_USER_BREAK));
        return false;
    }
    // A plug-in that offers room but takes nothing would hold the loop here for ever: its bytes
    // wait for the next pass, as for a plug-in that is not ready.
    const size_t advance = std::min(static_cast<size_t>(written), n);
    if (advance == 0) {
        waitForNextPass = true;
        return true;
    }
    offset_ = static_cast<int32_t>(static_cast<uint32_t>(offset_) + static_cast<uint32_t>(advance));
    delivered += advance;
    return true;
}

PluginCallGate QZNetscapePluginStream::instanceGate() const
{
    return PluginCallGate(pluginView_.lock(), instanceGeneration_);
}

bool QZNetscapePluginStream::abandonPass()
{
    delivering_ = false;
    arrivingData_.reset();
    return false;
}

void QZNetscapePluginStream::keepUndelivered(const NSMutableData& buffer, size_t delivered)
{
    auto arriving = std::exchange(arrivingData_, nullptr);
    if (delivered == buffer.length()) {
        deliveryData_ = arriving ? arriving : NSMutableData::data();
        return;
    }
    if (delivered > 0 || arriving) {
        auto rest = NSMutableData::dataWithBytesLength(buffer.bytes() + delivered, buffer.length() - delivered);
        if (arriving)
            rest->appendData(*arriving);
        deliveryData_ = rest;
    }
}

void QZNetscapePluginStream::finishedLoadingWithData(const std::shared_ptr<NSData>& data)
{
    if (!isStreaming())
        return;
    const auto self = retained<QZNetscapePluginStream>();
    if (isFileMode(transferMode_) && !finishTemporaryFile(data.get())) {
        _destroyStreamWithReason(NPRES_NETWORK_ERR);
        return;
    }
    _destroyStreamWithReason(NPRES_DONE);
}

bool QZNetscapePluginStream::openTemporaryFile()
{
    path_ = strdup((temporaryDirectory() + "/NetscapePlugInStreamXXXXXX").c_str());
    fileDescriptor_ = path_ ? ::mkstemp(path_) : -1;
    if (fileDescriptor_ < 0) {
        std::free(path_);
        path_ = nullptr;
        return false;
    }
    return true;
}

bool QZNetscapePluginStream::appendToTemporaryFile(const NSData& bytes)
{
    if (fileDescriptor_ < 0 && (path_ || !openTemporaryFile()))
        return false;
    if (writeAll(fileDescriptor_, bytes.bytes(), bytes.length()))
        return true;
    removeTemporaryFile();
    return false;
}

bool QZNetscapePluginStream::finishTemporaryFile(const NSData* body)
{
    // A body that was written as it arrived is complete once its file is closed.
    if (fileDescriptor_ < 0) {
        if (path_)
            return true;
        if (!openTemporaryFile() || (body && !appendToTemporaryFile(*body)))
            return false;
    }
    const int fd = std::exchange(fileDescriptor_, -1);
    if (::close(fd) != 0) {
        removeTemporaryFile();
        return false;
    }
    return true;
}

void QZNetscapePluginStream::removeTemporaryFile()
{
    if (fileDescriptor_ >= 0)
        ::close(std::exchange(fileDescriptor_, -1));
    if (!path_)
        return;
    ::unlink(path_);
    std::free(path_);
    path_ = nullptr;
}

// ---- Ending

void QZNetscapePluginStream::_destroyStreamWithReason(NPReason reason)
{
    // An end under way keeps the reason the plug-in is being told.
    if (isEnding())
        return;
    reason_ = reason;
    if (reason != NPRES_DONE) {
        deliveryData_.reset();
        arrivingData_.reset();
        _destroyStream();
        return;
    }
    // The pass that delivers the last waiting byte destroys the stream.
    if (delivering_ || (deliveryData_ && deliveryData_->length() > 0)) {
        if (phase_ == Phase::streaming)
            setPhase(Phase::finishing);
        return;
    }
    _destroyStream();
}

void QZNetscapePluginStream::destroyStreamWithError(const std::shared_ptr<NSError>& error)
{
    _destroyStreamWithReason(reasonForError(error));
}

void QZNetscapePluginStream::cancelLoadAndDestroyStreamWithError(const std::shared_ptr<NSError>& error)
{
    const auto self = retained<QZNetscapePluginStream>();
    if (auto connection = std::exchange(connection_, nullptr))
        connection->cancel();
    destroyStreamWithError(error);
    setPlugin(nullptr);
}

void QZNetscapePluginStream::sendStreamAsFile()
{
    // The plug-in gets the POSIX path of the file.
    instanceGate().call(plugin_, NPP_StreamAsFile_, &stream_, path_);
    removeTemporaryFile();
}

void QZNetscapePluginStream::_destroyStream()
{
    if (isEnding())
        return;
    const auto self = retained<QZNetscapePluginStream>();
    // The plug-in's end calls may lead the host to feed or end this stream again: the end is
    // told once, and nothing else reaches the plug-in after it began. A stream the plug-in
    // refused was never its.
    const bool started = isStreaming() && stream_.ndata;
    setPhase(Phase::ending);
    // A body cut short leaves no file behind.
    if (reason_ != NPRES_DONE)
        removeTemporaryFile();
    NSRunLoop::currentRunLoop().cancelPreviousPerformRequestsWithTargetSelectorObject(this, deliverSelector, nullptr);
    // A gate for each call: a host that drops the view during one ends the stream before the next.
    if (started) {
        if (reason_ == NPRES_DONE && isFileMode(transferMode_)) {
            sendStreamAsFile();
            if (isTerminated())
                return;
        }
        instanceGate().callOr(NPERR_GENERIC_ERROR, plugin_, NPP_DestroyStream_, &stream_, reason_);
        std::free(headers_);
        headers_ = nullptr;
        stream_.headers = nullptr;
        stream_.ndata = nullptr;
        if (isTerminated())
            return;
    }
    if (sendNotification_)
        instanceGate().call(plugin_, NPP_URLNotify_, requestURL_->absoluteString().c_str(), reason_,
            notifyData_);
    setPhase(Phase::terminated);
    setPlugin(nullptr);
}

void QZNetscapePluginStream::stop()
{
    const auto self = retained<QZNetscapePluginStream>();
    setPhase(Phase::terminated);
    removeTemporaryFile();
    NSRunLoop::currentRunLoop().cancelPreviousPerformRequestsWithTargetSelectorObject(this, deliverSelector, nullptr);
    cancelLoadAndDestroyStreamWithError(NSError::errorWithDomainCode(NSURLErrorDomain, NSURLErrorCancelled));
}

// ---- Loading by itself

template <class Message, class... Args>
void QZNetscapePluginStream::tellDelegate(Message member, const Args&... args)
{
    auto view = pluginView_.lock();
    QZNetscapePluginViewDelegate* delegate = view ? view->delegate() : nullptr;
    if (!delegate)
        return;
    // A copy: the host may change its delegate from inside the message.
    auto message = delegate->*member;
    if (message)
        message(*view, args...);
}

NSURLConnectionDelegate QZNetscapePluginStream::connectionDelegate()
{
    const auto self = retained<QZNetscapePluginStream>();
    NSURLConnectionDelegate delegate;
    delegate.connectionDidReceiveResponse = [self](NSURLConnection& c, const std::shared_ptr<NSURLResponse>& r) {
        self->connectionDidReceiveResponse(c, r);
    };
    delegate.connectionDidReceiveData = [self](NSURLConnection& c, const std::shared_ptr<NSData>& d) {
        self->connectionDidReceiveData(c, d);
    };
    delegate.connectionDidFinishLoading = [self](NSURLConnection& c) { self->connectionDidFinishLoading(c); };
    delegate.connectionDidFailWithError = [self](NSURLConnection& c, const std::shared_ptr<NSError>& e) {
        self->connectionDidFailWithError(c, e);
    };
    // Redirects are followed without telling the stream: the plug-in keeps the requested URL.
    return delegate;
}

void QZNetscapePluginStream::start()
{
    if (isEnding() || connection_)
        return;
    const auto self = retained<QZNetscapePluginStream>();
    connection_ = NSURLConnection::connectionWithRequestDelegate(request_, connectionDelegate());
    if (!connection_) {
        startStreamResponseURLExpectedContentLengthLastModifiedDateMIMETypeHeaders(requestURL_, 0, NSDate::date(),
            std::nullopt, nullptr);
        _destroyStreamWithReason(NPRES_NETWORK_ERR);
        return;
    }
    tellDelegate(&QZNetscapePluginViewDelegate::netscapeViewStartLoadingRequest, request_);
}

void QZNetscapePluginStream::connectionDidReceiveResponse(NSURLConnection& connection,
    const std::shared_ptr<NSURLResponse>& response)
{
    auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    if (http && (http->statusCode() < 100 || http->statusCode() > 399)) {
        connectionDidFailWithError(connection, errorForReason(NPRES_NETWORK_ERR));
        return;
    }
    startStreamWithResponse(response);
}

void QZNetscapePluginStream::connectionDidReceiveData(NSURLConnection&, const std::shared_ptr<NSData>& data)
{
    if (!data)
        return;
    receivedData(data);
    if (isTerminated())
        return;
    // The file modes' body goes to the temporary file as it arrives: it is never held whole.
    if (isFileMode(transferMode_) && !appendToTemporaryFile(*data)) {
        cancelLoadAndDestroyStreamWithError(errorForReason(NPRES_NETWORK_ERR));
        return;
    }
    tellDelegate(&QZNetscapePluginViewDelegate::netscapeViewDidReceiveDataForRequest, data, request_);
}

void QZNetscapePluginStream::connectionDidFinishLoading(NSURLConnection& connection)
{
    const auto self = retained<QZNetscapePluginStream>();
    connection.cancel();
    tellDelegate(&QZNetscapePluginViewDelegate::netscapeViewFinishLoadingRequest, request_);
    connection_.reset();
    finishedLoadingWithData(NSData::data());
}

void QZNetscapePluginStream::connectionDidFailWithError(NSURLConnection& connection,
    const std::shared_ptr<NSError>& error)
{
    const auto self = retained<QZNetscapePluginStream>();
    connection.cancel();
    if (!isTerminated())
        tellDelegate(&QZNetscapePluginViewDelegate::netscapeViewFailLoadingRequestWithError, request_, error);
    connection_.reset();
    cancelLoadAndDestroyStreamWithError(error);
}
