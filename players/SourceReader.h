// Reads a media source again, whole, for the RealPlayer view's reload: through the framework's URL
// loading in a nested run of the current run loop (default mode), bounded in size and in time, so
// that an endless or huge stream cannot hold the main thread or fill memory. Timers, URL loads and
// other work of that mode run meanwhile.
#pragma once

#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSDate.h>
#include <Vantorel/Cocoa/NSURL.h>

#include <cstddef>
#include <memory>

class SourceReader {
public:
    struct Limits {
        size_t maximumBytes;
        NSTimeInterval maximumSeconds;
    };
    // A media file of 256 MiB, and 10 seconds on the main thread.
    static constexpr Limits defaultLimits{size_t(256) << 20, 10.0};

    enum class Outcome {
        read,     // data holds every byte of the source
        noSource, // no URL
        failed,   // the load failed, or an HTTP status other than 2xx
        empty,    // the source has no bytes
        tooLarge, // more than maximumBytes (announced or received)
        timedOut, // not done within maximumSeconds
    };
    struct Result {
        Outcome outcome = Outcome::noSource;
        // Set only for Outcome::read.
        std::shared_ptr<NSData> data;
    };

    static Result read(const std::shared_ptr<NSURL>& url, Limits limits = defaultLimits);
};
