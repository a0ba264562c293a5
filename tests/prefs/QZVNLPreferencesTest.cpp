// The preferences object: one instance made with its defaults, the path setters and the view
// classes' packages, the volume and the lists it walks. Each test runs in a process of its own,
// so each one sees the instance made fresh.
#include "PreferencesFixtures.h"
#include "prefs/SystemPatches.h"

#include <Vantorel/System/StandInRecord.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <thread>

namespace {

const std::string realDefault = "/Library/Internet Plug-Ins/RealPlayer Plugin.plugin";
const std::string silverDefault = "/Library/Internet Plug-Ins/Silverlight.plugin";

class Preferences : public testing::Test {
protected:
    void SetUp() override { previousBundle = NSBundle::setMainBundle(makeHostBundle(folder, "Host", "org.vantorel.host")); }
    void TearDown() override { NSBundle::setMainBundle(previousBundle); }

    TemporaryFolder folder;
    std::shared_ptr<NSBundle> previousBundle;
};

TEST_F(Preferences, IsOneInstanceThatLivesUntilTheProcessEnds)
{
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(QZVNLPreferences::sharedPreferences(), preferences);
    EXPECT_EQ(QZVNLPreferences::alloc(), nullptr);
    EXPECT_EQ(preferences->copy(), preferences);
    EXPECT_EQ(preferences->retain(), preferences);
    EXPECT_EQ(preferences->autorelease(), preferences);
    preferences->release();
    preferences->release();
    EXPECT_EQ(preferences->retainCount(), 4294967295u);
    EXPECT_EQ(QZVNLPreferences::sharedPreferences(), preferences);
    EXPECT_EQ(preferences->soundVolume(), 1.0f);
}

TEST_F(Preferences, StartsWithItsDefaults)
{
    FakeViewClasses views;
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    EXPECT_FALSE(preferences->shouldOverrideMouseCursor());
    EXPECT_FALSE(preferences->shouldOverrideFSMakeFSRef());
    EXPECT_FALSE(preferences->shouldOverrideSoundVolume());
    EXPECT_EQ(preferences->soundVolume(), 1.0f);
    EXPECT_FALSE(preferences->isSoundMuted());
    EXPECT_EQ(preferences->realPlayerPluginPath(), realDefault);
    EXPECT_EQ(preferences->silverlightPluginPath(), silverDefault);
    // The host bundle has no PlugIns folder: no Flash path and no Flash package.
    EXPECT_EQ(preferences->flashPluginPath(), std::nullopt);
    EXPECT_EQ(views.flash.asked, 0);
    EXPECT_EQ(views.flash.package, nullptr);
}

TEST_F(Preferences, CreationMakesThePackagesOfTheViewClassesThatAskForItAgain)
{
    NSBundle::setMainBundle(makeHostBundle(folder, "WithPlugIns", "org.vantorel.host", true));
    FakeViewClasses views;
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    const std::string flashDefault = folder / "WithPlugIns.app/Contents/PlugIns/Flash Player.plugin";
    EXPECT_EQ(preferences->flashPluginPath(), flashDefault);
    struct Expected {
        FakeViewClass& view;
        std::string path;
    } expected[] = {{views.flash, flashDefault}, {views.realPlayer, realDefault}, {views.silverlight, silverDefault}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path);
        ASSERT_NE(e.view.package, nullptr);
        EXPECT_EQ(e.view.package->pluginPath(), e.path);
        EXPECT_FALSE(e.view.package->isLoaded());
        // Asked while the instance was being initialised: the same instance, on the same thread.
        ASSERT_EQ(e.view.askedPreferences.size(), 1u);
        EXPECT_EQ(e.view.askedPreferences[0], preferences);
    }
}

TEST_F(Preferences, DirectAllocationAnswersTheInstanceOnceAndSkipsTheDefaults)
{
    FakeViewClasses views;
    QZVNLPreferences* allocated = QZVNLPreferences::alloc();
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(QZVNLPreferences::alloc(), nullptr);
    // Recorded at allocation: sharedPreferences answers it and does not initialise it again.
    EXPECT_EQ(QZVNLPreferences::sharedPreferences(), allocated);
    EXPECT_EQ(allocated->realPlayerPluginPath(), std::nullopt);
    EXPECT_EQ(views.realPlayer.asked, 0);
    EXPECT_EQ(allocated->init(), allocated);
    EXPECT_EQ(allocated->realPlayerPluginPath(), realDefault);
}

