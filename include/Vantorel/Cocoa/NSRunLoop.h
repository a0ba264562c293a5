// The run loop of a thread: timers, deferred calls and file-descriptor sources, each added for
// one or more modes, dispatched only while the loop runs in one of them.
//
// A pass waits (poll) for the first of: a descriptor event, a due timer or deferred call, or the
// limit date; then it dispatches descriptor events, then due timers, then due deferred calls.
// Every queue is moved out before dispatch, so work added during a pass runs on a later pass,
// and the loop may be run again from inside a callback (nested runs). Not thread-safe: each
// thread uses only its own loop.
#pragma once

#include <Vantorel/Cocoa/NSDate.h>
#include <Vantorel/Cocoa/NSObject.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char NSDefaultRunLoopMode[] = "kCFRunLoopDefaultMode";
inline constexpr const char NSEventTrackingRunLoopMode[] = "NSEventTrackingRunLoopMode";
// A pseudo-mode: an entry added for it runs in every mode of the loop's set of common modes
// (at first the default and the event-tracking mode).
inline constexpr const char NSRunLoopCommonModes[] = "kCFRunLoopCommonModes";

class NSTimer;

// Events of a file-descriptor source; a handler receives the ones that happened.
enum : unsigned {
    NSFileDescriptorReadable = 1u << 0,
    NSFileDescriptorWritable = 1u << 1,
    // Error, hang-up or a descriptor that is not open; always reported.
    NSFileDescriptorError = 1u << 2,
};

using NSFileDescriptorHandler = std::function<void(int fd, unsigned events)>;
using NSRunLoopSourceID = uint64_t;

class NSRunLoop {
public:
    // The loop of the calling thread, made on first use. On the process's main thread this is
    // the main run loop.
    static NSRunLoop& currentRunLoop();
    static NSRunLoop& mainRunLoop();

    NSRunLoop(const NSRunLoop&) = delete;
    NSRunLoop& operator=(const NSRunLoop&) = delete;
    ~NSRunLoop();

    // The mode of the innermost run in progress; empty while the loop is not running.
    std::string currentMode() const;
    void addCommonMode(const std::string& mode);

    // Runs one pass in mode, waiting at most until limitDate (null: do not wait). Answers false
    // at once when the mode holds nothing that could ever fire.
    bool runModeBeforeDate(const std::string& mode, const std::shared_ptr<NSDate>& limitDate);
    // Runs passes in the default mode until limitDate; returns early when the mode holds nothing.
    void runUntilDate(const std::shared_ptr<NSDate>& limitDate);
    void runForTimeInterval(NSTimeInterval seconds);

    // Retains the timer until it is invalidated; a timer belongs to one loop, in any modes.
    void addTimerForMode(const std::shared_ptr<NSTimer>& timer, const std::string& mode);

    // A deferred call (performSelector:withObject:afterDelay:): `call` runs after delay on a
    // pass in one of modes; delay 0 means a later pass, never the current one. The target is
    // held weakly and the call is skipped when it is gone; selector and object only identify
    // the call for cancellation (the object by identity). Calls due together run in the
    // order they were made.
    void performSelector(const std::shared_ptr<NSObject>& target, std::string selector, std::function<void()> call,
        NSTimeInterval delay = 0, const void* object = nullptr,
        std::vector<std::string> modes = {NSDefaultRunLoopMode});
    // Cancels every deferred call of target not yet run, also those due in the pass under way.
    void cancelPreviousPerformRequestsWithTarget(const NSObject* target);
    void cancelPreviousPerformRequestsWithTargetSelectorObject(const NSObject* target, std::string_view selector,
        const void* object);

    // Watches fd for the given events (readable and/or writable) in mode. The handler may
    // change or remove any source, its own included.
    NSRunLoopSourceID addFileDescriptor(int fd, unsigned events, NSFileDescriptorHandler handler,
        const std::string& mode = NSDefaultRunLoopMode);
    void setFileDescriptorEvents(NSRunLoopSourceID source, unsigned events);
    void removeFileDescriptor(NSRunLoopSourceID source);

private:
    friend class NSTimer;
    struct State;

    NSRunLoop();
    void removeTimer(const NSTimer* timer);

    std::unique_ptr<State> state_;
};
