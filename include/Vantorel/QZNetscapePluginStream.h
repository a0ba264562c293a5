// One stream of bytes into one plug-in instance through the NPAPI stream calls. Either it loads
// its request itself (start), or whoever holds it feeds it: startStreamWithResponse, then
// receivedData for each piece in order, then finishedLoadingWithData with the whole body (or
// stop / cancelLoadAndDestroyStreamWithError to end it early).
//
// The stream belongs to its view's streams list while it is connected and holds the view weakly;
// every call into the plug-in holds the view and the stream strongly and runs inside the view's
// call bracket, and after each one the stream gives up at once when it was terminated meanwhile.
// Once terminated, nothing reaches the plug-in any more.
#pragma once

#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSDate.h>
#include <Vantorel/Cocoa/NSError.h>
#include <Vantorel/Cocoa/NSMutableData.h>
#include <Vantorel/Cocoa/NSMutableURLRequest.h>
#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/Cocoa/NSURL.h>
#include <Vantorel/Cocoa/NSURLConnection.h>
#include <Vantorel/Cocoa/NSURLResponse.h>
#include <Vantorel/NPAPI.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PluginCallGate;
class QZNetscapePluginView;

class QZNetscapePluginStream : public NSObject {
public:
    // Null without a request URL or an instance record. The record's ndata must be the view.
    static std::shared_ptr<QZNetscapePluginStream> create(const std::shared_ptr<NSURLRequest>& request, NPP plugin,
        void* notifyData, bool sendNotification);
    ~QZNetscapePluginStream() override;

    // nil: NPRES_DONE; a cancellation: NPRES_USER_BREAK; anything else NPRES_NETWORK_ERR.
    static NPReason reasonForError(const std::shared_ptr<NSError>& error);
    // NPRES_DONE: nil; NPRES_USER_BREAK: a cancellation; anything else NSURLErrorBadURL.
    static std::shared_ptr<NSError> errorForReason(NPReason reason);
    // The Last-Modified date of an HTTP response; null when there is none or it cannot be read.
    static std::shared_ptr<NSDate> modifiedDateFromResponse(const std::shared_ptr<NSURLResponse>& response);
    // The header text of an HTTP response: the status line, then every field in case-insensitive
    // name order, each line ended by a line feed.
    static std::string headerTextForResponse(long statusCode, const HTTPHeaderFields& fields);

    // Where the file transfer modes make their temporary files; "/tmp" unless set (tests point it
    // at a folder that cannot take files).
    static void setTemporaryDirectory(const std::string& folder);
    static const std::string& temporaryDirectory();

    // Connects to an instance (keeps the view of its ndata and the plug-in's stream entry
    // points), or with null disconnects: forgets them and leaves the view's streams list.
    void setPlugin(NPP plugin);
    NPP plugin() const { return plugin_; }
    uint16_t transferMode() const { return transferMode_; }

    // The stream's life; phases only go forward (debug and sanitizer builds check every change):
    //   connected: made for an instance, NPP_NewStream not sent yet;
    //   streaming: the plug-in holds the record and takes bytes;
    //   finishing: the load ended well, the last waiting bytes are on their way;
    //   ending: the plug-in is being told of the end (NPP_DestroyStream, NPP_URLNotify);
    //   terminated: nothing reaches the plug-in any more (also a stream that was never connected).
    enum class Phase : uint8_t { connected, streaming, finishing, ending, terminated };
    Phase phase() const { return phase_; }
    bool isTerminated() const { return phase_ == Phase::terminated; }
    const std::shared_ptr<NSMutableURLRequest>& request() const { return request_; }
    const std::shared_ptr<NSURL>& requestURL() const { return requestURL_; }
    void setRequestURL(const std::shared_ptr<NSURL>& url) { requestURL_ = url; }
    const std::shared_ptr<NSURL>& responseURL() const { return responseURL_; }
    void setResponseURL(const std::shared_ptr<NSURL>& url) { responseURL_ = url; }
    void setMIMEType(const std::optional<std::string>& type) { MIMEType_ = type; }
    // The record the plug-in sees.
    const NPStream& npStream() const { return stream_; }

    // ---- Feeding.

    void startStreamWithResponse(const std::shared_ptr<NSURLResponse>& response);
    void startStreamResponseURLExpectedContentLengthLastModifiedDateMIMETypeHeaders(const std::shared_ptr<NSURL>& URL,
        int64_t expectedContentLength, const std::shared_ptr<NSDate>& lastModifiedDate,
        const std::optional<std::string>& MIMEType, const std::shared_ptr<NSData>& headers);
    void receivedData(const std::shared_ptr<NSData>& data);
    // The whole body (null counts as empty): the file modes write it to the temporary file.
    void finishedLoadingWithData(const std::shared_ptr<NSData>& data);

