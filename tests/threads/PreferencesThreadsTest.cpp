// The replacements on plug-in threads while the host changes the volume on its own, and while
// the process exits.
#include "PreferencesFixtures.h"
#include "prefs/SystemPatches.h"

#include <Vantorel/System/Appearance.h>
#include <Vantorel/System/Files.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int pluginThreads = 4;

TEST(PreferencesThreads, UnitsAndChannelsComeAndGoWhileTheVolumeChanges)
{
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    ASSERT_TRUE(preferences->overrideSoundVolume());
    preferences->setShouldOverrideSoundVolume(true);
    std::atomic<bool> running{true};
    std::vector<AudioUnit> kept(pluginThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < pluginThreads; ++t) {
        threads.emplace_back([&, t] {
            AudioUnit unit = makeOutputUnit();
            while (running.load()) {
                AudioOutputUnitStart(unit);
                SndChannelPtr channel = makeChannel();
                SndCommand command{volumeCmd, 0, 0x00100010};
                SndDoCommand(channel, &command, false);
                SndDisposeChannel(channel, true);
                AudioOutputUnitStop(unit);
            }
            // Left running: the last volume must reach it.
            AudioOutputUnitStart(unit);
            kept[t] = unit;
        });
    }
    for (int i = 0; i < 2000; ++i)
        preferences->setSoundVolume(static_cast<float>(i % 100) / 100.0f);
    running = false;
    for (std::thread& thread : threads)
        thread.join();
    preferences->setSoundVolume(0.75f);
    for (AudioUnit unit : kept) {
        EXPECT_EQ(unitVolume(unit), 0.75f);
        AudioOutputUnitStop(unit);
        AudioComponentInstanceDispose(unit);
    }
}

TEST(PreferencesThreads, TheCursorPatchLandsWhileThreadsSetCursors)
{
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    preferences->setShouldOverrideMouseCursor(true);
    std::atomic<bool> running{true};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < pluginThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; running.load() || i < 100; ++i) {
                if (SetThemeCursor(t % 2 ? kThemeOpenHandCursor : kThemeClosedHandCursor) != noErr)
                    failures.fetch_add(1);
            }
        });
    }
    std::this_thread::yield();
    EXPECT_TRUE(preferences->overrideMouseCursor());
    running = false;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(SetThemeCursor(kThemeClosedHandCursor), noErr);
    EXPECT_EQ(SetThemeCursor(kThemeOpenHandCursor), noErr);
    EXPECT_EQ(VNLCurrentThemeCursor(), kThemeClosedHandCursor);
}

// Plug-in threads still in the replacements while the process runs its exit handlers: nothing
// they touch may be destroyed under them.
void exitWhilePluginThreadsCall(const std::string& root)
{
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    preferences->overrideMouseCursor();
    preferences->overrideSoundVolume();
    preferences->overrideCreateDirectory();
    preferences->setShouldOverrideMouseCursor(true);
    preferences->setShouldOverrideSoundVolume(true);
    preferences->setShouldOverrideFSMakeFSRef(true);
    SystemPatches::setUserFoldersRoot(root);
    static std::atomic<int> started{0};
    for (int t = 0; t < pluginThreads; ++t) {
        std::thread([root] {
            const std::string library = root + "/alice/Library";
            FSRef parent{};
            FSPathMakeRef(reinterpret_cast<const UInt8*>(library.c_str()), &parent, nullptr);
            AudioUnit unit = makeOutputUnit();
            started.fetch_add(1);
            for (;;) {
                SetThemeCursor(kThemeOpenHandCursor);
                AudioOutputUnitStart(unit);
                SndDisposeChannel(makeChannel(), true);
                AudioOutputUnitStop(unit);
                FSRef caches{};
                FSMakeFSRefUnicode(&parent, 6, reinterpret_cast<const UniChar*>(u"Caches"), kTextEncodingUnknown, &caches);
            }
        }).detach();
    }
    while (started.load() < pluginThreads)
        std::this_thread::yield();
    std::exit(0);
}

TEST(PreferencesThreadsDeathTest, ReplacementsKeepWorkingWhileTheProcessExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryFolder folder;
    folder.makeFolder("home/alice/Library/Caches");
    NSBundle::setMainBundle(makeHostBundle(folder, "Host", "org.vantorel.test.host"));
    EXPECT_EXIT(exitWhilePluginThreadsCall(folder / "home"), testing::ExitedWithCode(0), "");
}

} // namespace
