// The audio output units, Sound Manager channels and theme cursors, called as a plug-in calls
// them.
#include <Vantorel/System/Appearance.h>
#include <Vantorel/System/AudioUnit.h>
#include <Vantorel/System/Sound.h>
#include <Vantorel/System/StandInRecord.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Opens a unit of the first output component; the zero fields of the description match anything.
// The caller must dispose of the unit. The check is an EXPECT because ASSERT only works in
// functions returning void, so callers that depend on the unit check it themselves.
AudioUnit newUnit()
{
    AudioComponentDescription description{kAudioUnitType_Output, 0, 0, 0, 0};
    AudioComponent component = AudioComponentFindNext(nullptr, &description);
    AudioUnit unit = nullptr;
    EXPECT_EQ(AudioComponentInstanceNew(component, &unit), noErr);
    return unit;
}

// Reads the volume through getVolumeCmd, which stores its answer at the address carried in the
// command's last field. The start value makes a missing answer visible.
UInt32 channelVolume(SndChannelPtr channel)
{
    UInt32 volume = 0xDEADBEEF;
    SndCommand command{getVolumeCmd, 0, reinterpret_cast<long>(&volume)};
    EXPECT_EQ(SndDoImmediate(channel, &command), noErr);
    return volume;
}

TEST(AudioUnitModel, RunsAndKeepsItsVolumeUntilDisposed)
{
    AudioUnit unit = newUnit();
    ASSERT_NE(unit, nullptr);
    AudioUnitParameterValue volume = -1;
    EXPECT_EQ(AudioUnitGetParameter(unit, kHALOutputParam_Volume, kAudioUnitScope_Output, 0, &volume), noErr);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(AudioOutputUnitStart(unit), noErr);
    EXPECT_TRUE(VNLAudioUnitIsRunning(unit));
    EXPECT_EQ(AudioUnitSetParameter(unit, kHALOutputParam_Volume, kAudioUnitScope_Output, 0, 0.25f, 0), noErr);
    // Set in the output scope and read in the global one: both scopes reach the same volume.
    EXPECT_EQ(AudioUnitGetParameter(unit, kHALOutputParam_Volume, kAudioUnitScope_Global, 0, &volume), noErr);
    // An exact comparison works because 0.25 has an exact float representation.
    EXPECT_EQ(volume, 0.25f);
    EXPECT_EQ(AudioOutputUnitStop(unit), noErr);
    EXPECT_FALSE(VNLAudioUnitIsRunning(unit));
    EXPECT_EQ(AudioComponentInstanceDispose(unit), noErr);
}

TEST(AudioUnitModel, RefusesHandlesItDidNotMakeOrDisposedOf)
{
    AudioUnit disposed = newUnit();
    ASSERT_EQ(AudioComponentInstanceDispose(disposed), noErr);
    // Never read through: the fake points at nothing.
    auto* never = reinterpret_cast<AudioUnit>(static_cast<uintptr_t>(0x10));
    // A handle once valid, one never issued and null all get the same error from each call.
    for (AudioUnit unit : {disposed, never, static_cast<AudioUnit>(nullptr)}) {
        AudioUnitParameterValue volume = 0;
        EXPECT_EQ(AudioOutputUnitStart(unit), badComponentInstance);
        EXPECT_EQ(AudioOutputUnitStop(unit), badComponentInstance);
        EXPECT_EQ(AudioUnitSetParameter(unit, kHALOutputParam_Volume, kAudioUnitScope_Output, 0, 0.5f, 0),
                  badComponentInstance);
        EXPECT_EQ(AudioUnitGetParameter(unit, kHALOutputParam_Volume, kAudioUnitScope_Output, 0, &volume),
                  badComponentInstance);
        EXPECT_EQ(AudioComponentInstanceDispose(unit), badComponentInstance);
    }
    // A made-up non-null value, so the null afterwards shows that a failed call clears the result.
    AudioUnit unit = reinterpret_cast<AudioUnit>(0x1);
    EXPECT_EQ(AudioComponentInstanceNew(reinterpret_cast<AudioComponent>(0x20), &unit), badComponentInstance);
    EXPECT_EQ(unit, nullptr);
    // With nowhere to store the unit the answer is paramErr, although the component is null too.
    EXPECT_EQ(AudioComponentInstanceNew(nullptr, nullptr), paramErr);
}

