// A plug-in bundle on disk, Name.plugin/Contents/ with Info.plist, PkgInfo and MacOS/<executable>,
// and the shared object it loads. Reading the metadata never runs plug-in code; only load() does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PluginBundle {
public:
    // Null when the path is not a folder.
    static std::unique_ptr<PluginBundle> create(const std::string& path);
    ~PluginBundle();

    PluginBundle(const PluginBundle&) = delete;
    PluginBundle& operator=(const PluginBundle&) = delete;

    // CFBundlePackageType of Info.plist, else the first four bytes of PkgInfo; empty when neither.
    const std::string& packageType() const { return packageType_; }
    // Contents/MacOS/<CFBundleExecutable>; empty when Info.plist names no usable executable.
    const std::string& executablePath() const { return executablePath_; }

    // Up to `limit` first bytes of the executable; empty when it cannot be read as a regular file.
    std::vector<uint8_t> readExecutableHead(size_t limit) const;

    bool loadExecutable();
    bool isExecutableLoaded() const { return handle_ != nullptr; }
    void unloadExecutable();
    // Null for a missing symbol or when nothing is loaded.
    void* functionPointerForName(const char* name) const;
    // Why the last loadExecutable failed, as the loader said it.
    const std::string& loadError() const { return loadError_; }

private:
    explicit PluginBundle(std::string path);
    void readInfo();

    std::string path_;
    std::string packageType_;
    std::string executablePath_;
    std::string loadError_;
    void* handle_ = nullptr;
};
