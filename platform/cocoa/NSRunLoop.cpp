/*
 * Runs timers, delayed calls and file descriptor handlers for a thread. One pass sleeps in poll
 * until a descriptor is ready or the nearest fire time or limit comes, then runs descriptor
 * handlers, due timers and due delayed calls, in that order. Entries name the modes they run in,
 * and a pass takes only those that match its own mode. Handlers may add or remove entries or run
 * the loop again, so each stage works on its own list and checks the flags in the shared entries
 * before each call.
 */
#include <Vantorel/Cocoa/NSRunLoop.h>

#include <Vantorel/Cocoa/NSThread.h>
#include <Vantorel/Cocoa/NSTimer.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <set>

namespace {

// A delayed call. It holds its target weakly, so a pending request does not keep the target alive,
// and a request whose target has died is dropped when it comes due.
struct PerformRequest {
    std::weak_ptr<NSObject> target;
    // Cancelling compares this address and the weak pointer is not locked for it.
    const NSObject* targetPointer;
    std::string selector;
    const void* object;
    std::function<void()> call;
    NSTimeInterval fireTime;
    // Breaks ties between equal fire times, so that calls run in the order they were scheduled.
    uint64_t sequence;
    std::vector<std::string> modes;
    // Also set just before the call runs, so it means that the request is used up as well as
    // called off.
    bool cancelled = false;
};

// A watched descriptor. The loop does not close fd, neither on removal nor when the loop is
// destroyed.
struct DescriptorSource {
    NSRunLoopSourceID id;
    int fd;
    unsigned events;
    NSFileDescriptorHandler handler;
    std::string mode;
    // Needed beside the erase from the list because a pass under way keeps its own references to
    // the sources it polled.
    bool removed = false;
};

using PerformBatch = std::vector<std::shared_ptr<PerformRequest>>;

short pollEvents(unsigned events)
{
    return static_cast<short>(((events & NSFileDescriptorReadable) ? POLLIN : 0) | ((events & NSFileDescriptorWritable) ? POLLOUT : 0));
}

unsigned sourceEvents(short revents)
{
    unsigned events = 0;
    // A hang-up counts as readable too, so that a handler waiting only for input gets to read the
    // end of the stream.
    if (revents & (POLLIN | POLLHUP))
        events |= NSFileDescriptorReadable;
    if (revents & POLLOUT)
        events |= NSFileDescriptorWritable;
    // poll reports these conditions whether or not they were asked for, so a handler can get the
    // error event without having registered for it.
    if (revents & (POLLERR | POLLHUP | POLLNVAL))
        events |= NSFileDescriptorError;
    return events;
}

} // namespace

// The loop's entries and the steps of a pass. Timers, sources and requests are held by shared_ptr,
// so a stage can keep one that a handler has just removed from these lists.
struct NSRunLoop::State {
    std::set<std::string> commonModes{NSDefaultRunLoopMode, NSEventTrackingRunLoopMode};
    // Modes of the runs in progress, innermost last; more than one when a handler runs the loop
    // again.
    std::vector<std::string> modeStack;
    std::vector<std::shared_ptr<NSTimer>> timers;
    PerformBatch performs;
    // Batches moved out and being dispatched, innermost last, so cancellation reaches them.
    std::vector<PerformBatch*> dispatching;
    std::vector<std::shared_ptr<DescriptorSource>> sources;
    uint64_t nextSequence = 1;
    NSRunLoopSourceID nextSourceID = 1;

    // An entry in the common modes runs in whatever modes the set holds at that moment. Such an
    // entry therefore also runs in a mode that addCommonMode adds later.
    bool runsIn(const std::string& entryMode, const std::string& mode) const
    {
        return entryMode == mode || (entryMode == NSRunLoopCommonModes && commonModes.count(mode));
    }

    bool runsIn(const std::vector<std::string>& entryModes, const std::string& mode) const
    {
        return std::any_of(entryModes.begin(), entryModes.end(), [&](const std::string& m) { return runsIn(m, mode); });
    }

