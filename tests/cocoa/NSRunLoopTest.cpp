/*
 * Exercises the current thread's run loop with timers, deferred calls and file descriptors, mostly
 * one non-waiting pass at a time. The fixture's post() queues a call that appends its name to
 * calls, so the order and number of entries show what a pass dispatched. runOnePass() runs a
 * single mode, while runLoopUntil() and runLoopFor() serve the tests that need real time to go by.
 * The loop is shared by the tests on this thread, so timers, calls and descriptor sources must be
 * withdrawn or used up before the locals they capture disappear.
 */
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSTimer.h>

#include "RunLoopWatchdog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Target : NSObject { };

// One pass that does not wait.
bool runOnePass(const std::string& mode = NSDefaultRunLoopMode)
{
    // The result is false when the mode has nothing to run or watch, and true when it holds a
    // source, even one that is not ready.
    return NSRunLoop::currentRunLoop().runModeBeforeDate(mode, NSDate::date());
}

class RunLoopTest : public testing::Test {
protected:
    NSRunLoop& loop = NSRunLoop::currentRunLoop();
    std::shared_ptr<Target> target = std::make_shared<Target>();
    std::vector<std::string> calls;

    // Queued calls capture this fixture and the loop outlives it, so leftovers such as a call due
    // in an hour must be cancelled here.
    void TearDown() override { loop.cancelPreviousPerformRequestsWithTarget(target.get()); }

    void post(const std::string& name, std::vector<std::string> modes = {NSDefaultRunLoopMode})
    {
        // The delay is 0 and the object is null. Cancelling one of these calls by selector
        // therefore needs a null object as well.
        loop.performSelector(target, name, [this, name] { calls.push_back(name); }, 0, nullptr, std::move(modes));
    }
};

TEST_F(RunLoopTest, AnswersFalseWhenTheModeHoldsNothing)
{
    EXPECT_FALSE(runOnePass("NothingHereMode"));
    EXPECT_TRUE(loop.currentMode().empty());
}

TEST_F(RunLoopTest, TimersFireOnlyInTheirModes)
{
    // Entries added to the common modes run in the default and event tracking modes, but not in
    // "PrivateMode", which has not been declared common.
    struct Case {
        const char* timerMode;
        const char* runMode;
        bool fires;
    } cases[] = {
        {NSDefaultRunLoopMode, NSDefaultRunLoopMode, true},
        {NSDefaultRunLoopMode, NSEventTrackingRunLoopMode, false},
        {NSEventTrackingRunLoopMode, NSDefaultRunLoopMode, false},
        {NSRunLoopCommonModes, NSDefaultRunLoopMode, true},
        {NSRunLoopCommonModes, NSEventTrackingRunLoopMode, true},
        {NSRunLoopCommonModes, "PrivateMode", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.timerMode) + " run in " + c.runMode);
        int fired = 0;
        auto timer = NSTimer::timerWithTimeInterval(0, target, [&](NSTimer&) { ++fired; }, false);
        loop.addTimerForMode(timer, c.timerMode);
        // Keeps the run mode non-empty so that the pass really runs.
        post("keepalive", {c.runMode});
        runOnePass(c.runMode);
        EXPECT_EQ(fired, c.fires ? 1 : 0);
        // A one-shot timer becomes invalid by firing, so it stays valid exactly in the cases where
        // it did not fire.
        EXPECT_EQ(timer->isValid(), !c.fires);
        // A timer that did not fire is still in the loop and refers to this iteration's fired, so
        // it must go before the next case starts.
        timer->invalidate();
    }
}

