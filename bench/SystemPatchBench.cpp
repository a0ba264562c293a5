// The patched system functions against their limits: a cursor call that passes through the
// replacement against the same call through its re-entry pointer, and the volume applied to the
// recorded units and channels against the direct calls it makes.
#include <Vantorel/QZVNLPreferences.h>
#include <Vantorel/System/Appearance.h>
#include <Vantorel/System/AudioUnit.h>
#include <Vantorel/System/Sound.h>

#include "prefs/SystemPatches.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Recorded fills both of its lists to this length, so one round of the limit loop makes 64 unit
// calls and 64 channel calls.
constexpr int recordedCount = 64;

// Each benchmark below calls this before its timed loop, the limits too, so both sides of a pair
// run after the same two overrides were asked for.
QZVNLPreferences* patchedPreferences()
{
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    preferences->overrideMouseCursor();
    preferences->overrideSoundVolume();
    return preferences;
}

void BM_PatchedSetThemeCursor(benchmark::State& state)
{
    patchedPreferences();
    for (auto _ : state)
        benchmark::DoNotOptimize(SetThemeCursor(kThemeClosedHandCursor));
}
BENCHMARK(BM_PatchedSetThemeCursor);

void BM_PatchedSetThemeCursor_Limit(benchmark::State& state)
{
    patchedPreferences();
    // Fetched once, ahead of the loop, so that finding the pointer is not part of the measured
    // time.
    auto* original = reentryOf(gReentry_SetThemeCursorOriginal);
    for (auto _ : state)
        benchmark::DoNotOptimize(original(kThemeClosedHandCursor));
}
BENCHMARK(BM_PatchedSetThemeCursor_Limit);

// The open hand with the switch off: the replacement asks the preferences, then passes through.
void BM_PatchedSetThemeCursorOpenHand(benchmark::State& state)
{
    // Set explicitly, because the preferences object is shared and the switch may have been
    // changed before this benchmark runs.
    patchedPreferences()->setShouldOverrideMouseCursor(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(SetThemeCursor(kThemeOpenHandCursor));
}
BENCHMARK(BM_PatchedSetThemeCursorOpenHand);

void BM_PatchedSetThemeCursorOpenHand_Limit(benchmark::State& state)
{
    patchedPreferences();
    auto* original = reentryOf(gReentry_SetThemeCursorOriginal);
    for (auto _ : state)
        benchmark::DoNotOptimize(original(kThemeOpenHandCursor));
}
BENCHMARK(BM_PatchedSetThemeCursorOpenHand_Limit);

// Owns the units and channels it lists: the destructor disposes of each, so a copy would dispose
// of them a second time.
struct Recorded {
    std::vector<AudioUnit> units;
    std::vector<SndChannelPtr> channels;

    Recorded()
    {
        // Zero in the subtype and manufacturer fields matches any, so the search yields the first
        // output component.
        AudioComponentDescription description{kAudioUnitType_Output, 0, 0, 0, 0};
        AudioComponent component = AudioComponentFindNext(nullptr, &description);
        for (int i = 0; i < recordedCount; ++i) {
            AudioUnit unit = nullptr;
            AudioComponentInstanceNew(component, &unit);
            AudioOutputUnitStart(unit);
            units.push_back(unit);
            SndChannelPtr channel = nullptr;
            // Given a null pointer, SndNewChannel allocates the channel record itself, and
            // SndDisposeChannel releases it in the destructor.
            SndNewChannel(&channel, sampledSynth, 0, nullptr);
            channels.push_back(channel);
        }
    }
    ~Recorded()
    {
        for (AudioUnit unit : units) {
            AudioOutputUnitStop(unit);
            AudioComponentInstanceDispose(unit);
        }
        for (SndChannelPtr channel : channels)
            SndDisposeChannel(channel, true);
    }
};

void BM_SetSoundVolume(benchmark::State& state)
{
    QZVNLPreferences* preferences = patchedPreferences();
    preferences->setShouldOverrideSoundVolume(true);
    Recorded recorded;
    float volume = 0.5f;
    for (auto _ : state) {
        preferences->setSoundVolume(volume);
        volume = 1.0f - volume;
    }
    // The shared preferences outlive this benchmark, so the switch must not stay on for the next
    // one.
    preferences->setShouldOverrideSoundVolume(false);
}
BENCHMARK(BM_SetSoundVolume);

void BM_SetSoundVolume_Limit(benchmark::State& state)
{
    patchedPreferences();
    Recorded recorded;
    float volume = 0.5f;
    for (auto _ : state) {
        for (AudioUnit unit : recorded.units)
            AudioUnitSetParameter(unit, kHALOutputParam_Volume, kAudioUnitScope_Output, 0, volume, 0);
        // At 0.5 the level is 128, or 0x80, on a scale where 256 is full volume. The command
        // carries it twice, right channel in the upper half and left in the lower: 0x00800080.
        const auto level = static_cast<uint16_t>(volume * 256.0f);
        const SndCommand command{volumeCmd, 0, static_cast<long>(static_cast<uint32_t>(level) << 16 | level)};
        for (SndChannelPtr channel : recorded.channels)
            SndDoImmediate(channel, &command);
        volume = 1.0f - volume;
    }
}
BENCHMARK(BM_SetSoundVolume_Limit);

} // namespace
