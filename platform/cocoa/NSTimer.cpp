/*
 * Keeps a handler with its next fire time and, optionally, a target whose death ends the timer. A
 * run loop calls fireFromRunLoop, which moves the fire time on and then fires; fire() can also be
 * called directly and leaves the fire time alone. Invalidation is final and takes the timer off
 * its loop.
 */
#include <Vantorel/Cocoa/NSTimer.h>

#include <Vantorel/Cocoa/NSRunLoop.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Repeating timers with no interval would fire on every pass; the original takes 0.1 ms then.
constexpr NSTimeInterval minimumInterval = 0.0001;

// Tells a pointer that never had a target from one whose target has died; expired() is true for
// both. Comparing ownership with an empty pointer separates them.
bool isEmpty(const std::weak_ptr<NSObject>& target)
{
    const std::weak_ptr<NSObject> empty;
    return !target.owner_before(empty) && !empty.owner_before(target);
}

} // namespace

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(NSTimeInterval seconds, std::weak_ptr<NSObject> target,
    Handler handler, bool repeats)
{
    std::shared_ptr<NSTimer> timer(new NSTimer);
    timer->handler_ = std::move(handler);
    // Has to come before the move below, which empties target.
    timer->hasTarget_ = !isEmpty(target);
    timer->target_ = std::move(target);
    timer->interval_ = repeats ? std::max(seconds, minimumInterval) : std::max(seconds, 0.0);
    timer->fireTime_ = NSDate::now() + timer->interval_;
    timer->repeats_ = repeats;
    return timer;
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval seconds, std::weak_ptr<NSObject> target,
    Handler handler, bool repeats)
{
    auto timer = timerWithTimeInterval(seconds, std::move(target), std::move(handler), repeats);
    NSRunLoop::currentRunLoop().addTimerForMode(timer, NSDefaultRunLoopMode);
    return timer;
}

NSTimer::~NSTimer() = default;

bool NSTimer::targetIsGone() const
{
    return hasTarget_ && target_.expired();
}

void NSTimer::fire()
{
    if (!valid_)
        return;
    const auto self = retained<NSTimer>();
    const auto target = target_.lock();
    if (hasTarget_ && !target) {
        invalidate();
        return;
    }
    // If the handler calls fire() itself, the inner call must not clear the flag that the outer
    // one still needs.
    const bool wasFiring = firing_;
    firing_ = true;
    // A copy, because the handler may invalidate the timer, which clears handler_ while it is
    // running.
    const Handler handler = handler_;
    if (handler)
        handler(*this);
    firing_ = wasFiring;
    if (!repeats_)
        invalidate();
}

void NSTimer::fireFromRunLoop(NSTimeInterval now)
{
    // Moved on before firing, so a date set by the handler stands. With a fire time of 10.0, an
    // interval of 0.5 and now at 11.2, two more firings were missed and the next is at 11.5.
    if (repeats_) {
        // Fires missed while the loop was busy are dropped, not caught up.
        const double missed = std::floor((now - fireTime_) / interval_);
        fireTime_ += (missed + 1) * interval_;
    }
    fire();
}

void NSTimer::invalidate()
{
    if (!valid_)
        return;
    valid_ = false;
    handler_ = nullptr;
    // Comes last because the loop may hold the last reference to this timer.
    if (NSRunLoop* loop = std::exchange(runLoop_, nullptr))
        loop->removeTimer(this);
}

std::shared_ptr<NSDate> NSTimer::fireDate() const
{
    return NSDate::dateWithTimeIntervalSince1970(fireTime_);
}

void NSTimer::setFireDate(const std::shared_ptr<NSDate>& date)
{
    if (date)
        fireTime_ = date->timeIntervalSince1970();
}