TEST_F(Preferences, AnExceptionDuringCreationReachesTheCallerAndReleasesTheLock)
{
    FakeViewClasses views;
    views.realPlayer.onAsked = [] { throw std::runtime_error("view class failed"); };
    EXPECT_THROW(QZVNLPreferences::sharedPreferences(), std::runtime_error);
    views.realPlayer.onAsked = nullptr;
    // Another thread would wait for ever on a lock left held.
    QZVNLPreferences* fromThread = nullptr;
    std::thread([&] { fromThread = QZVNLPreferences::sharedPreferences(); }).join();
    EXPECT_NE(fromThread, nullptr);
    EXPECT_EQ(fromThread, QZVNLPreferences::sharedPreferences());
}

TEST_F(Preferences, StoresPathsResolvedAndHandsThemToThePackage)
{
    FakeViewClasses views;
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    folder.makeFolder("real/Plug-Ins");
    std::filesystem::create_directory_symlink(folder / "real", folder / "link");
    std::filesystem::create_symlink(folder / "loop-b", folder / "loop-a");
    std::filesystem::create_symlink(folder / "loop-a", folder / "loop-b");
    struct Case {
        std::string given;
        std::string stored;
    } cases[] = {
        {folder / "link/Plug-Ins/Silverlight.plugin", folder / "real/Plug-Ins/Silverlight.plugin"},
        {folder / "link/Missing/Silverlight.plugin", folder / "real/Missing/Silverlight.plugin"},
        {folder / "loop-a/Silverlight.plugin", folder / "loop-a/Silverlight.plugin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        preferences->setSilverlightPluginPath(c.given);
        EXPECT_EQ(preferences->silverlightPluginPath(), c.stored);
        ASSERT_NE(views.silverlight.package, nullptr);
        EXPECT_EQ(views.silverlight.package->pluginPath(), c.stored);
    }
}

TEST_F(Preferences, ANilPathMakesNoPackageAndEmptiesAnExistingOnesPath)
{
    FakeViewClasses views;
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    ASSERT_NE(views.realPlayer.package, nullptr);
    preferences->setRealPlayerPluginPath(std::nullopt);
    EXPECT_EQ(preferences->realPlayerPluginPath(), std::nullopt);
    EXPECT_EQ(views.realPlayer.package->pluginPath(), "");

    // Flash has no package yet: a nil path makes none, a real path makes it.
    preferences->setFlashPluginPath(std::nullopt);
    EXPECT_EQ(views.flash.package, nullptr);
    preferences->setFlashPluginPath(folder / "Flash Player.plugin");
    ASSERT_NE(views.flash.package, nullptr);
    EXPECT_EQ(views.flash.package->pluginPath(), folder / "Flash Player.plugin");
}

TEST_F(Preferences, PathSettersWithoutARegisteredViewClassOnlyStore)
{
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    preferences->setFlashPluginPath(folder / "Flash Player.plugin");
    EXPECT_EQ(preferences->flashPluginPath(), folder / "Flash Player.plugin");
}

TEST(PreferencesMute, IsMutedBelowOneThousandth)
{
    struct Case {
        float volume;
        bool muted;
    } cases[] = {
        {0.0009f, true}, {-0.0005f, true}, {0.0f, true}, {-0.0f, true}, {0.001f, false}, {-0.001f, false},
        {1.0f, false},   {std::numeric_limits<float>::quiet_NaN(), false},
    };
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        preferences->setSoundVolume(c.volume);
        EXPECT_EQ(preferences->isSoundMuted(), c.muted);
    }
}