TEST(AudioUnitModel, KnowsOnlyTheVolumeParameter)
{
    AudioUnit unit = newUnit();
    // The first two rows are the accepted addresses; each later row changes one part of an
    // accepted address and expects the error for that part. Setting and getting must agree on it.
    struct Case {
        AudioUnitParameterID parameter;
        AudioUnitScope scope;
        AudioUnitElement element;
        OSStatus expected;
    } cases[] = {
        {kHALOutputParam_Volume, kAudioUnitScope_Output, 0, noErr},
        {kHALOutputParam_Volume, kAudioUnitScope_Global, 0, noErr},
        {13, kAudioUnitScope_Output, 0, kAudioUnitErr_InvalidParameter},
        {kHALOutputParam_Volume, kAudioUnitScope_Input, 0, kAudioUnitErr_InvalidScope},
        {kHALOutputParam_Volume, kAudioUnitScope_Output, 1, kAudioUnitErr_InvalidElement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parameter << "/" << c.scope << "/" << c.element);
        AudioUnitParameterValue volume = 0;
        EXPECT_EQ(AudioUnitSetParameter(unit, c.parameter, c.scope, c.element, 0.5f, 0), c.expected);
        EXPECT_EQ(AudioUnitGetParameter(unit, c.parameter, c.scope, c.element, &volume), c.expected);
    }
    // The address is valid here, so the error is about the missing result pointer.
    EXPECT_EQ(AudioUnitGetParameter(unit, kHALOutputParam_Volume, kAudioUnitScope_Output, 0, nullptr), paramErr);
    AudioComponentInstanceDispose(unit);
}

TEST(AudioUnitModel, FindsTheOneOutputComponent)
{
    AudioComponentDescription output{kAudioUnitType_Output, 0, 0, 0, 0};
    AudioComponentDescription other{0x61756678 /* 'aufx' */, 0, 0, 0, 0};
    AudioComponent component = AudioComponentFindNext(nullptr, &output);
    EXPECT_NE(component, nullptr);
    // Searching on from the only match returns null, which is how a caller's loop over components
    // ends.
    EXPECT_EQ(AudioComponentFindNext(component, &output), nullptr);
    EXPECT_EQ(AudioComponentFindNext(nullptr, &other), nullptr);
    EXPECT_EQ(AudioComponentFindNext(nullptr, nullptr), nullptr);
}

TEST(AudioUnitModel, BoundsTheUnitsAProcessHolds)
{
    std::vector<AudioUnit> units;
    AudioComponentDescription description{kAudioUnitType_Output, 0, 0, 0, 0};
    AudioComponent component = AudioComponentFindNext(nullptr, &description);
    AudioUnit unit = nullptr;
    OSStatus status;
    // The 10000 stops the loop should no limit ever be reached; the status would then still be
    // noErr and the next check would fail.
    while ((status = AudioComponentInstanceNew(component, &unit)) == noErr && units.size() < 10000)
        units.push_back(unit);
    EXPECT_EQ(status, memFullErr);
    // Exactly 256 are counted from none held, so tests running earlier in this process must have
    // disposed of all their units.
    EXPECT_EQ(units.size(), 256u);
    // Giving back one unit makes room for exactly the kind of call that was just refused.
    ASSERT_EQ(AudioComponentInstanceDispose(units.back()), noErr);
    units.pop_back();
    EXPECT_EQ(AudioComponentInstanceNew(component, &unit), noErr);
    units.push_back(unit);
    for (AudioUnit held : units)
        AudioComponentInstanceDispose(held);
}

TEST(SoundChannelModel, KeepsItsVolumeThroughEitherCommandCall)
{
    // A null pointer on entry asks SndNewChannel to allocate the record itself.
    SndChannelPtr channel = nullptr;
    ASSERT_EQ(SndNewChannel(&channel, sampledSynth, 0, nullptr), noErr);
    ASSERT_NE(channel, nullptr);
    // The value packs two 16-bit volumes, one for each side, where 0x0100 is full volume. A new
    // channel starts at full on both, and 0x00800080 is half on both.
    EXPECT_EQ(channelVolume(channel), 0x01000100u);
    SndCommand half{volumeCmd, 0, 0x00800080};
    EXPECT_EQ(SndDoCommand(channel, &half, false), noErr);
    EXPECT_EQ(channelVolume(channel), 0x00800080u);
    // Zero is a volume like any other here, not a request to leave it alone.
    SndCommand quiet{volumeCmd, 0, 0};
    EXPECT_EQ(SndDoImmediate(channel, &quiet), noErr);
    EXPECT_EQ(channelVolume(channel), 0u);
    // Zero in the last field leaves the command no address for its answer.
    SndCommand noAnswer{getVolumeCmd, 0, 0};
    EXPECT_EQ(SndDoImmediate(channel, &noAnswer), paramErr);
    EXPECT_EQ(SndDoImmediate(channel, nullptr), paramErr);
    EXPECT_EQ(SndDisposeChannel(channel, true), noErr);
}