    // A timer whose handler is running is left out, so a nested run neither enters that handler
    // again nor takes its fire time as a reason to wake.
    bool timerIsActive(const NSTimer& timer, const std::string& mode) const
    {
        return timer.valid_ && !timer.firing_ && runsIn(timer.modes_, mode);
    }

    // Counts a source with no events and a timer that is firing, although neither can wake the
    // loop.
    bool hasEntries(const std::string& mode) const;
    NSTimeInterval nextFireTime(const std::string& mode, NSTimeInterval limit) const;
    void pollDescriptors(const std::string& mode, NSTimeInterval deadline);
    void fireTimers(const std::string& mode);
    void runPerforms(const std::string& mode);
    void cancelPerforms(const std::function<bool(const PerformRequest&)>& matches);
};

// Marks the loop as running in a mode for the length of one run, also when a callback throws.
class RunLoopModeScope {
public:
    RunLoopModeScope(std::vector<std::string>& stack, const std::string& mode) : stack_(stack) { stack_.push_back(mode); }
    ~RunLoopModeScope() { stack_.pop_back(); }
    // A copy would pop the same stack a second time.
    RunLoopModeScope(const RunLoopModeScope&) = delete;
    RunLoopModeScope& operator=(const RunLoopModeScope&) = delete;

private:
    std::vector<std::string>& stack_;
};

bool NSRunLoop::State::hasEntries(const std::string& mode) const
{
    return std::any_of(timers.begin(), timers.end(), [&](const auto& t) { return t->valid_ && runsIn(t->modes_, mode); })
        || std::any_of(performs.begin(), performs.end(), [&](const auto& p) { return runsIn(p->modes, mode); })
        || std::any_of(sources.begin(), sources.end(), [&](const auto& s) { return runsIn(s->mode, mode); });
}

// Gives the earliest moment at which something is due, or limit if nothing comes sooner. The
// result may lie in the past, which makes the poll return at once.
NSTimeInterval NSRunLoop::State::nextFireTime(const std::string& mode, NSTimeInterval limit) const
{
    NSTimeInterval next = limit;
    for (const auto& timer : timers) {
        if (timerIsActive(*timer, mode))
            next = std::min(next, timer->fireTime_);
    }
    for (const auto& perform : performs) {
        if (runsIn(perform->modes, mode))
            next = std::min(next, perform->fireTime);
    }
    return next;
}

void NSRunLoop::State::pollDescriptors(const std::string& mode, NSTimeInterval deadline)
{
    // Runs parallel to fds: the source at an index belongs to the pollfd at the same index. Its
    // references also keep a source, and so its handler, alive if the handler removes it.
    std::vector<std::shared_ptr<DescriptorSource>> watched;
    std::vector<pollfd> fds;
    for (const auto& source : sources) {
        if (!source->removed && source->events && runsIn(source->mode, mode)) {
            watched.push_back(source);
            fds.push_back({source->fd, pollEvents(source->events), 0});
        }
    }
    // Rounded up, so that the wait does not end just short of the deadline and make the loop spin:
    // 2.5 ms becomes 3, where 2 would wake too early.
    const double waitMs = std::ceil((deadline - NSDate::now()) * 1000.0);
    // Written so that a deadline that is not a number waits not at all (it would otherwise
    // convert to a negative time-out, which poll takes as "for ever").
    const int timeout = !(waitMs > 0) ? 0 : waitMs >= INT_MAX ? INT_MAX : static_cast<int>(waitMs);
    // A time-out and a failed or interrupted poll end the same way: no handler runs, and the pass
    // goes on to timers and delayed calls.
    if (poll(fds.data(), fds.size(), timeout) <= 0)
        return;
    for (size_t i = 0; i < fds.size(); ++i) {
        const unsigned events = sourceEvents(fds[i].revents);
        if (events && !watched[i]->removed) {
            const NSFileDescriptorHandler handler = watched[i]->handler;
            handler(watched[i]->fd, events);
        }
    }
}

