// A hostile plug-in against the view's lifecycle: an instance that asks for URLs and then refuses
// to start, a stop the host asks for while NPP_New runs, and redraws asked for while the view is
// drawing.
#include <Vantorel/QZNetscapePluginStream.h>
#include <Vantorel/QZNetscapePluginView.h>

#include "ProbeHost.h"
#include "RunLoopWatchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// ---- A start that fails after NPP_New asked for URLs

// NPP_New asks for a notifying request and then answers an error. A plug-in written for browsers
// frees its instance data when it refuses, and is never sent NPP_Destroy for that instance.
ProbeHost::Attributes requestThenRefuse(const std::string& url)
{
    return {{"new-calls", "request:r"}, {"r-form", "getnotify"}, {"r-url", url}, {"r-notify", "dead"},
        {"new-result", "1"}};
}

struct RefusedStartCase {
    const char* what;
    long answer; // the delegate's answer to the request: 1 the view loads it, 2 the host does
};

TEST(HostileLifecycle, AStartThatFailsEndsTheRequestsItsNewMadeAndSendsNoDestroy)
{
    const RefusedStartCase cases[] = {{"loaded by the view", 1}, {"handed to the host", 2}};
    for (const RefusedStartCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeHost host;
        std::vector<std::shared_ptr<QZNetscapePluginStream>> handedOver;
        host.delegate.netscapeViewShouldLoadRequestOnTarget =
            [&](QZNetscapePluginView&, const std::shared_ptr<NSMutableURLRequest>&, long) { return c.answer; };
        host.delegate.netscapeViewLoadStream = [&](QZNetscapePluginView&,
                                                   const std::shared_ptr<QZNetscapePluginStream>& stream) {
            handedOver.push_back(stream);
        };
        auto view = host.makeView(requestThenRefuse("data:,for-the-dead-instance"));
        EXPECT_FALSE(view->start());
        EXPECT_EQ(host.count("NPP_Destroy"), 0u);
        EXPECT_EQ(host.package->instanceCount(), 0u);
        EXPECT_THAT(view->streams(), IsEmpty());

        // The next instance of the same view (whose record may well take the freed one's address)
        // hears nothing of the dead instance's request, and the host is handed nothing.
        view->setAttributeKeysAndValues({}, {});
        ASSERT_TRUE(view->start());
        runLoopFor(0.1);
        EXPECT_EQ(host.count("NPP_NewStream"), 0u);
        EXPECT_EQ(host.count("NPP_URLNotify"), 0u);
        EXPECT_THAT(handedOver, IsEmpty());
    }
}

// A stream knows its instance by the view's generation, not by the record's address: a stream of
// an instance that has ended is refused by the next one even at the same address.
TEST(HostileLifecycle, AStreamOfAnEndedInstanceNeverReachesTheNextOne)
{
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    auto stream = QZNetscapePluginStream::create(NSURLRequest::requestWithURL(NSURL::URLWithString("data:,x")),
        view->plugin(), reinterpret_cast<void*>(0xdead), true);
    ASSERT_TRUE(stream);
    // Out of the list, the view's stop cannot end it: only its instance's identity is left.
    view->disconnectStream(stream.get());
    view->stop();
    // The next record is likely to take the freed one's address; whether it does or not, the
    // stream must not reach the new instance.
    ASSERT_TRUE(view->start());
    host.log.clear();
    stream->startStreamWithResponse(NSURLResponse::responseWithURLMIMETypeExpectedContentLengthTextEncodingName(
        NSURL::URLWithString("data:,x"), std::string("text/plain"), 1, std::nullopt));
    stream->receivedData(NSData::dataWithString("x"));
    stream->finishedLoadingWithData(nullptr);
    EXPECT_THAT(host.lines(), IsEmpty());
}

// ---- A stop asked for while NPP_New runs

TEST(HostileLifecycle, AStopDuringNewDestroysTheInstanceWhenNewReturns)
{
    ProbeHost host;
    auto view = host.makeView({{"new-calls", "useragent"}});
    size_t destroysDuringNew = 1;
    host.onUserAgent = [&](QZNetscapePluginView& v) {
        v.stop();
        destroysDuringNew = host.count("NPP_Destroy");
    };
    EXPECT_FALSE(view->start());
    EXPECT_EQ(destroysDuringNew, 0u);
    EXPECT_FALSE(view->isStarted());
    EXPECT_EQ(view->plugin(), nullptr);
    EXPECT_EQ(host.count("NPP_Destroy"), 1u);
    EXPECT_EQ(host.count("NPP_SetWindow"), 0u);
    EXPECT_EQ(host.package->instanceCount(), 0u);
    // Nothing is left behind: the view starts again as any stopped view does.
    host.onUserAgent = nullptr;
    EXPECT_TRUE(view->start());
}

// ---- Redraws asked for while drawing

// Before, each of these re-entered display and the update event until the stack overflowed.
TEST(HostileLifecycle, ARedrawAskedForInsideTheUpdateEventWaitsForTheNextDisplayPass)
{
    struct Case {
        const char* what;
        const char* calls; // made by the plug-in from inside every event
        bool hostDisplays; // the user agent's delegate method displays the window
    };
    const Case cases[] = {
        {"forced redraw", "forceredraw", false},
        {"invalidation, then the host displays", "invalidate useragent", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeHost host;
        auto view = host.makeView({{"event-calls", c.calls}});
        ASSERT_TRUE(view->start());
        view->stopNullEvents();
        if (c.hostDisplays) {
            host.delegate.userAgentStringForNetscapeView = [&](QZNetscapePluginView& v) -> std::optional<std::string> {
                v.window()->displayIfNeeded();
                return std::string("ProbeHost/1.0");
            };
        }
        host.log.clear();
        view->display();
        EXPECT_EQ(host.count("NPP_HandleEvent what=6"), 1u);
        EXPECT_TRUE(view->needsDisplay());
        host.window->displayIfNeeded();
        EXPECT_EQ(host.count("NPP_HandleEvent what=6"), 2u);
    }
}

} // namespace