// A unit started and a channel made through the patched functions, and one RealPlayer view.
class Volume : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(preferences->overrideSoundVolume());
        unit = makeOutputUnit();
        ASSERT_EQ(AudioOutputUnitStart(unit), noErr);
        channel = makeChannel();
        ASSERT_NE(channel, nullptr);
        preferences->addRealView(view);
    }
    void TearDown() override
    {
        AudioOutputUnitStop(unit);
        AudioComponentInstanceDispose(unit);
        SndDisposeChannel(channel, true);
    }

    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    AudioUnit unit = nullptr;
    SndChannelPtr channel = nullptr;
    std::shared_ptr<FakeRealView> view = std::make_shared<FakeRealView>();
    CapturedLog log;
};

TEST_F(Volume, ReachesUnitsChannelsAndViewsEachInItsOwnForm)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float volume;
        float unitVolume;
        uint32_t channelLevel;
        int viewLevel;
    } cases[] = {
        {0.29f, 0.29f, 74, 28},
        {1.0f, 1.0f, 256, 100},
        {0.5f, 0.5f, 128, 50},
        // Channels and views take the volume clamped: -1 must not wrap to 255 times full scale.
        {1.5f, 1.5f, 256, 100},
        {0.0f, 0.0f, 0, 0},
        {-1.0f, -1.0f, 0, 0},
        {nan, nan, 0, 0},
    };
    preferences->setShouldOverrideSoundVolume(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        view->levels.clear();
        preferences->setSoundVolume(c.volume);
        if (std::isnan(c.unitVolume))
            EXPECT_TRUE(std::isnan(unitVolume(unit)));
        else
            EXPECT_EQ(unitVolume(unit), c.unitVolume);
        EXPECT_EQ(channelVolume(channel), c.channelLevel << 16 | c.channelLevel);
        EXPECT_EQ(view->levels, std::vector<int>{c.viewLevel});
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Volume, WithTheSwitchOffOnlyStores)
{
    const uint64_t parameters = VNLStandInCallCount(kVNLAudioUnitSetParameter);
    const uint64_t commands = VNLStandInCallCount(kVNLSndDoImmediate);
    preferences->setSoundVolume(0.0f);
    EXPECT_EQ(preferences->soundVolume(), 0.0f);
    // Turning the switch on applies nothing until the next volume or the next unit recorded.
    preferences->setShouldOverrideSoundVolume(true);
    EXPECT_EQ(VNLStandInCallCount(kVNLAudioUnitSetParameter), parameters);
    EXPECT_EQ(VNLStandInCallCount(kVNLSndDoImmediate), commands);
    EXPECT_EQ(unitVolume(unit), 1.0f);
    EXPECT_TRUE(view->levels.empty());

    AudioUnit second = makeOutputUnit();
    ASSERT_EQ(AudioOutputUnitStart(second), noErr);
    EXPECT_EQ(unitVolume(second), 0.0f);
    EXPECT_EQ(unitVolume(unit), 1.0f);
    AudioComponentInstanceDispose(second);
}

TEST_F(Volume, AUnitRecordedTwiceGetsItTwiceAndOneStopRemovesBoth)
{
    preferences->setShouldOverrideSoundVolume(true);
    ASSERT_EQ(AudioOutputUnitStart(unit), noErr);
    uint64_t parameters = VNLStandInCallCount(kVNLAudioUnitSetParameter);
    preferences->setSoundVolume(0.5f);
    EXPECT_EQ(VNLStandInCallCount(kVNLAudioUnitSetParameter) - parameters, 2u);

    ASSERT_EQ(AudioOutputUnitStop(unit), noErr);
    parameters = VNLStandInCallCount(kVNLAudioUnitSetParameter);
    preferences->setSoundVolume(0.25f);
    EXPECT_EQ(VNLStandInCallCount(kVNLAudioUnitSetParameter), parameters);
    EXPECT_EQ(unitVolume(unit), 0.5f);
}

TEST_F(Volume, ADisposedChannelGetsNoLaterCommand)
{
    preferences->setShouldOverrideSoundVolume(true);
    ASSERT_EQ(SndDisposeChannel(channel, true), noErr);
    const uint64_t commands = VNLStandInCallCount(kVNLSndDoImmediate);
    preferences->setSoundVolume(0.5f);
    EXPECT_EQ(VNLStandInCallCount(kVNLSndDoImmediate), commands);
    EXPECT_TRUE(log.lines().empty());
    channel = nullptr;
}