void NSRunLoop::State::fireTimers(const std::string& mode)
{
    const NSTimeInterval now = NSDate::now();
    // Collected first because handlers may add or remove timers, which would upset a walk over the
    // live list.
    std::vector<std::shared_ptr<NSTimer>> due;
    for (const auto& timer : timers) {
        if (timerIsActive(*timer, mode) && timer->fireTime_ <= now)
            due.push_back(timer);
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->fireTime_ < b->fireTime_; });
    for (const auto& timer : due) {
        // An earlier handler may have invalidated or moved this one.
        if (timerIsActive(*timer, mode) && timer->fireTime_ <= now)
            timer->fireFromRunLoop(now);
    }
}

void NSRunLoop::State::runPerforms(const std::string& mode)
{
    const NSTimeInterval now = NSDate::now();
    PerformBatch batch;
    // Requests that stay are moved to the front and the due ones taken out. Calls scheduled while
    // the batch runs land in performs and wait for a later pass, so one that schedules itself
    // again with no delay cannot hold the loop here.
    auto keep = std::stable_partition(performs.begin(), performs.end(),
        [&](const auto& p) { return !(p->fireTime <= now && runsIn(p->modes, mode)); });
    std::move(keep, performs.end(), std::back_inserter(batch));
    performs.erase(keep, performs.end());
    std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) {
        return a->fireTime < b->fireTime || (a->fireTime == b->fireTime && a->sequence < b->sequence);
    });

    dispatching.push_back(&batch);
    // Takes the batch off the stack even when a call throws; otherwise dispatching would keep a
    // pointer to a local that is gone.
    struct Pop {
        std::vector<PerformBatch*>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{dispatching};
    for (const auto& request : batch) {
        if (request->cancelled)
            continue;
        request->cancelled = true;
        const auto target = request->target.lock();
        if (!target)
            continue;
        // Moved out so that whatever the closure captured is released after this one call, while
        // target is still held.
        const std::function<void()> call = std::move(request->call);
        call();
    }
}

// Waiting requests are erased, but those in a batch being dispatched are only marked, because
// runPerforms is walking that vector further up the stack.
void NSRunLoop::State::cancelPerforms(const std::function<bool(const PerformRequest&)>& matches)
{
    for (const auto& request : performs) {
        if (matches(*request))
            request->cancelled = true;
    }
    std::erase_if(performs, [](const auto& p) { return p->cancelled; });
    for (PerformBatch* batch : dispatching) {
        for (const auto& request : *batch) {
            if (matches(*request))
                request->cancelled = true;
        }
    }
}

NSRunLoop::NSRunLoop() : state_(std::make_unique<State>()) { }

NSRunLoop::~NSRunLoop()
{
    // Timers may outlive the loop, and a later invalidate() would otherwise call into a destroyed
    // object.
    for (const auto& timer : state_->timers)
        timer->runLoop_ = nullptr;
}

NSRunLoop& NSRunLoop::mainRunLoop()
{
    // Never destroyed: objects torn down at exit may still cancel their entries.
    static NSRunLoop* const main = new NSRunLoop;
    return *main;
}

NSRunLoop& NSRunLoop::currentRunLoop()
{
    if (NSThread::isMainThread())
        return mainRunLoop();
    // Created on a thread's first request and destroyed when the thread ends, so a reference to it
    // must not be kept longer than that.
    thread_local std::unique_ptr<NSRunLoop> loop(new NSRunLoop);
    return *loop;
}

std::string NSRunLoop::currentMode() const
{
    return state_->modeStack.empty() ? std::string() : state_->modeStack.back();
}

void NSRunLoop::addCommonMode(const std::string& mode)
{
    state_->commonModes.insert(mode);
}

// Makes one pass, which may return well before limitDate. It gives false, without waiting, when
// the mode has no entries.
bool NSRunLoop::runModeBeforeDate(const std::string& mode, const std::shared_ptr<NSDate>& limitDate)
{
    State& state = *state_;
    if (!state.hasEntries(mode))
        return false;
    const RunLoopModeScope scope(state.modeStack, mode);
    // No date means a limit far in the past, so the pass handles what is ready and does not sleep.
    const NSTimeInterval limit = limitDate ? limitDate->timeIntervalSince1970() : 0;
    state.pollDescriptors(mode, state.nextFireTime(mode, limit));
    state.fireTimers(mode);
    state.runPerforms(mode);
    return true;
}