TEST(SoundChannelModel, UsesTheCallersRecordAndLeavesItToTheCaller)
{
    SndChannel record{};
    // A non-null pointer on entry makes SndNewChannel use this record instead of allocating one.
    SndChannelPtr channel = &record;
    ASSERT_EQ(SndNewChannel(&channel, sampledSynth, 0, nullptr), noErr);
    EXPECT_EQ(channel, &record);
    // The record was zeroed, so this queue length was filled in by the call.
    EXPECT_EQ(record.qLength, stdQLength);
    EXPECT_EQ(channelVolume(channel), 0x01000100u);
    // Disposing must not free a record on the caller's stack (the sanitizer build would say so).
    EXPECT_EQ(SndDisposeChannel(channel, false), noErr);
}

TEST(SoundChannelModel, RefusesChannelsItDidNotMakeOrDisposedOf)
{
    SndChannelPtr disposed = nullptr;
    ASSERT_EQ(SndNewChannel(&disposed, sampledSynth, 0, nullptr), noErr);
    ASSERT_EQ(SndDisposeChannel(disposed, false), noErr);
    // Readable memory of the right type that never went through SndNewChannel, so it has to be
    // refused by identity and not by its contents.
    SndChannel never{};
    SndCommand command{volumeCmd, 0, 0};
    for (SndChannelPtr channel : {disposed, &never, static_cast<SndChannelPtr>(nullptr)}) {
        EXPECT_EQ(SndDoCommand(channel, &command, false), badChannel);
        EXPECT_EQ(SndDoImmediate(channel, &command), badChannel);
        EXPECT_EQ(SndDisposeChannel(channel, false), badChannel);
    }
    EXPECT_EQ(SndNewChannel(nullptr, sampledSynth, 0, nullptr), paramErr);
}

TEST(ThemeCursor, SetsKnownCursorsAndRefusesOthers)
{
    // The rows depend on their order: a refused cursor leaves the one from the row before in
    // place. After the poof cursor is set, both the index just above it and 0xFFFFFFFF fail, and
    // the poof cursor stays current.
    struct Case {
        ThemeCursor cursor;
        OSStatus expected;
        ThemeCursor current;
    } cases[] = {
        {kThemeOpenHandCursor, noErr, kThemeOpenHandCursor},
        {kThemePoofCursor, noErr, kThemePoofCursor},
        {kThemePoofCursor + 1, themeBadCursorIndexErr, kThemePoofCursor},
        {0xFFFFFFFF, themeBadCursorIndexErr, kThemePoofCursor},
        {kThemeArrowCursor, noErr, kThemeArrowCursor},
    };
    // The count runs on across tests, so only the difference is compared.
    const uint64_t before = VNLStandInCallCount(kVNLSetThemeCursor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        EXPECT_EQ(SetThemeCursor(c.cursor), c.expected);
        EXPECT_EQ(VNLCurrentThemeCursor(), c.current);
    }
    // Refused calls count too: five rows, five calls.
    EXPECT_EQ(VNLStandInCallCount(kVNLSetThemeCursor) - before, std::size(cases));
}

TEST(StandInRecord, CountsEachStandInOnItsOwn)
{
    // Clears the counts left by other tests, which lets the checks below use absolute numbers.
    VNLStandInResetCallCounts();
    SetThemeCursor(kThemeArrowCursor);
    SndCommand command{nullCmd, 0, 0};
    // Calls on a null channel are counted although they cannot succeed.
    SndDoImmediate(nullptr, &command);
    SndDoImmediate(nullptr, &command);
    EXPECT_EQ(VNLStandInCallCount(kVNLSetThemeCursor), 1u);
    EXPECT_EQ(VNLStandInCallCount(kVNLSndDoImmediate), 2u);
    EXPECT_EQ(VNLStandInCallCount(kVNLSndDoCommand), 0u);
    // Values just outside either end of the enumeration answer 0.
    EXPECT_EQ(VNLStandInCallCount(static_cast<VNLStandInFunction>(-1)), 0u);
    EXPECT_EQ(VNLStandInCallCount(kVNLStandInFunctionCount), 0u);
}

} // namespace
