#include "RunLoopWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// One pass waits at most this long, so that a condition set by another thread is seen soon.
constexpr double sliceSeconds = 0.02;

void runSlice(const std::string& mode, double until)
{
    const double limit = std::min(until, NSDate::now() + sliceSeconds);
    if (!NSRunLoop::currentRunLoop().runModeBeforeDate(mode, NSDate::dateWithTimeIntervalSince1970(limit)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

bool runLoopUntil(const std::function<bool()>& condition, const std::string& what, double deadlineSeconds, const std::string& mode)
{
    const double deadline = NSDate::now() + deadlineSeconds;
    while (!condition()) {
        if (NSDate::now() >= deadline) {
            ADD_FAILURE() << "never happened within " << deadlineSeconds << " s: " << what;
            return false;
        }
        runSlice(mode, deadline);
    }
    return true;
}

void runLoopFor(double seconds, const std::string& mode)
{
    const double until = NSDate::now() + seconds;
    while (NSDate::now() < until)
        runSlice(mode, until);
}
