#include "host/PluginBundle.h"

#include "platform/cocoa/InfoPlist.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

namespace {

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

bool readAt(int fd, void* buffer, size_t size, uint64_t offset)
{
    return ::pread(fd, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

bool liesWithin(uint64_t offset, uint64_t size, uint64_t fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

// The loader maps the segments the program headers name without comparing them with the file's
// size, and touching a page past the end of the file kills the process (SIGBUS). A truncated
// shared object is therefore refused here. Anything that is not a 64-bit ELF is left to the loader,
// which refuses it before mapping anything.
const char* truncationOfELF(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const char* problem = nullptr;
    struct stat status {};
    Elf64_Ehdr header {};
    if (::fstat(fd, &status) == 0 && readAt(fd, &header, sizeof header, 0)
        && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64) {
        auto fileSize = static_cast<uint64_t>(status.st_size);
        if (header.e_phentsize != sizeof(Elf64_Phdr)
            || !liesWithin(header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr), fileSize)) {
            problem = "its program headers lie outside the file";
        }
        for (uint16_t i = 0; !problem && i < header.e_phnum; ++i) {
            Elf64_Phdr segment {};
            if (!readAt(fd, &segment, sizeof segment, header.e_phoff + i * sizeof segment))
                problem = "its program headers cannot be read";
            else if (segment.p_type != PT_NULL && !liesWithin(segment.p_offset, segment.p_filesz, fileSize))
                problem = "the file is truncated: a segment lies outside it";
        }
    }
    ::close(fd);
    return problem;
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
    std::map<std::string, std::string> info = InfoPlist::strings(contents + "Info.plist");
    packageType_ = info["CFBundlePackageType"];
    const std::string& executable = info["CFBundleExecutable"];
    if (isPlainFileName(executable))
        executablePath_ = contents + "MacOS/" + executable;
    if (packageType_.empty()) {
        std::string pkgInfo = InfoPlist::readSmallFile(contents + "PkgInfo", 8);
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
    if (const char* problem = truncationOfELF(executablePath_)) {
        loadError_ = problem;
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