TEST_F(Volume, AUnitDisposedWithoutAStopStaysAndEachFailureIsLogged)
{
    preferences->setShouldOverrideSoundVolume(true);
    AudioUnit disposed = makeOutputUnit();
    ASSERT_EQ(AudioOutputUnitStart(disposed), noErr);
    ASSERT_EQ(AudioComponentInstanceDispose(disposed), noErr);
    preferences->setSoundVolume(0.5f);
    preferences->setSoundVolume(0.25f);
    const std::string failure = "Can't change volume of AudioOutputUnit: " + std::to_string(badComponentInstance);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{failure, failure}));
    // The walk went on past the failure.
    EXPECT_EQ(channelVolume(channel), 64u << 16 | 64u);
    EXPECT_EQ(view->levels, (std::vector<int>{50, 25}));
}

TEST_F(Volume, AFailedChannelCommandIsLoggedWithItsCode)
{
    preferences->setShouldOverrideSoundVolume(true);
    // Recorded, then disposed of behind the patches' back.
    SndChannelPtr unknown = makeChannel();
    ASSERT_EQ(gReentry_SndDisposeChannelOriginal(unknown, true), noErr);
    preferences->setSoundVolume(0.5f);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Can't mute AudioOutputUnit: -205"}));
}

TEST_F(Volume, AViewThatIsGoneIsSkippedAlsoWhenItGoesDuringTheWalk)
{
    preferences->setShouldOverrideSoundVolume(true);
    auto second = std::make_shared<FakeRealView>();
    auto third = std::make_shared<FakeRealView>();
    preferences->addRealView(second);
    preferences->addRealView(third);
    // The host releases the third view from inside the first view's call.
    std::weak_ptr<FakeRealView> thirdWatch = third;
    view->onLevel = [&] { third.reset(); };
    preferences->setSoundVolume(0.5f);
    EXPECT_TRUE(thirdWatch.expired());
    EXPECT_EQ(second->levels, std::vector<int>{50});

    // A view that removed itself gets nothing more; a duplicate goes with one removal.
    preferences->addRealView(second);
    preferences->removeRealView(second.get());
    view->onLevel = nullptr;
    preferences->setSoundVolume(0.25f);
    EXPECT_EQ(second->levels, std::vector<int>{50});
    EXPECT_EQ(view->levels, (std::vector<int>{50, 25}));
}

TEST(VolumeBeforeSoundPatches, AnAddAppliesTheVolumeButRecordsNothing)
{
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    preferences->setShouldOverrideSoundVolume(true);
    preferences->setSoundVolume(0.5f);
    AudioUnit unit = makeOutputUnit();
    preferences->addAudioUnit(unit);
    EXPECT_EQ(unitVolume(unit), 0.5f);
    preferences->setSoundVolume(0.25f);
    EXPECT_EQ(unitVolume(unit), 0.5f);
    AudioComponentInstanceDispose(unit);
}

// The unit is recorded, and while its volume is being applied the host changes the volume: the
// unit must end with the new volume, not the one its own call read.
TEST(VolumeWhileRecording, AUnitRecordedWhileTheVolumeChangesEndsWithTheCurrentVolume)
{
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    ASSERT_TRUE(preferences->overrideSoundVolume());
    preferences->setShouldOverrideSoundVolume(true);
    preferences->setSoundVolume(0.8f);
    struct Change {
        QZVNLPreferences* preferences;
        bool done = false;
    } change{preferences};
    VNLSetAudioUnitParameterObserver(
        [](AudioUnit, AudioUnitParameterID, AudioUnitParameterValue value, void* context) {
            auto* change = static_cast<Change*>(context);
            if (value == 0.8f && !std::exchange(change->done, true))
                change->preferences->setSoundVolume(0.2f);
        },
        &change);
    AudioUnit unit = makeOutputUnit();
    ASSERT_EQ(AudioOutputUnitStart(unit), noErr);
    VNLSetAudioUnitParameterObserver(nullptr, nullptr);
    EXPECT_TRUE(change.done);
    EXPECT_EQ(unitVolume(unit), 0.2f);
    AudioComponentInstanceDispose(unit);
}

} // namespace
