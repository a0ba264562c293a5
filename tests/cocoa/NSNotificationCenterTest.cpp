/*
 * Drives the shared notification center by registering handlers, posting notifications and
 * comparing what was heard. The fixture's observe() registers a handler for one common observer,
 * and that handler appends "label:name" to heard, so one vector shows which registrations matched
 * and in what order. Tests that change registrations or object lifetimes during a post add their
 * handlers directly. The center outlives each test, so registrations have to be taken back before
 * the objects their handlers refer to go away.
 */
#include <Vantorel/Cocoa/NSNotificationCenter.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Thing : NSObject { };

class NotificationCenterTest : public testing::Test {
protected:
    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    std::shared_ptr<Thing> observer = std::make_shared<Thing>();
    std::shared_ptr<Thing> sender = std::make_shared<Thing>();
    std::shared_ptr<Thing> otherSender = std::make_shared<Thing>();
    std::vector<std::string> heard;

    // The handlers capture this fixture, so a registration left behind would write into a
    // destroyed heard on a later post.
    void TearDown() override { center.removeObserver(observer.get()); }

    void observe(const std::string& name, NSObject* object, const std::string& label)
    {
        center.addObserver(observer.get(), name, object, [this, label](const NSNotification& n) {
            heard.push_back(label + ":" + n.name);
        });
    }
};

TEST_F(NotificationCenterTest, MatchesNameAndObject)
{
    observe("A", sender.get(), "A/sender");
    observe("A", nullptr, "A/any");
    observe("", sender.get(), "any/sender");
    center.postNotificationName("A", sender);
    center.postNotificationName("A", otherSender);
    center.postNotificationName("B", sender);
    center.postNotificationName("B", otherSender);
    // Tracing the posts: "A" from sender matches all three registrations in the order they were
    // made, "A" from otherSender matches only "A/any", "B" from sender matches only the one with
    // the empty name, and "B" from otherSender matches none.
    EXPECT_EQ(heard, (std::vector<std::string>{"A/sender:A", "A/any:A", "any/sender:A", "A/any:A", "any/sender:B"}));
}

TEST_F(NotificationCenterTest, RemovalByNameAndObject)
{
    observe("A", sender.get(), "A/sender");
    observe("A", otherSender.get(), "A/other");
    observe("B", sender.get(), "B/sender");
    center.removeObserver(observer.get(), "A", sender.get());
    center.postNotificationName("A", sender);
    center.postNotificationName("A", otherSender);
    center.postNotificationName("B", sender);
    EXPECT_EQ(heard, (std::vector<std::string>{"A/other:A", "B/sender:B"}));
    heard.clear();
    // An empty name and a null object act as wildcards here, so both remaining registrations go at
    // once.
    center.removeObserver(observer.get(), "", nullptr);
    center.postNotificationName("A", otherSender);
    center.postNotificationName("B", sender);
    EXPECT_TRUE(heard.empty());
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalled)
{
    auto second = std::make_shared<Thing>();
    center.addObserver(observer.get(), "A", nullptr, [&](const NSNotification&) {
        heard.push_back("first");
        // second was registered later, so its handler is still due in this same post when it is
        // removed.
        center.removeObserver(second.get());
    });
    center.addObserver(second.get(), "A", nullptr, [&](const NSNotification&) { heard.push_back("second"); });
    center.postNotificationName("A", sender);
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostWaitsForTheNextPost)
{
    center.addObserver(observer.get(), "A", nullptr, [&](const NSNotification&) {
        heard.push_back("first");
        // The size is 1 only during the first post. Without this check the second post would
        // register "late" once more.
        if (heard.size() == 1)
            observe("A", nullptr, "late");
    });
    center.postNotificationName("A", sender);
    center.postNotificationName("A", sender);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "first", "late:A"}));
}

TEST_F(NotificationCenterTest, GoneObserverOrObjectIsNeverCalled)
{
    auto doomed = std::make_shared<Thing>();
    center.addObserver(doomed.get(), "A", nullptr, [&](const NSNotification&) { heard.push_back("doomed"); });
    auto doomedSender = std::make_shared<Thing>();
    observe("A", doomedSender.get(), "for doomed sender");
    doomed.reset();
    doomedSender.reset();
    // A post without a sender must not match the registration whose object has died, as if that
    // object had become the null wildcard.
    center.postNotificationName("A", nullptr);
    center.postNotificationName("A", sender);
    EXPECT_TRUE(heard.empty());
}

TEST_F(NotificationCenterTest, ObserverStaysAliveWhileItsHandlerRuns)
{
    auto self = std::make_shared<Thing>();
    std::weak_ptr<Thing> weak = self;
    bool aliveAfterRelease = false;
    center.addObserver(self.get(), "A", nullptr, [&](const NSNotification&) {
        // This drops the test's only strong reference. The observer is still alive on the next
        // line only because the center holds one while the handler runs, and it expires once the
        // post is over.
        self.reset();
        aliveAfterRelease = !weak.expired();
    });
    center.postNotificationName("A", sender);
    EXPECT_TRUE(aliveAfterRelease);
    EXPECT_TRUE(weak.expired());
}

} // namespace
