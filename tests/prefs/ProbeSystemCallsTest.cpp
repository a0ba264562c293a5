// A real plug-in making system calls through its own imports, from its entry points and from a
// thread of its own, after the package installed the patches at its load.
#include "PreferencesFixtures.h"
#include "ProbeHost.h"
#include "prefs/SystemPatches.h"

#include <Vantorel/System/Appearance.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string hostIdentifier = "org.vantorel.test.host";

AudioUnit unitIn(const std::string& line)
{
    const size_t at = line.find("unit=");
    return at == std::string::npos ? nullptr
                                   : reinterpret_cast<AudioUnit>(std::strtoull(line.c_str() + at + 5, nullptr, 16));
}

class ProbeSystemCalls : public testing::Test {
protected:
    void SetUp() override
    {
        previousBundle = NSBundle::setMainBundle(makeHostBundle(folder, "Host", hostIdentifier));
        ASSERT_TRUE(SystemPatches::setUserFoldersRoot(folder / "home"));
        folder.makeFolder("home/alice/Library/Caches");
        preferences->setShouldOverrideMouseCursor(true);
        preferences->setShouldOverrideSoundVolume(true);
        preferences->setShouldOverrideFSMakeFSRef(true);
        preferences->setSoundVolume(0.5f);
        SetThemeCursor(kThemeArrowCursor);
    }
    void TearDown() override
    {
        NSBundle::setMainBundle(previousBundle);
        SystemPatches::setUserFoldersRoot("/home");
    }

    TemporaryFolder folder;
    std::shared_ptr<NSBundle> previousBundle;
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    ProbeHost host;
};

TEST_F(ProbeSystemCalls, ReachTheReplacementsFromEntryPointsAndThreads)
{
    const std::string calls = "cursor:9 cursor:8 audio channel folder";
    auto view = host.makeView({{"new-calls", calls},
                               {"setwindow-calls", "thread:cursor:9 thread:audio thread:channel thread:folder"},
                               {"folder-parent", folder / "home/alice/Library"},
                               {"folder-name", "Caches"}});
    ASSERT_TRUE(view->start());
    const std::string redirected = "path=\"" + folder / ("home/alice/Library/Caches/" + hostIdentifier) + "\"";
    const std::vector<std::string> expected = {
        "System SetThemeCursor(9) -> 0",
        "System SetThemeCursor(8) -> 0",
        "System AudioOutputUnitStart -> 0 0 volume=0.50 unit=",
        "System SndNewChannel -> 0 0 volume=0x00800080 SndDisposeChannel -> 0",
        "System FSMakeFSRefUnicode -> 0 0 " + redirected,
        "System[thread] SetThemeCursor(9) -> 0",
        "System[thread] AudioOutputUnitStart -> 0 0 volume=0.50 unit=",
        "System[thread] SndNewChannel -> 0 0 volume=0x00800080 SndDisposeChannel -> 0",
        "System[thread] FSMakeFSRefUnicode -> 0 0 " + redirected,
    };
    const std::vector<std::string> lines = host.lines({"System"});
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]) << lines[i];
    // The open hand was suppressed both times; the closed hand went through.
    EXPECT_EQ(VNLCurrentThemeCursor(), kThemeClosedHandCursor);

    // The two units the plug-in left running are recorded: the host's volume reaches them.
    preferences->setSoundVolume(0.25f);
    for (size_t i : {2u, 6u}) {
        AudioUnit unit = unitIn(lines[i]);
        ASSERT_NE(unit, nullptr) << lines[i];
        EXPECT_EQ(unitVolume(unit), 0.25f);
    }
    view->stop();
}

TEST_F(ProbeSystemCalls, WithTheSwitchesOffThePlugInSeesTheSystemAsItIs)
{
    preferences->setShouldOverrideMouseCursor(false);
    preferences->setShouldOverrideSoundVolume(false);
    preferences->setShouldOverrideFSMakeFSRef(false);
    auto view = host.makeView({{"new-calls", "cursor:9 audio channel thread:folder"},
                               {"folder-parent", folder / "home/alice/Library"},
                               {"folder-name", "Caches"}});
    ASSERT_TRUE(view->start());
    const std::vector<std::string> expected = {
        "System SetThemeCursor(9) -> 0",
        "System AudioOutputUnitStart -> 0 0 volume=1.00 unit=",
        "System SndNewChannel -> 0 0 volume=0x01000100 SndDisposeChannel -> 0",
        "System[thread] FSMakeFSRefUnicode -> 0 0 path=\"" + folder / "home/alice/Library/Caches" + "\"",
    };
    const std::vector<std::string> lines = host.lines({"System"});
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]) << lines[i];
    EXPECT_EQ(VNLCurrentThemeCursor(), kThemeOpenHandCursor);
    view->stop();
}

} // namespace

namespace {

// The host never touched the preferences: the package's load installs the patches all the same.
TEST(ProbeLoad, InstallsThePatchesForAHostThatNeverAskedForThem)
{
    EXPECT_EQ(reentryOf(gReentry_SetThemeCursorOriginal), nullptr);
    ProbeHost host;
    auto view = host.makeView();
    ASSERT_TRUE(view->start());
    EXPECT_NE(reentryOf(gReentry_SetThemeCursorOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_SndDoCommandOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_FSMakeFSRefUnicodeOriginal), nullptr);
    view->stop();
}

} // namespace