    // ---- Loading by itself.

    void start();
    // The load under way, or null (its back-pressure counts the bytes waiting for the plug-in).
    const std::shared_ptr<NSURLConnection>& connection() const { return connection_; }

    // ---- Ending.

    // Ends the stream without calling the plug-in or telling the delegate.
    void stop();
    void cancelLoadAndDestroyStreamWithError(const std::shared_ptr<NSError>& error);
    void destroyStreamWithError(const std::shared_ptr<NSError>& error);

protected:
    QZNetscapePluginStream() = default;
    virtual bool initWithRequestPluginNotifyDataSendNotification(const std::shared_ptr<NSURLRequest>& request,
        NPP plugin, void* notifyData, bool sendNotification);

    void _destroyStreamWithReason(NPReason reason);
    void _destroyStream();
    // One delivery pass.
    void _deliverData();

    // The connection's delegate calls.
    void connectionDidReceiveResponse(NSURLConnection& connection, const std::shared_ptr<NSURLResponse>& response);
    void connectionDidReceiveData(NSURLConnection& connection, const std::shared_ptr<NSData>& data);
    void connectionDidFinishLoading(NSURLConnection& connection);
    void connectionDidFailWithError(NSURLConnection& connection, const std::shared_ptr<NSError>& error);

private:
    void setPhase(Phase next);
    // The stream has begun to tell its end, or has ended.
    bool isEnding() const { return phase_ >= Phase::ending; }
    // The plug-in holds the record.
    bool isStreaming() const { return phase_ == Phase::streaming || phase_ == Phase::finishing; }

    NSURLConnectionDelegate connectionDelegate();
    void scheduleDelivery(NSTimeInterval delay);
    // The delay before the next pass after one that ended because the plug-in was not ready.
    NSTimeInterval retryDelay(bool progressed);
    // Tells the connection how many bytes wait for the plug-in (its back-pressure).
    void reportWaitingBytes();
    // One NPP_WriteReady and NPP_Write; false when the pass must end at once (the stream was
    // terminated or refused), waitForNextPass when the rest waits for a later pass.
    bool deliverChunk(PluginCallGate& gate, const NSMutableData& buffer, size_t& delivered, bool& waitForNextPass);
    // A gate that admits calls to the instance this stream was made for, and to no later one.
    PluginCallGate instanceGate() const;
    bool abandonPass();
    // What the pass did not deliver, then what arrived during it, become the waiting bytes.
    void keepUndelivered(const NSMutableData& buffer, size_t delivered);
    bool openTemporaryFile();
    bool appendToTemporaryFile(const NSData& bytes);
    // Completes the temporary file: closes one written as the body arrived, or writes the whole
    // body into a new one. False (with nothing left behind) when that fails.
    bool finishTemporaryFile(const NSData* body);
    void removeTemporaryFile();
    void sendStreamAsFile();
    template <class Message, class... Args>
    void tellDelegate(Message member, const Args&... args);

    std::shared_ptr<NSMutableData> deliveryData_;
    // Bytes handed in while a pass is under way (the plug-in may feed the host from inside it).
    std::shared_ptr<NSMutableData> arrivingData_;
    // A delivery pass is under way (the plug-in may feed or end the stream from inside it).
    bool delivering_ = false;
    std::shared_ptr<NSURL> requestURL_;
    std::shared_ptr<NSMutableURLRequest> request_;
    std::shared_ptr<NSURL> responseURL_;
    std::optional<std::string> MIMEType_;
    std::shared_ptr<NSURLConnection> connection_;
    NPP plugin_ = nullptr;
    uint16_t transferMode_ = NP_NORMAL;
    int32_t offset_ = 0;
    NPStream stream_{};
    char* path_ = nullptr;
    // Open while the body is being written to the file at path_.
    int fileDescriptor_ = -1;
    uint32_t passesNotReady_ = 0;
    bool sendNotification_ = false;
    void* notifyData_ = nullptr;
    char* headers_ = nullptr;
    std::weak_ptr<QZNetscapePluginView> pluginView_;
    uint64_t instanceGeneration_ = 0;
    // The reason of the end, once one is known.
    NPReason reason_ = -1;
    Phase phase_ = Phase::terminated;
    NPP_NewStreamProcPtr NPP_NewStream_ = nullptr;
    NPP_DestroyStreamProcPtr NPP_DestroyStream_ = nullptr;
    NPP_StreamAsFileProcPtr NPP_StreamAsFile_ = nullptr;
    NPP_WriteReadyProcPtr NPP_WriteReady_ = nullptr;
    NPP_WriteProcPtr NPP_Write_ = nullptr;
    NPP_URLNotifyProcPtr NPP_URLNotify_ = nullptr;
};
