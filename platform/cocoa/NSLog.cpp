#include <Vantorel/Cocoa/NSLog.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <type_traits>
#include <utility>

namespace {

// Lines come from any thread (the system patches' replacements log), also while the process
// exits: the sink is never destroyed, and it is copied out under the lock for each line.
static_assert(std::is_trivially_destructible_v<std::mutex>);
std::mutex sinkLock;

NSLogSink& currentSink()
{
    static auto* sink = new NSLogSink;
    return *sink;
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

    NSLogSink sink;
    {
        std::lock_guard<std::mutex> hold(sinkLock);
        sink = currentSink();
    }
    if (sink)
        sink(line);
    else
        std::fprintf(stderr, "Vantorel: %s\n", line.c_str());
}

NSLogSink NSLogSetSink(NSLogSink sink)
{
    std::lock_guard<std::mutex> hold(sinkLock);
    return std::exchange(currentSink(), std::move(sink));
}
