// The probe plug-in abusing the browser side: calls whose answers it would misread, records it
// keeps past their end, helpers of its own under the browser functions' names, and reads past the
// browser table as a plug-in built for a newer interface makes them.
#include <Vantorel/QZNetscapePluginView.h>

#include "ProbeHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::Contains;
using testing::ElementsAre;

// The probe's lines for the browser calls one start made from inside NPP_New.
std::vector<std::string> linesOfCallsInNew(const std::string& calls, const std::vector<std::string>& prefixes)
{
    ProbeHost host;
    auto view = host.makeView({{"new-calls", calls}});
    EXPECT_TRUE(view->start());
    return host.lines(prefixes);
}

TEST(HostilePlugin, AWriteTheBrowserCannotTakeAnswersMinusOneNotAByteCount)
{
    EXPECT_THAT(linesOfCallsInNew("write-to-browser", {"NPN_Write"}), ElementsAre("NPN_Write -> -1"));
}

TEST(HostilePlugin, ItsOwnHelperNamedLikeABrowserFunctionIsTheOneItsCallsReach)
{
    EXPECT_THAT(linesOfCallsInNew("memalloc-helper", {"NPN_MemAlloc"}), ElementsAre("NPN_MemAlloc helper reached: own"));
}

TEST(HostilePlugin, SlotsPastTheTableUpToTheNewestInterfaceReadAsEmpty)
{
    EXPECT_THAT(linesOfCallsInNew("read-newer-slots", {"newer slots"}), ElementsAre("newer slots read=15 set=0"));
}

// The record of an ended instance, handed back later, is not read: under the sanitizer a read
// is a use after free, and without it the freed record's bytes name no view.
TEST(HostilePlugin, AnInstanceKeptPastItsDestroyIsAnsweredAsNoInstance)
{
    ProbeHost host;
    // A second instance keeps the package loaded, and its record is made before the first is
    // freed, so that it cannot take the freed record's place.
    auto bystander = host.makeView({}, false);
    ASSERT_TRUE(bystander->start());
    auto kept = host.makeView({{"destroy-calls", "keep-instance"}});
    ASSERT_TRUE(kept->start());
    kept->stop();
    ASSERT_THAT(host.log.lines(), Contains("kept instance"));

    host.log.clear();
    host.log.control("call use-kept-instance");
    EXPECT_THAT(host.lines({"NPN_"}), ElementsAre("NPN_UserAgent(kept) -> null",
                                          "NPN_GetValue(kept) -> 2 object=0x1", "NPN_GetURL(kept) -> 2"));
}

} // namespace
