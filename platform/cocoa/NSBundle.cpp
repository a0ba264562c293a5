/*
 * Finds bundles on disk by their folder layout and hands them out as shared objects. The strings
 * of Info.plist are read once, in the constructor, and key lookups answer from that copy, while
 * resource and plug-in paths are checked on disk at each call. The main bundle and the framework's
 * bundle live in two process-wide slots that are filled on first request and can be replaced. One
 * mutex guards both slots and isn't recursive, so code that holds it must not call a method that
 * takes it.
 */
#include <Vantorel/Cocoa/NSBundle.h>

#include "platform/cocoa/InfoPlist.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <type_traits>
#include <utility>

namespace {

bool isFolder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string parentOf(const std::string& path)
{
    // "/a/b" gives "/a", while "/a" gives "/" and not an empty string, so climbing ends at the
    // root.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

std::string executablePath()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path short without an error, so a result that fills the whole buffer
    // counts as a failure too. The "/" returned then makes the root folder the main bundle's path.
    if (length <= 0 || static_cast<size_t>(length) == path.size())
        return "/";
    path.resize(static_cast<size_t>(length));
    return path;
}

// Never destroyed: the main bundle is asked for from any thread, also while the process exits.
static_assert(std::is_trivially_destructible_v<std::mutex>);
std::mutex mainBundleLock;

std::shared_ptr<NSBundle>& mainBundleSlot()
{
    static auto* slot = new std::shared_ptr<NSBundle>;
    return *slot;
}

// The framework's bundle: unset until first asked for (or after a reset), then the one found or
// set, null included.
struct FrameworkBundleSlot {
    bool known = false;
    std::shared_ptr<NSBundle> bundle;
};

FrameworkBundleSlot& frameworkBundleSlot()
{
    static auto* slot = new FrameworkBundleSlot;
    return *slot;
}

// The folder of the shared object this code was linked into.
std::string libraryFolder()
{
    // dladdr names the object that holds this function's own address. An empty answer tells
    // frameworkBundle() that there is nowhere to search.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&libraryFolder), &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    return parentOf(info.dli_fname);
}

bool isRegularFile(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

NSBundle::NSBundle(std::string bundlePath)
    : path(std::move(bundlePath))
{
    // Other folders are valid bundles too, but their info stays empty and each key lookup on them
    // gives nullopt.
    if (endsWith(path, ".app") || isFolder(path + "/Contents"))
        info = InfoPlist::strings(path + "/Contents/Info.plist");
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path)
{
    if (!isFolder(path))
        return nullptr;
    return std::shared_ptr<NSBundle>(new NSBundle(path));
}

std::shared_ptr<NSBundle> NSBundle::bundleForExecutable(const std::string& executablePath)
{
    const std::string folder = parentOf(executablePath);
    // "/opt/X.app/Contents/MacOS/X" has the folder "/opt/X.app/Contents/MacOS", and two steps up
    // give "/opt/X.app". An executable outside this layout gets its own folder as the bundle.
    if (endsWith(folder, "/Contents/MacOS")) {
        const std::string bundle = parentOf(parentOf(folder));
        if (endsWith(bundle, ".app"))
            return bundleWithPath(bundle);
    }
    return bundleWithPath(folder);
}

std::shared_ptr<NSBundle> NSBundle::mainBundle()
{
    std::lock_guard<std::mutex> hold(mainBundleLock);
    std::shared_ptr<NSBundle>& slot = mainBundleSlot();
    // A null slot means "not looked up", so setting null makes the next call search again.
    if (!slot)
        slot = bundleForExecutable(executablePath());
    return slot;
}

std::shared_ptr<NSBundle> NSBundle::setMainBundle(std::shared_ptr<NSBundle> bundle)
{
    std::lock_guard<std::mutex> hold(mainBundleLock);
    // Returns the slot as it was, null if nothing had been looked up; passing that value back
    // restores the earlier state.
    return std::exchange(mainBundleSlot(), std::move(bundle));
}

std::optional<std::string> NSBundle::builtInPlugInsPath() const
{
    const std::string plugIns = path + "/Contents/PlugIns";
    if (!endsWith(path, ".app") || !isFolder(plugIns))
        return std::nullopt;
    return plugIns;
}

std::optional<std::string> NSBundle::objectForInfoDictionaryKey(const std::string& key) const
{
    auto found = info.find(key);
    if (found == info.end())
        return std::nullopt;
    return found->second;
}

std::shared_ptr<NSBundle> NSBundle::frameworkBundle()
{
    std::lock_guard<std::mutex> hold(mainBundleLock);
    FrameworkBundleSlot& slot = frameworkBundleSlot();
    // The flag, not the pointer, tells whether the search was done, so a missing bundle is
    // remembered as null and not searched for again.
    if (!slot.known) {
        const std::string folder = libraryFolder();
        slot.bundle = folder.empty() ? nullptr : bundleWithPath(folder + "/Vantorel.bundle");
        slot.known = true;
    }
    return slot.bundle;
}

std::shared_ptr<NSBundle> NSBundle::setFrameworkBundle(std::shared_ptr<NSBundle> bundle)
{
    // This call takes the same mutex, so it has to finish before the lock below or the thread
    // would deadlock. It also marks the slot as known, which lets a null set here stand.
    std::shared_ptr<NSBundle> before = frameworkBundle();
    std::lock_guard<std::mutex> hold(mainBundleLock);
    frameworkBundleSlot().bundle = std::move(bundle);
    return before;
}

void NSBundle::resetFrameworkBundle()
{
    std::lock_guard<std::mutex> hold(mainBundleLock);
    frameworkBundleSlot() = FrameworkBundleSlot{};
}

std::shared_ptr<NSBundle> NSBundle::bundleWithIdentifier(const std::string& identifier)
{
    // The framework's bundle comes first and wins if both carry the same identifier.
    for (std::shared_ptr<NSBundle> bundle : {frameworkBundle(), mainBundle()})
        if (bundle && bundle->bundleIdentifier() == identifier)
            return bundle;
    return nullptr;
}

std::optional<std::string> NSBundle::pathForResourceOfType(const std::string& name, const std::string& type) const
{
    // With a Contents folder, "icon" of type "png" is sought at Contents/Resources/icon.png,
    // otherwise at Resources/icon.png; an empty type adds no dot.
    const std::string resources = isFolder(path + "/Contents") ? path + "/Contents/Resources" : path + "/Resources";
    const std::string file = resources + "/" + name + (type.empty() ? "" : "." + type);
    if (name.empty() || !isRegularFile(file))
        return std::nullopt;
    return file;
}
