// A moment in time, as seconds since 1970-01-01 00:00:00 UTC. Immutable.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>

#include <memory>
#include <string_view>

using NSTimeInterval = double;

class NSDate : public NSObject {
public:
    static std::shared_ptr<NSDate> date();
    static std::shared_ptr<NSDate> dateWithTimeIntervalSince1970(NSTimeInterval seconds);
    static std::shared_ptr<NSDate> dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
    static std::shared_ptr<NSDate> distantFuture();
    static std::shared_ptr<NSDate> distantPast();
    // Reads a date as HTTP header fields carry it (RFC 1123 "Sun, 06 Nov 1994 08:49:37 GMT",
    // RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT", asctime "Sun Nov  6 08:49:37 1994", and the
    // looser forms libcurl's date reader takes). Null when the text holds no readable date.
    static std::shared_ptr<NSDate> dateWithString(std::string_view text);

    // The current time in seconds since 1970, the clock behind date().
    static NSTimeInterval now();

    NSTimeInterval timeIntervalSince1970() const { return seconds_; }
    NSTimeInterval timeIntervalSinceNow() const { return seconds_ - now(); }
    NSTimeInterval timeIntervalSinceDate(const NSDate& other) const { return seconds_ - other.seconds_; }
    bool isEqualToDate(const NSDate& other) const { return seconds_ == other.seconds_; }

private:
    explicit NSDate(NSTimeInterval seconds) : seconds_(seconds) { }

    NSTimeInterval seconds_;
};
