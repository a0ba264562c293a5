#include <Vantorel/System/Files.h>

#include <Vantorel/System/FunctionPatch.h>
#include <Vantorel/System/StandInRecord.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

constexpr size_t maxNameLength = 255;
constexpr uint32_t refMagic = 0x564E4C72; // 'VNLr'
// Every path a reference was made for stays interned; this bounds what a plug-in can make the
// process hold.
constexpr size_t maxInternedPaths = 1 << 16;

static_assert(sizeof(FSRef) == 80);

// Interned paths, never destroyed: stand-ins run on any thread, also while the process exits.
struct PathTable {
    std::vector<std::string> paths;
    std::unordered_map<std::string, uint32_t> indices;
};

static_assert(std::is_trivially_destructible_v<std::mutex>);
std::mutex tableLock;

PathTable& pathTable()
{
    static PathTable* table = new PathTable;
    return *table;
}

OSErr errorForErrno(int error)
{
    switch (error) {
    case ENOENT:
        return fnfErr;
    case ENOTDIR:
        return dirNFErr;
    case EACCES:
    case EPERM:
        return afpAccessDenied;
    case EEXIST:
        return dupFNErr;
    case ENAMETOOLONG:
        return bdNamErr;
    case ENOSPC:
        return dskFulErr;
    case EROFS:
        return wPrErr;
    case ENOMEM:
        return memFullErr;
    default:
        return ioErr;
    }
}

// Fills ref with the interned, resolved path of an existing object.
OSErr makeRef(const std::string& path, FSRef* ref, bool* isDirectory)
{
    char resolved[PATH_MAX];
    struct stat status;
    if (!realpath(path.c_str(), resolved) || stat(resolved, &status) != 0)
        return errorForErrno(errno);
    uint32_t index;
    {
        std::lock_guard<std::mutex> hold(tableLock);
        PathTable& table = pathTable();
        auto found = table.indices.find(resolved);
        if (found != table.indices.end())
            index = found->second;
        else if (table.paths.size() >= maxInternedPaths)
            return memFullErr;
        else {
            index = static_cast<uint32_t>(table.paths.size());
            table.paths.emplace_back(resolved);
            table.indices.emplace(resolved, index);
        }
    }
    if (isDirectory)
        *isDirectory = S_ISDIR(status.st_mode);
    if (ref) {
        std::memset(ref->hidden, 0, sizeof ref->hidden);
        std::memcpy(ref->hidden, &refMagic, sizeof refMagic);
        std::memcpy(ref->hidden + sizeof refMagic, &index, sizeof index);
    }
    return noErr;
}

// The path a reference names; nothing for a record that no reference call made.
std::optional<std::string> pathOf(const FSRef* ref)
{
    if (!ref)
        return std::nullopt;
    uint32_t magic, index;
    std::memcpy(&magic, ref->hidden, sizeof magic);
    std::memcpy(&index, ref->hidden + sizeof magic, sizeof index);
    std::lock_guard<std::mutex> hold(tableLock);
    const PathTable& table = pathTable();
    if (magic != refMagic || index >= table.paths.size())
        return std::nullopt;
    return table.paths[index];
}

// The folder a reference names, checked to be one still.
OSErr folderOf(const FSRef* ref, std::string& folder)
{
    std::optional<std::string> path = pathOf(ref);
    if (!path)
        return paramErr;
    struct stat status;
    if (stat(path->c_str(), &status) != 0)
        return errorForErrno(errno);
    if (!S_ISDIR(status.st_mode))
        return dirNFErr;
    folder = *path;
    return noErr;
}

void appendUTF8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A UTF-16 name as UTF-8, or bdNamErr for a name that is not one plain component: empty, too
// long, broken surrogates, NUL or "/" inside, "." or "..".
OSErr nameFromUTF16(UniCharCount length, const UniChar* units, std::string& name)
{
    if (!units)
        return paramErr;
    if (length == 0 || length > maxNameLength)
        return bdNamErr;
    name.clear();
    for (UniCharCount i = 0; i < length; ++i) {
        uint32_t code = units[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (code >= 0xD800 && code < 0xE000)
            return bdNamErr;
        if (code == 0 || code == '/')
            return bdNamErr;
        appendUTF8(name, code);
    }
    return name == "." || name == ".." ? OSErr(bdNamErr) : OSErr(noErr);
}

bool equalIgnoringASCIICase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// The entry of the folder that the name matches: exactly, else ignoring ASCII case (the first in
// byte order, so that the answer does not depend on the directory's order).
std::optional<std::string> matchingEntry(const std::string& folder, const std::string& name)
{
    struct stat status;
    const std::string exact = folder + "/" + name;
    if (lstat(exact.c_str(), &status) == 0)
        return name;
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return std::nullopt;
    std::optional<std::string> match;
    while (const dirent* entry = readdir(directory)) {
        if (equalIgnoringASCIICase(name, entry->d_name) && (!match || *match > entry->d_name))
            match = entry->d_name;
    }
    closedir(directory);
    return match;
}

// The parent folder and the validated name of a request on a folder's child.
OSErr childRequest(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, std::string& folder,
                   std::string& childName)
{
    OSErr error = folderOf(parentRef, folder);
    if (error != noErr)
        return error;
    return nameFromUTF16(nameLength, name, childName);
}

} // namespace

extern "C" {

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    VNLStandInRecordCall(kVNLFSPathMakeRef);
    if (!path || !ref)
        return paramErr;
    bool directory = false;
    OSErr error = makeRef(reinterpret_cast<const char*>(path), ref, &directory);
    if (error == noErr && isDirectory)
        *isDirectory = directory;
    return error;
}

VNL_PATCHABLE OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                                       TextEncoding textEncodingHint, FSRef* newRef)
{
    (void)textEncodingHint;
    VNLStandInRecordCall(kVNLFSMakeFSRefUnicode);
    if (!newRef)
        return paramErr;
    std::string folder, childName;
    OSErr error = childRequest(parentRef, nameLength, name, folder, childName);
    if (error != noErr)
        return error;
    std::optional<std::string> entry = matchingEntry(folder, childName);
    if (!entry)
        return fnfErr;
    return makeRef(folder + "/" + *entry, newRef, nullptr);
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    VNLStandInRecordCall(kVNLFSRefMakePath);
    std::optional<std::string> stored = pathOf(ref);
    if (!stored || !path)
        return paramErr;
    struct stat status;
    if (stat(stored->c_str(), &status) != 0)
        return errorForErrno(errno);
    if (stored->size() + 1 > maxPathSize)
        return pathTooLongErr;
    std::memcpy(path, stored->c_str(), stored->size() + 1);
    return noErr;
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpecPtr newSpec, UInt32* newDirID)
{
    (void)whichInfo;
    (void)catalogInfo;
    VNLStandInRecordCall(kVNLFSCreateDirectoryUnicode);
    if (newSpec)
        return paramErr;
    std::string folder, childName;
    OSErr error = childRequest(parentRef, nameLength, name, folder, childName);
    if (error != noErr)
        return error;
    if (matchingEntry(folder, childName))
        return dupFNErr;
    const std::string path = folder + "/" + childName;
    if (mkdir(path.c_str(), 0777) != 0)
        return errorForErrno(errno);
    struct stat status;
    if (newDirID && stat(path.c_str(), &status) == 0)
        *newDirID = static_cast<UInt32>(status.st_ino);
    return newRef ? makeRef(path, newRef, nullptr) : OSErr(noErr);
}

} // extern "C"
