#include "prefs/SystemPatches.h"

#include <Vantorel/Cocoa/NSBundle.h>
#include <Vantorel/QZVNLPreferences.h>

#include <cassert>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

OSStatus (*gReentry_SetThemeCursorOriginal)(ThemeCursor) = nullptr;
OSStatus (*gReentry_AudioOutputUnitStartOriginal)(AudioUnit) = nullptr;
OSStatus (*gReentry_AudioOutputUnitStopOriginal)(AudioUnit) = nullptr;
OSErr (*gReentry_SndNewChannelOriginal)(SndChannelPtr*, SInt16, SInt32, SndCallBackUPP) = nullptr;
OSErr (*gReentry_SndDisposeChannelOriginal)(SndChannelPtr, Boolean) = nullptr;
OSErr (*gReentry_SndDoCommandOriginal)(SndChannelPtr, const SndCommand*, Boolean) = nullptr;
OSErr (*gReentry_FSMakeFSRefUnicodeOriginal)(const FSRef*, UniCharCount, const UniChar*, TextEncoding, FSRef*) = nullptr;

namespace {

// Entered only through a patch, after the pointer was published; should one be called directly,
// the function itself is still unpatched.
template <class Function>
Function* original(Function*& pointer, Function* unpatched)
{
    Function* reentry = reentryOf(pointer);
    assert(reentry && "a replacement runs only once its function is patched");
    return reentry ? reentry : unpatched;
}

// ---- The users' folders root: a fixed buffer, so that nothing here needs a destructor.

static_assert(std::is_trivially_destructible_v<std::mutex>);
std::mutex rootLock;
char rootPath[PATH_MAX] = "/home";

// The buffer for the parent folder's path: a parent with a longer path is never redirected.
constexpr UInt32 parentPathSize = 255;
// The longest bundle identifier used as a folder name, in UTF-16 units.
constexpr size_t maxIdentifierLength = 510;

constexpr std::u16string_view redirectedNames[] = {u"Application Support", u"Caches"};

bool isUnderUserFolders(std::string_view path)
{
    const std::string root = SystemPatches::userFoldersRoot();
    if (path.substr(0, root.size()) != root)
        return false;
    return path.size() == root.size() || path[root.size()] == '/';
}

char16_t asciiLower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

bool isRedirectedName(UniCharCount length, const UniChar* name)
{
    for (std::u16string_view candidate : redirectedNames) {
        if (length != candidate.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < candidate.size() && same; ++i)
            same = asciiLower(name[i]) == asciiLower(candidate[i]);
        if (same)
            return true;
    }
    return false;
}

// UTF-8 as UTF-16; nothing for text that is not valid UTF-8.
std::optional<std::vector<UniChar>> utf16(std::string_view text)
{
    std::vector<UniChar> units;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return std::nullopt;
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        constexpr uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return std::nullopt;
        if (code >= 0x10000) {
            units.push_back(static_cast<UniChar>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<UniChar>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<UniChar>(code));
        }
        i += length;
    }
    return units;
}

// The host's own subfolder of the requested folder, found or made into newRef; false where the
// request is not one to redirect or a step fails.
bool redirectToHostFolder(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          TextEncoding textEncodingHint, FSRef* newRef)
{
    if (!QZVNLPreferences::sharedPreferences()->shouldOverrideFSMakeFSRef())
        return false;
    UInt8 parentPath[parentPathSize];
    if (FSRefMakePath(parentRef, parentPath, sizeof parentPath) != noErr)
        return false;
    if (!isUnderUserFolders(reinterpret_cast<const char*>(parentPath)) || !isRedirectedName(nameLength, name))
        return false;
    std::shared_ptr<NSBundle> host = NSBundle::mainBundle();
    std::optional<std::string> identifier = host ? host->bundleIdentifier() : std::nullopt;
    std::optional<std::vector<UniChar>> units = identifier ? utf16(*identifier) : std::nullopt;
    if (!units || units->size() > maxIdentifierLength)
        return false;
    UniChar folderName[maxIdentifierLength];
    std::copy(units->begin(), units->end(), folderName);
    const UniCharCount folderNameLength = units->size();

    auto* unpatched = original(gReentry_FSMakeFSRefUnicodeOriginal, FSMakeFSRefUnicode);
    FSRef folder;
    if (unpatched(parentRef, nameLength, name, kTextEncodingUnknown, &folder) != noErr)
        return false;
    if (unpatched(&folder, folderNameLength, folderName, textEncodingHint, newRef) == noErr)
        return true;
    return FSCreateDirectoryUnicode(&folder, folderNameLength, folderName, kFSCatInfoNone, nullptr, newRef, nullptr,
                                    nullptr)
        == noErr;
}

} // namespace

