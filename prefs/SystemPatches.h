// The replacement functions of the patched system functions and their re-entry pointers. A set
// re-entry pointer means its function is patched; a replacement calls the unpatched code only
// through it. Replacements run on whatever thread calls the patched function, also while the
// process exits: nothing they touch has a static destructor.
#pragma once

#include <Vantorel/System/Appearance.h>
#include <Vantorel/System/AudioUnit.h>
#include <Vantorel/System/Files.h>
#include <Vantorel/System/Sound.h>

#include <atomic>
#include <string>

extern OSStatus (*gReentry_SetThemeCursorOriginal)(ThemeCursor);
extern OSStatus (*gReentry_AudioOutputUnitStartOriginal)(AudioUnit);
extern OSStatus (*gReentry_AudioOutputUnitStopOriginal)(AudioUnit);
extern OSErr (*gReentry_SndNewChannelOriginal)(SndChannelPtr*, SInt16, SInt32, SndCallBackUPP);
extern OSErr (*gReentry_SndDisposeChannelOriginal)(SndChannelPtr, Boolean);
extern OSErr (*gReentry_SndDoCommandOriginal)(SndChannelPtr, const SndCommand*, Boolean);
extern OSErr (*gReentry_FSMakeFSRefUnicodeOriginal)(const FSRef*, UniCharCount, const UniChar*, TextEncoding, FSRef*);

OSStatus LocalSetThemeCursor(ThemeCursor inCursor);
OSStatus LocalAudioOutputUnitStart(AudioUnit ci);
OSStatus LocalAudioOutputUnitStop(AudioUnit ci);
OSErr LocalSndNewChannel(SndChannelPtr* chan, SInt16 synth, SInt32 init, SndCallBackUPP userRoutine);
OSErr LocalSndDisposeChannel(SndChannelPtr chan, Boolean quietNow);
OSErr LocalSndDoCommand(SndChannelPtr chan, const SndCommand* cmd, Boolean noWait);
OSErr LocalFSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                              TextEncoding textEncodingHint, FSRef* newRef);

// The re-entry pointer as the patcher published it (null while unpatched).
template <class Function>
Function* reentryOf(Function*& pointer)
{
    return std::atomic_ref<Function*>(pointer).load(std::memory_order_acquire);
}

namespace SystemPatches {

// The folder that holds the users' home folders ("/home" unless set). The folder redirection
// looks only inside it: at the folder itself or below it, never at a sibling that merely begins
// with the same characters. A path longer than the system's limit is refused (answers false).
bool setUserFoldersRoot(const std::string& root);
std::string userFoldersRoot();

} // namespace SystemPatches