// Repeats passes until the date, and makes at least one even if the date has passed. It stops
// early once the default mode has no entries, since there would be nothing to wait for.
void NSRunLoop::runUntilDate(const std::shared_ptr<NSDate>& limitDate)
{
    if (!limitDate)
        return;
    do {
        if (!runModeBeforeDate(NSDefaultRunLoopMode, limitDate))
            return;
    } while (limitDate->timeIntervalSinceNow() > 0);
}

void NSRunLoop::runForTimeInterval(NSTimeInterval seconds)
{
    runUntilDate(NSDate::dateWithTimeIntervalSinceNow(seconds));
}

void NSRunLoop::addTimerForMode(const std::shared_ptr<NSTimer>& timer, const std::string& mode)
{
    // A timer belongs to one loop at a time. Adding it again to the same loop only extends its
    // modes, so it is listed, and fired, once.
    if (!timer || !timer->valid_ || (timer->runLoop_ && timer->runLoop_ != this))
        return;
    if (std::find(timer->modes_.begin(), timer->modes_.end(), mode) == timer->modes_.end())
        timer->modes_.push_back(mode);
    if (!timer->runLoop_) {
        timer->runLoop_ = this;
        state_->timers.push_back(timer);
    }
}

void NSRunLoop::removeTimer(const NSTimer* timer)
{
    // Erasing may drop the last reference to a timer other than the caller; keep them for the
    // length of the erase so that no destructor runs inside it.
    std::vector<std::shared_ptr<NSTimer>> removed;
    auto it = std::stable_partition(state_->timers.begin(), state_->timers.end(), [&](const auto& t) { return t.get() != timer; });
    std::move(it, state_->timers.end(), std::back_inserter(removed));
    state_->timers.erase(it, state_->timers.end());
}

// The call is only queued, even with no delay, and runs from a later pass in one of the given
// modes. A negative delay counts as zero.
void NSRunLoop::performSelector(const std::shared_ptr<NSObject>& target, std::string selector, std::function<void()> call,
    NSTimeInterval delay, const void* object, std::vector<std::string> modes)
{
    if (!target || !call)
        return;
    auto request = std::make_shared<PerformRequest>(PerformRequest{
        target, target.get(), std::move(selector), object, std::move(call),
        NSDate::now() + std::max(delay, 0.0), state_->nextSequence++, std::move(modes)});
    state_->performs.push_back(std::move(request));
}

void NSRunLoop::cancelPreviousPerformRequestsWithTarget(const NSObject* target)
{
    state_->cancelPerforms([target](const PerformRequest& r) { return r.targetPointer == target; });
}

void NSRunLoop::cancelPreviousPerformRequestsWithTargetSelectorObject(const NSObject* target, std::string_view selector,
    const void* object)
{
    state_->cancelPerforms([&](const PerformRequest& r) {
        return r.targetPointer == target && r.selector == selector && r.object == object;
    });
}

// The id, not the descriptor, names the source afterwards, so one descriptor can be registered
// several times, for instance with a different handler per mode.
NSRunLoopSourceID NSRunLoop::addFileDescriptor(int fd, unsigned events, NSFileDescriptorHandler handler, const std::string& mode)
{
    const NSRunLoopSourceID id = state_->nextSourceID++;
    state_->sources.push_back(std::make_shared<DescriptorSource>(DescriptorSource{id, fd, events, std::move(handler), mode}));
    return id;
}

// Zero events pause a source: it stays registered and keeps its mode from counting as empty, but
// it is not polled.
void NSRunLoop::setFileDescriptorEvents(NSRunLoopSourceID source, unsigned events)
{
    for (const auto& s : state_->sources) {
        if (s->id == source)
            s->events = events;
    }
}

void NSRunLoop::removeFileDescriptor(NSRunLoopSourceID source)
{
    auto& sources = state_->sources;
    auto it = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s->id == source; });
    if (it == sources.end())
        return;
    // A pass that already polled holds the source; the mark keeps it from being dispatched.
    (*it)->removed = true;
    sources.erase(it);
}