bool SystemPatches::setUserFoldersRoot(const std::string& root)
{
    std::string trimmed = root;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    if (trimmed == "/")
        trimmed.clear();
    if (trimmed.size() >= sizeof rootPath)
        return false;
    std::lock_guard<std::mutex> hold(rootLock);
    std::memcpy(rootPath, trimmed.c_str(), trimmed.size() + 1);
    return true;
}

std::string SystemPatches::userFoldersRoot()
{
    std::lock_guard<std::mutex> hold(rootLock);
    return rootPath;
}

// ---- Replacements

OSStatus LocalSetThemeCursor(ThemeCursor inCursor)
{
    if (inCursor == kThemeOpenHandCursor && QZVNLPreferences::sharedPreferences()->shouldOverrideMouseCursor())
        return noErr;
    return original(gReentry_SetThemeCursorOriginal, SetThemeCursor)(inCursor);
}

OSStatus LocalAudioOutputUnitStart(AudioUnit ci)
{
    QZVNLPreferences::sharedPreferences()->addAudioUnit(ci);
    return original(gReentry_AudioOutputUnitStartOriginal, AudioOutputUnitStart)(ci);
}

OSStatus LocalAudioOutputUnitStop(AudioUnit ci)
{
    QZVNLPreferences::sharedPreferences()->removeAudioUnit(ci);
    return original(gReentry_AudioOutputUnitStopOriginal, AudioOutputUnitStop)(ci);
}

OSErr LocalSndNewChannel(SndChannelPtr* chan, SInt16 synth, SInt32 init, SndCallBackUPP userRoutine)
{
    const OSErr error = original(gReentry_SndNewChannelOriginal, SndNewChannel)(chan, synth, init, userRoutine);
    if (error != noErr)
        return error;
    QZVNLPreferences::sharedPreferences()->addSndChannel(*chan);
    return noErr;
}

OSErr LocalSndDisposeChannel(SndChannelPtr chan, Boolean quietNow)
{
    QZVNLPreferences::sharedPreferences()->removeSndChannel(chan);
    return original(gReentry_SndDisposeChannelOriginal, SndDisposeChannel)(chan, quietNow);
}

OSErr LocalSndDoCommand(SndChannelPtr chan, const SndCommand* cmd, Boolean noWait)
{
    return original(gReentry_SndDoCommandOriginal, SndDoCommand)(chan, cmd, noWait);
}

OSErr LocalFSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                              TextEncoding textEncodingHint, FSRef* newRef)
{
    // Nothing is read through a null pointer: such a request goes to the unpatched function as
    // it came.
    if (parentRef && name && newRef) {
        try {
            if (redirectToHostFolder(parentRef, nameLength, name, textEncodingHint, newRef))
                return noErr;
        } catch (...) {
            // Whatever failed on the way, the caller gets the unpatched answer.
        }
    }
    return original(gReentry_FSMakeFSRefUnicodeOriginal, FSMakeFSRefUnicode)(parentRef, nameLength, name,
                                                                            textEncodingHint, newRef);
}
