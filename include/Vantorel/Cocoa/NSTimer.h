// A timer of a run loop. The loop retains a scheduled timer until it is invalidated (a timer
// that does not repeat invalidates itself after it fired). The target is held weakly: when it
// is gone the timer invalidates itself instead of firing. A timer does not fire again while its
// handler runs (a nested run of the loop skips it).
#pragma once

#include <Vantorel/Cocoa/NSDate.h>
#include <Vantorel/Cocoa/NSObject.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSRunLoop;

class NSTimer : public NSObject {
public:
    using Handler = std::function<void(NSTimer&)>;

    // A timer not yet in any loop; an empty target means the timer has none.
    static std::shared_ptr<NSTimer> timerWithTimeInterval(NSTimeInterval seconds, std::weak_ptr<NSObject> target,
        Handler handler, bool repeats);
    // The same, added to the current run loop in the default mode.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval seconds,
        std::weak_ptr<NSObject> target, Handler handler, bool repeats);

    // target->*selector(timer), the target held weakly.
    template <class T>
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval seconds,
        const std::shared_ptr<T>& target, void (T::*selector)(NSTimer&), bool repeats)
    {
        T* raw = target.get();
        return scheduledTimerWithTimeInterval(seconds, std::weak_ptr<NSObject>(target),
            [raw, selector](NSTimer& timer) { (raw->*selector)(timer); }, repeats);
    }

    ~NSTimer() override;

    // Runs the handler now, as if the timer were due; a timer that does not repeat is then
    // invalidated. Does nothing for an invalid timer.
    void fire();
    void invalidate();
    bool isValid() const { return valid_; }

    std::shared_ptr<NSDate> fireDate() const;
    void setFireDate(const std::shared_ptr<NSDate>& date);
    NSTimeInterval timeInterval() const { return interval_; }

private:
    friend class NSRunLoop;

    NSTimer() = default;
    // Called by the loop: moves a repeating timer's fire date past now, then fires.
    void fireFromRunLoop(NSTimeInterval now);
    bool targetIsGone() const;

    Handler handler_;
    std::weak_ptr<NSObject> target_;
    bool hasTarget_ = false;
    NSTimeInterval interval_ = 0;
    NSTimeInterval fireTime_ = 0;
    bool repeats_ = false;
    bool valid_ = true;
    bool firing_ = false;
    NSRunLoop* runLoop_ = nullptr;
    std::vector<std::string> modes_;
};
