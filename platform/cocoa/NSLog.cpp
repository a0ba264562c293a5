#include <Vantorel/Cocoa/NSLog.h>

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace {

NSLogSink& currentSink()
{
    static NSLogSink sink;
    return sink;
}

} // namespace

void NSLog(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(line.data(), line.size() + 1, format, arguments);
    va_end(arguments);

    if (const NSLogSink& sink = currentSink())
        sink(line);
    else
        std::fprintf(stderr, "Vantorel: %s\n", line.c_str());
}

NSLogSink NSLogSetSink(NSLogSink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}