TEST_F(RunLoopTest, AddedCommonModeRunsCommonEntries)
{
    int fired = 0;
    auto timer = NSTimer::timerWithTimeInterval(0, target, [&](NSTimer&) { ++fired; }, false);
    loop.addTimerForMode(timer, NSRunLoopCommonModes);
    // The mode becomes common only after the timer was added, so the loop has to apply existing
    // common entries to modes declared later.
    loop.addCommonMode("ModalMode");
    runOnePass("ModalMode");
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, RepeatingTimerFiresUntilInvalidatedFromItsHandler)
{
    int fired = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.001, target, [&](NSTimer& t) {
        if (++fired == 3)
            t.invalidate();
    }, true);
    ASSERT_TRUE(runLoopUntil([&] { return !timer->isValid(); }, "the timer invalidated itself on its third fire"));
    // Twenty more intervals of 0.001 s pass here. A timer still scheduled would raise the count
    // above 3.
    runLoopFor(0.02);
    EXPECT_EQ(fired, 3);
}

TEST_F(RunLoopTest, TimerWhoseTargetIsGoneInvalidatesWithoutFiring)
{
    int fired = 0;
    auto doomed = std::make_shared<Target>();
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0, doomed, [&](NSTimer&) { ++fired; }, true);
    // The timer repeats with interval 0 and would be due at once, so only the missing target can
    // keep the count at 0. It also shows that the timer does not keep its target alive.
    doomed.reset();
    ASSERT_TRUE(runLoopUntil([&] { return !timer->isValid(); }, "the timer of a gone target invalidated itself"));
    EXPECT_EQ(fired, 0);
}

