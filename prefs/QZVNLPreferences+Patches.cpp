// The patch installers. Each patches its group once per process; a patch that failed is logged
// and tried again at the next call, and the plug-in load goes on without it.
#include <Vantorel/QZVNLPreferences.h>

#include <Vantorel/Cocoa/NSLog.h>
#include <Vantorel/System/FunctionPatch.h>

#include "prefs/SystemPatches.h"

namespace {

template <class Function>
bool isPatched(Function*& reentry)
{
    return reentryOf(reentry) != nullptr;
}

// Patches function unless its re-entry pointer is set already; answers whether it is patched.
template <class Function>
bool patch(Function* function, Function* replacement, Function*& reentry, const char* failure)
{
    if (isPatched(reentry))
        return true;
    const mach_error_t error = mach_override_ptr(reinterpret_cast<void*>(function),
                                                 reinterpret_cast<const void*>(replacement),
                                                 reinterpret_cast<void**>(&reentry));
    if (error != err_none) {
        NSLog("%s", failure);
        return false;
    }
    return true;
}

} // namespace

bool QZVNLPreferences::overrideMouseCursor()
{
    return patch(SetThemeCursor, LocalSetThemeCursor, gReentry_SetThemeCursorOriginal,
                 "Error overriding SetThemeCursor");
}

bool QZVNLPreferences::overrideCreateDirectory()
{
    return patch(FSMakeFSRefUnicode, LocalFSMakeFSRefUnicode, gReentry_FSMakeFSRefUnicodeOriginal,
                 "Error overriding FSMakeFSRefUnicode");
}

bool QZVNLPreferences::overrideSoundVolume()
{
    // Any of these set means the group was installed by an earlier call.
    if (isPatched(gReentry_AudioOutputUnitStartOriginal) || isPatched(gReentry_AudioOutputUnitStopOriginal)
        || isPatched(gReentry_SndDisposeChannelOriginal))
        return true;
    patch(AudioOutputUnitStart, LocalAudioOutputUnitStart, gReentry_AudioOutputUnitStartOriginal,
          "Error overriding AudioOutputUnitStart");
    patch(AudioOutputUnitStop, LocalAudioOutputUnitStop, gReentry_AudioOutputUnitStopOriginal,
          "Error overriding AudioOutputUnitStop");
    patch(SndNewChannel, LocalSndNewChannel, gReentry_SndNewChannelOriginal, "Error overriding SndNewChannel");
    patch(SndDisposeChannel, LocalSndDisposeChannel, gReentry_SndDisposeChannelOriginal,
          "Error overriding SndDisposeChannel");
    const bool commandsPatched = patch(SndDoCommand, LocalSndDoCommand, gReentry_SndDoCommandOriginal,
                                       "Error overriding SndDoCommand");
    makeSoundLists();
    return commandsPatched;
}
