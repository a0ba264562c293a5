#include "host/PluginBundle.h"

#include <plist/plist.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

// Metadata files are small; anything larger than this is not a bundle's Info.plist.
constexpr std::streamsize maxInfoSize = 1 << 20;

std::string readSmallFile(const std::string& path, std::streamsize limit)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::string bytes(static_cast<size_t>(limit), '\0');
    file.read(bytes.data(), limit);
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}

std::string stringValue(plist_t dict, const char* key)
{
    plist_t item = plist_dict_get_item(dict, key);
    if (!item || plist_get_node_type(item) != PLIST_STRING)
        return {};
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(item, &length);
    return text ? std::string(text, length) : std::string();
}

// The executable is a file name inside MacOS/, never a path leading elsewhere.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool isDirectory(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::unique_ptr<PluginBundle> PluginBundle::create(const std::string& path)
{
    if (path.empty() || !isDirectory(path))
        return nullptr;
    std::unique_ptr<PluginBundle> bundle(new PluginBundle(path));
    bundle->readInfo();
    return bundle;
}

PluginBundle::PluginBundle(std::string path) : path_(std::move(path)) {}

PluginBundle::~PluginBundle()
{
    // Dropping the object never unloads: code of a loaded plug-in may still be running.
}

void PluginBundle::readInfo()
{
    const std::string contents = path_ + "/Contents/";
    std::string info = readSmallFile(contents + "Info.plist", maxInfoSize);
    plist_t root = nullptr;
    if (!info.empty())
        plist_from_memory(info.data(), static_cast<uint32_t>(info.size()), &root);
    if (root && plist_get_node_type(root) == PLIST_DICT) {
        packageType_ = stringValue(root, "CFBundlePackageType");
        std::string executable = stringValue(root, "CFBundleExecutable");
        if (isPlainFileName(executable))
            executablePath_ = contents + "MacOS/" + executable;
    }
    if (root)
        plist_free(root);
    if (packageType_.empty()) {
        std::string pkgInfo = readSmallFile(contents + "PkgInfo", 8);
        if (pkgInfo.size() >= 4)
            packageType_ = pkgInfo.substr(0, 4);
    }
}

std::vector<uint8_t> PluginBundle::readExecutableHead(size_t limit) const
{
    if (executablePath_.empty())
        return {};
    // Non-blocking open and a regular-file check: a FIFO or device named as the executable must not
    // hang or feed the check.
    int fd = ::open(executablePath_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::vector<uint8_t> bytes;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes.resize(limit);
        size_t filled = 0;
        while (filled < limit) {
            ssize_t got = ::read(fd, bytes.data() + filled, limit - filled);
            if (got <= 0)
                break;
            filled += static_cast<size_t>(got);
        }
        bytes.resize(filled);
    }
    ::close(fd);
    return bytes;
}

bool PluginBundle::loadExecutable()
{
    if (handle_)
        return true;
    loadError_.clear();
    if (executablePath_.empty()) {
        loadError_ = "no executable";
        return false;
    }
    handle_ = ::dlopen(executablePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = ::dlerror();
        loadError_ = error ? error : "the loader refused the executable";
    }
    return handle_ != nullptr;
}

void PluginBundle::unloadExecutable()
{
    if (!handle_)
        return;
    ::dlclose(handle_);
    handle_ = nullptr;
}

void* PluginBundle::functionPointerForName(const char* name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}