TEST_F(RunLoopTest, TimerWithoutTargetFiresAndLoopRetainsIt)
{
    int fired = 0;
    // Only a weak reference is kept, so the loop is what holds the timer until it fires. Passing
    // an empty target means "no target", which differs from a target that has died.
    std::weak_ptr<NSTimer> weak = NSTimer::scheduledTimerWithTimeInterval(0, {}, [&](NSTimer&) { ++fired; }, false);
    EXPECT_FALSE(weak.expired());
    runOnePass();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(RunLoopTest, MovedFireDateDelaysTheTimer)
{
    int fired = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0, target, [&](NSTimer&) { ++fired; }, false);
    timer->setFireDate(NSDate::distantFuture());
    runOnePass();
    EXPECT_EQ(fired, 0);
    timer->setFireDate(NSDate::distantPast());
    runOnePass();
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, DeferredCallsRunInOrderOnALaterPass)
{
    post("a");
    post("b");
    post("c");
    EXPECT_TRUE(calls.empty());
    runOnePass();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(RunLoopTest, WorkPostedDuringDispatchRunsOnTheNextPass)
{
    loop.performSelector(target, "outer", [this] {
        calls.push_back("outer");
        // inner is due immediately but was queued while the pass was dispatching, so it has to
        // wait. Otherwise work that keeps reposting itself could hold a pass forever.
        post("inner");
    });
    runOnePass();
    EXPECT_EQ(calls, (std::vector<std::string>{"outer"}));
    runOnePass();
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(RunLoopTest, DelayedCallWaitsForItsTime)
{
    loop.performSelector(target, "late", [this] { calls.push_back("late"); }, 3600);
    post("now");
    runOnePass();
    EXPECT_EQ(calls, (std::vector<std::string>{"now"}));
}

TEST_F(RunLoopTest, CancellationByTargetLeavesOtherTargets)
{
    auto other = std::make_shared<Target>();
    post("mine");
    loop.performSelector(other, "theirs", [this] { calls.push_back("theirs"); });
    loop.cancelPreviousPerformRequestsWithTarget(target.get());
    runOnePass();
    EXPECT_EQ(calls, (std::vector<std::string>{"theirs"}));
}

TEST_F(RunLoopTest, CancellationBySelectorAndObjectIsExact)
{
    // These two variables only supply distinct addresses; their values are not read.
    int object = 0, otherObject = 0;
    const auto add = [&](const std::string& selector, const void* obj, const std::string& label) {
        loop.performSelector(target, selector, [this, label] { calls.push_back(label); }, 0, obj);
    };
    add("_deliverData", nullptr, "deliver/nil");
    add("_deliverData", &object, "deliver/object");
    add("_deliverData", &otherObject, "deliver/other");
    add("_other", nullptr, "other/nil");
    // A null object is matched exactly here and is no wildcard. The two cancellations remove
    // "deliver/nil" and "deliver/object", leaving "deliver/other" and the call with a different
    // selector.
    loop.cancelPreviousPerformRequestsWithTargetSelectorObject(target.get(), "_deliverData", nullptr);
    loop.cancelPreviousPerformRequestsWithTargetSelectorObject(target.get(), "_deliverData", &object);
    runOnePass();
    EXPECT_EQ(calls, (std::vector<std::string>{"deliver/other", "other/nil"}));
}

TEST_F(RunLoopTest, CallCancelledByAnEarlierCallOfTheSamePassDoesNotRun)
{
    loop.performSelector(target, "first", [this] {
        calls.push_back("first");
        // Both calls are due in the same pass, so the loop must check for cancellation before each
        // call and not only when it collects them.
        loop.cancelPreviousPerformRequestsWithTargetSelectorObject(target.get(), "second", nullptr);
    });
    post("second");
    runOnePass();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
}

TEST_F(RunLoopTest, CallWhoseTargetIsGoneIsSkipped)
{
    auto doomed = std::make_shared<Target>();
    loop.performSelector(doomed, "call", [this] { calls.push_back("doomed"); });
    post("alive");
    // The loop does not keep the target alive, so the queued call finds it gone and is skipped
    // without stopping the one after it.
    doomed.reset();
    runOnePass();
    EXPECT_EQ(calls, (std::vector<std::string>{"alive"}));
}

TEST_F(RunLoopTest, NestedRunRunsNewWorkAndRestoresTheMode)
{
    std::string modeInside, modeNested;
    loop.performSelector(target, "outer", [&] {
        modeInside = loop.currentMode();
        post("posted inside");
        loop.performSelector(target, "nested", [&] { modeNested = loop.currentMode(); }, 0, nullptr, {NSEventTrackingRunLoopMode});
        // The tracking pass runs only "nested". The default pass that follows runs "posted inside"
        // but not "after outer", which already belongs to the interrupted outer pass and runs once
        // that resumes. Hence the order "posted inside", "outer done", "after outer".
        runOnePass(NSEventTrackingRunLoopMode);
        runOnePass();
        calls.push_back("outer done");
    });
    post("after outer");
    runOnePass();
    EXPECT_EQ(modeInside, NSDefaultRunLoopMode);
    EXPECT_EQ(modeNested, NSEventTrackingRunLoopMode);
    EXPECT_EQ(calls, (std::vector<std::string>{"posted inside", "outer done", "after outer"}));
    EXPECT_TRUE(loop.currentMode().empty());
}

TEST_F(RunLoopTest, TimerDoesNotFireAgainInANestedRunOfItsOwnHandler)
{
    int fired = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.0001, target, [&](NSTimer&) {
        ++fired;
        // The nested run lasts 100 intervals of 0.0001 s, so a timer allowed to re-enter its own
        // handler would push the count well past 1.
        runLoopFor(0.01);
    }, true);
    ASSERT_TRUE(runLoopUntil([&] { return fired > 0; }, "the timer fired"));
    timer->invalidate();
    EXPECT_EQ(fired, 1);
}

class FileDescriptorTest : public RunLoopTest {
protected:
    int fds[2] = {-1, -1};
    void SetUp() override { ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    // This override replaces the base version, so the base must be called by hand or queued calls
    // would stay in the loop.
    void TearDown() override
    {
        close(fds[0]);
        close(fds[1]);
        RunLoopTest::TearDown();
    }
};

TEST_F(FileDescriptorTest, ReadableSourceFiresOnDataAndCanRemoveItself)
{
    int reads = 0;
    // Declared before the registration because the handler captures it by reference. The ID is
    // assigned only when addFileDescriptor returns, before a pass can call the handler.
    NSRunLoopSourceID source = 0;
    source = loop.addFileDescriptor(fds[0], NSFileDescriptorReadable, [&](int fd, unsigned events) {
        EXPECT_EQ(fd, fds[0]);
        EXPECT_TRUE(events & NSFileDescriptorReadable);
        ++reads;
        loop.removeFileDescriptor(source);
    });
    // The pass answers true because the mode holds a source, though the pipe is empty. After the
    // handler removes that source the mode is empty and the later pass answers false.
    EXPECT_TRUE(runOnePass());
    EXPECT_EQ(reads, 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    ASSERT_TRUE(runLoopUntil([&] { return reads > 0; }, "the pipe became readable"));
    EXPECT_FALSE(runOnePass());
    // The byte is not read from the pipe, so a source that was still registered would have fired a
    // second time.
    EXPECT_EQ(reads, 1);
}

TEST_F(FileDescriptorTest, WritableSourceAndChangedEvents)
{
    unsigned seen = 0;
    const auto source = loop.addFileDescriptor(fds[1], NSFileDescriptorWritable, [&](int, unsigned events) { seen |= events; });
    runOnePass();
    EXPECT_EQ(seen, NSFileDescriptorWritable);
    seen = 0;
    // An event mask of 0 keeps the source registered but silent. The pipe is still writable, so
    // only the mask explains the missing call.
    loop.setFileDescriptorEvents(source, 0);
    runOnePass();
    EXPECT_EQ(seen, 0u);
    loop.removeFileDescriptor(source);
}

TEST_F(FileDescriptorTest, SourceOfAnotherModeIsNotPolled)
{
    int reads = 0;
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    const auto source = loop.addFileDescriptor(fds[0], NSFileDescriptorReadable, [&](int, unsigned) { ++reads; }, NSEventTrackingRunLoopMode);
    // Keeps the default mode non-empty, so that the pass really runs. The pipe is readable
    // throughout, which leaves the mode as the only reason for not being called.
    post("keepalive");
    runOnePass();
    EXPECT_EQ(reads, 0);
    runOnePass(NSEventTrackingRunLoopMode);
    EXPECT_EQ(reads, 1);
    loop.removeFileDescriptor(source);
}

TEST_F(FileDescriptorTest, SourceRemovedByAnEarlierHandlerOfThePassIsNotDispatched)
{
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    int calls = 0;
    NSRunLoopSourceID first = 0, second = 0;
    // Both ends are ready in one pass: the read end holds a byte and the write end has room.
    // Whichever handler comes first removes both sources, so the test does not depend on their
    // order.
    const auto handler = [&](int, unsigned) {
        ++calls;
        loop.removeFileDescriptor(first);
        loop.removeFileDescriptor(second);
    };
    first = loop.addFileDescriptor(fds[0], NSFileDescriptorReadable, handler);
    second = loop.addFileDescriptor(fds[1], NSFileDescriptorWritable, handler);
    runOnePass();
    EXPECT_EQ(calls, 1);
}

TEST_F(FileDescriptorTest, LimitDateThatIsNotANumberDoesNotWait)
{
    int reads = 0;
    const auto source = loop.addFileDescriptor(fds[0], NSFileDescriptorReadable, [&](int, unsigned) { ++reads; });
    post("due now");
    // Only a safety net for the failing case, so that it ends instead of hanging.
    std::promise<void> passed;
    std::thread wake([this, ended = passed.get_future()] {
        if (ended.wait_for(std::chrono::seconds(3)) != std::future_status::ready)
            (void)!write(fds[1], "x", 1);
    });
    // Comparisons with NaN are false, so a plain "has the limit passed" test would go on waiting.
    // If the pass did wait, the byte written after three seconds would make reads 1 and fail the
    // test.
    loop.runModeBeforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSince1970(std::nan("")));
    // Must come before the join, or the thread would sit out its three seconds and write the byte.
    passed.set_value();
    wake.join();
    EXPECT_EQ(calls, std::vector<std::string>{"due now"});
    EXPECT_EQ(reads, 0);
    loop.removeFileDescriptor(source);
}

} // namespace
