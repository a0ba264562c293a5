// The installers and the cursor and sound replacements, called as a plug-in calls the system.
#include "PatchableCode.h"
#include "PreferencesFixtures.h"
#include "prefs/SystemPatches.h"

#include <Vantorel/System/Appearance.h>
#include <Vantorel/System/StandInRecord.h>

#include <gtest/gtest.h>

namespace {

class SystemPatches : public testing::Test {
protected:
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    CapturedLog log;
};

TEST_F(SystemPatches, EachInstallerPatchesOnceAndAnswersYesAfterwards)
{
    ASSERT_TRUE(preferences->overrideMouseCursor());
    ASSERT_TRUE(preferences->overrideSoundVolume());
    ASSERT_TRUE(preferences->overrideCreateDirectory());
    const auto cursorEntry = patchable::padAndEntry(SetThemeCursor);
    const auto reentry = reentryOf(gReentry_SetThemeCursorOriginal);
    EXPECT_TRUE(preferences->overrideMouseCursor());
    EXPECT_TRUE(preferences->overrideSoundVolume());
    EXPECT_TRUE(preferences->overrideCreateDirectory());
    EXPECT_EQ(patchable::padAndEntry(SetThemeCursor), cursorEntry);
    EXPECT_EQ(reentryOf(gReentry_SetThemeCursorOriginal), reentry);
    EXPECT_NE(reentryOf(gReentry_AudioOutputUnitStartOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_AudioOutputUnitStopOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_SndNewChannelOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_SndDisposeChannelOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_SndDoCommandOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_FSMakeFSRefUnicodeOriginal), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

OSStatus (*foreignCursorReentry)(ThemeCursor) = nullptr;
OSStatus foreignCursor(ThemeCursor cursor) { return foreignCursorReentry(cursor); }

// Someone else patched the function first: the patch fails, is logged, and is tried again at the
// next call.
TEST_F(SystemPatches, AFailedPatchIsLoggedAndTriedAgain)
{
    ASSERT_EQ(patchable::patch<OSStatus(ThemeCursor)>(SetThemeCursor, foreignCursor, &foreignCursorReentry), err_none);
    EXPECT_FALSE(preferences->overrideMouseCursor());
    EXPECT_FALSE(preferences->overrideMouseCursor());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Error overriding SetThemeCursor", "Error overriding SetThemeCursor"}));
    EXPECT_EQ(reentryOf(gReentry_SetThemeCursorOriginal), nullptr);
    EXPECT_EQ(SetThemeCursor(kThemePointingHandCursor), noErr);
    EXPECT_EQ(VNLCurrentThemeCursor(), kThemePointingHandCursor);
}

OSErr (*foreignCommandReentry)(SndChannelPtr, const SndCommand*, Boolean) = nullptr;
OSErr foreignCommand(SndChannelPtr channel, const SndCommand* command, Boolean noWait)
{
    return foreignCommandReentry(channel, command, noWait);
}
OSStatus (*foreignStartReentry)(AudioUnit) = nullptr;
OSStatus foreignStart(AudioUnit unit) { return foreignStartReentry(unit); }

TEST_F(SystemPatches, TheSoundGroupAnswersForItsCommandPatchAndPatchesTheRest)
{
    ASSERT_EQ(patchable::patch<OSErr(SndChannelPtr, const SndCommand*, Boolean)>(SndDoCommand, foreignCommand,
                                                                                 &foreignCommandReentry),
              err_none);
    EXPECT_FALSE(preferences->overrideSoundVolume());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error overriding SndDoCommand"});
    EXPECT_NE(reentryOf(gReentry_AudioOutputUnitStartOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_SndDisposeChannelOriginal), nullptr);
    // The lists exist: a channel made now is recorded and gets the volume.
    preferences->setShouldOverrideSoundVolume(true);
    SndChannelPtr channel = makeChannel();
    preferences->setSoundVolume(0.5f);
    EXPECT_EQ(channelVolume(channel), 128u << 16 | 128u);
    // The group counts as installed: the failed patch is not tried again.
    EXPECT_TRUE(preferences->overrideSoundVolume());
    EXPECT_EQ(log.lines().size(), 1u);
    SndDisposeChannel(channel, true);
}

TEST_F(SystemPatches, AFailureInsideTheSoundGroupDoesNotStopTheOthers)
{
    ASSERT_EQ(patchable::patch<OSStatus(AudioUnit)>(AudioOutputUnitStart, foreignStart, &foreignStartReentry), err_none);
    EXPECT_TRUE(preferences->overrideSoundVolume());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error overriding AudioOutputUnitStart"});
    EXPECT_EQ(reentryOf(gReentry_AudioOutputUnitStartOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_AudioOutputUnitStopOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_SndNewChannelOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_SndDisposeChannelOriginal), nullptr);
    EXPECT_NE(reentryOf(gReentry_SndDoCommandOriginal), nullptr);
}

TEST_F(SystemPatches, OnlyTheOpenHandCursorIsSuppressedAndOnlyWhileTheSwitchIsOn)
{
    struct Case {
        bool patched;
        bool switchOn;
        ThemeCursor cursor;
        OSStatus expected;
        ThemeCursor current;
        bool reached;
    } cases[] = {
        {false, true, kThemeOpenHandCursor, noErr, kThemeOpenHandCursor, true},
        {true, false, kThemeOpenHandCursor, noErr, kThemeOpenHandCursor, true},
        {true, true, kThemeArrowCursor, noErr, kThemeArrowCursor, true},
        {true, true, kThemeOpenHandCursor, noErr, kThemeArrowCursor, false},
        {true, true, kThemeClosedHandCursor, noErr, kThemeClosedHandCursor, true},
        {true, true, kThemePoofCursor + 1, themeBadCursorIndexErr, kThemeClosedHandCursor, true},
        {true, false, kThemePoofCursor + 1, themeBadCursorIndexErr, kThemeClosedHandCursor, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "patched " << c.patched << " switch " << c.switchOn << " cursor " << c.cursor);
        if (c.patched) {
            ASSERT_TRUE(preferences->overrideMouseCursor());
        }
        preferences->setShouldOverrideMouseCursor(c.switchOn);
        const uint64_t reached = VNLStandInCallCount(kVNLSetThemeCursor);
        EXPECT_EQ(SetThemeCursor(c.cursor), c.expected);
        EXPECT_EQ(VNLCurrentThemeCursor(), c.current);
        EXPECT_EQ(VNLStandInCallCount(kVNLSetThemeCursor) - reached, c.reached ? 1u : 0u);
    }
}

TEST_F(SystemPatches, SoundCallsAnswerWhatTheSystemAnswers)
{
    ASSERT_TRUE(preferences->overrideSoundVolume());
    AudioUnit unit = makeOutputUnit();
    EXPECT_EQ(AudioOutputUnitStart(unit), noErr);
    EXPECT_TRUE(VNLAudioUnitIsRunning(unit));
    EXPECT_EQ(AudioOutputUnitStop(unit), noErr);
    EXPECT_FALSE(VNLAudioUnitIsRunning(unit));
    SndChannelPtr channel = nullptr;
    EXPECT_EQ(SndNewChannel(&channel, sampledSynth, 0, nullptr), noErr);
    SndCommand command{volumeCmd, 0, 0x00200020};
    EXPECT_EQ(SndDoCommand(channel, &command, false), noErr);
    EXPECT_EQ(channelVolume(channel), 0x00200020u);
    EXPECT_EQ(SndDisposeChannel(channel, false), noErr);
    EXPECT_EQ(SndDisposeChannel(channel, false), badChannel);
    EXPECT_EQ(SndDoCommand(channel, &command, false), badChannel);
    EXPECT_EQ(SndNewChannel(nullptr, sampledSynth, 0, nullptr), paramErr);
    EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
}

// A start that fails is recorded all the same; a channel that could not be made is not.
TEST_F(SystemPatches, AFailedStartIsRecordedAndAFailedChannelIsNot)
{
    ASSERT_TRUE(preferences->overrideSoundVolume());
    preferences->setShouldOverrideSoundVolume(true);
    auto* unknown = reinterpret_cast<AudioUnit>(static_cast<uintptr_t>(0x40));
    EXPECT_EQ(AudioOutputUnitStart(unknown), badComponentInstance);

    SndChannel record{};
    SndChannelPtr channel = &record;
    ASSERT_EQ(SndNewChannel(&channel, sampledSynth, 0, nullptr), noErr);
    // The same record again: refused by the system, so not recorded a second time.
    SndChannelPtr again = &record;
    EXPECT_EQ(SndNewChannel(&again, sampledSynth, 0, nullptr), memFullErr);

    const uint64_t commands = VNLStandInCallCount(kVNLSndDoImmediate);
    preferences->setSoundVolume(0.5f);
    EXPECT_EQ(VNLStandInCallCount(kVNLSndDoImmediate) - commands, 1u);
    const std::string failure = "Can't change volume of AudioOutputUnit: " + std::to_string(badComponentInstance);
    // Once when it was recorded (the switch is on), once by the walk.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{failure, failure}));
    SndDisposeChannel(channel, true);
}

} // namespace
