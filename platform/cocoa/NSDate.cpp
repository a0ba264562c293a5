#include <Vantorel/Cocoa/NSDate.h>

#include <curl/curl.h>

#include <chrono>
#include <string>

std::shared_ptr<NSDate> NSDate::date()
{
    return dateWithTimeIntervalSince1970(now());
}

std::shared_ptr<NSDate> NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds)
{
    return std::shared_ptr<NSDate>(new NSDate(seconds));
}

std::shared_ptr<NSDate> NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds)
{
    return dateWithTimeIntervalSince1970(now() + seconds);
}

std::shared_ptr<NSDate> NSDate::distantFuture()
{
    // Year 4001, as the original's constant.
    return dateWithTimeIntervalSince1970(64092211200.0);
}

std::shared_ptr<NSDate> NSDate::distantPast()
{
    // Year 1 of the proleptic Gregorian calendar.
    return dateWithTimeIntervalSince1970(-62135769600.0);
}

std::shared_ptr<NSDate> NSDate::dateWithString(std::string_view text)
{
    if (text.empty() || text.find('\0') != std::string_view::npos)
        return nullptr;
    // curl_getdate answers -1 for text it cannot read; the one real moment it shares that answer
    // with (1969-12-31 23:59:59 UTC) is no date any server sends.
    const time_t seconds = curl_getdate(std::string(text).c_str(), nullptr);
    if (seconds == static_cast<time_t>(-1))
        return nullptr;
    return dateWithTimeIntervalSince1970(static_cast<NSTimeInterval>(seconds));
}

NSTimeInterval NSDate::now()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
