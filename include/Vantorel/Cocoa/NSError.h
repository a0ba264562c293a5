// An error: a domain naming the code space and a code within it. Immutable.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>

#include <memory>
#include <string>

inline constexpr const char NSURLErrorDomain[] = "NSURLErrorDomain";
inline constexpr const char NSPOSIXErrorDomain[] = "NSPOSIXErrorDomain";

// Codes of NSURLErrorDomain.
enum : long {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorResourceUnavailable = -1008,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorCannotDecodeContentData = -1016,
    NSURLErrorCannotParseResponse = -1017,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorFileIsDirectory = -1101,
    NSURLErrorNoPermissionsToReadFile = -1102,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateUntrusted = -1202,
};

class NSError : public NSObject {
public:
    static std::shared_ptr<NSError> errorWithDomainCode(std::string domain, long code, std::string description = {});

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    // A line for logs: the description given, else domain and code.
    std::string localizedDescription() const;

private:
    NSError(std::string domain, long code, std::string description)
        : domain_(std::move(domain)), code_(code), description_(std::move(description)) { }

    std::string domain_;
    long code_;
    std::string description_;
};
