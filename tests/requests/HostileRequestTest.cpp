// URL requests a hostile plug-in makes: from a thread of its own, where nothing could ever load
// them, and with a URL too long for the URL loading to send.
#include <Vantorel/Cocoa/NSLog.h>

#include "ProbeHost.h"
#include "RunLoopWatchdog.h"
#include "TestHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class HostileRequestTest : public testing::Test {
protected:
    HostileRequestTest()
    {
        host.delegate.netscapeViewShouldLoadRequestOnTarget = [this](QZNetscapePluginView&,
                                                                  const std::shared_ptr<NSMutableURLRequest>&, long) {
            ++asked;
            return 1L;
        };
    }

    ProbeHost host;
    TestHttpServer server;
    int asked = 0;
};

TEST_F(HostileRequestTest, ARequestFromAnotherThreadFailsAtOnceAndReachesNoDelegate)
{
    auto view = host.makeView({{"new-calls", "off-main-thread"}});
    std::vector<std::string> logged;
    NSLogSink previous = NSLogSetSink([&](const std::string& line) { logged.push_back(line); });
    ASSERT_TRUE(view->start());
    NSLogSetSink(previous);
    EXPECT_THAT(host.log.lines(), testing::IsSupersetOf({"off-thread NPN_GetURLNotify -> 2",
                                      "off-thread NPN_GetStringIdentifier -> null", "off-thread NPN_UserAgent -> null",
                                      "off-thread NPN_MemAlloc -> set"}));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(view->streams().empty());
    EXPECT_THAT(logged, ElementsAre(HasSubstr("off the main thread")));
}

TEST_F(HostileRequestTest, AURLTooLongToSendFailsThroughItsStreamAndLeavesNoConnectionOpen)
{
    auto view = host.makeView({{"new-calls", "huge-url"}, {"hostile-url", server.url("/")}});
    ASSERT_TRUE(view->start());
    EXPECT_THAT(host.lines({"NPN_"}), ElementsAre("NPN_GetURLNotify(huge) -> 0"));
    ASSERT_TRUE(runLoopUntil([&] { return host.count("NPP_URLNotify") > 0; }, "the huge URL's notification"));
    EXPECT_THAT(host.lines({"NPP_URLNotify"}), ElementsAre(HasSubstr("reason=1 notifyData=0x12")));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(runLoopUntil([&] { return server.openConnectionCount() == 0; }, "the huge URL's connection closed", 5));
}

} // namespace
