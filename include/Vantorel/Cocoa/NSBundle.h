// A bundle folder and its Info.plist. The main bundle is the host application's: an executable
// laid out as X.app/Contents/MacOS/exe belongs to the bundle X.app; any other executable's bundle
// is the folder it sits in, with no metadata. Tests can put another bundle in its place.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

class NSBundle : public NSObject {
public:
    // Null when the path is not a folder.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);

    // The bundle an executable at this path belongs to, by the layout rule above.
    static std::shared_ptr<NSBundle> bundleForExecutable(const std::string& executablePath);

    // Safe on any thread.
    static std::shared_ptr<NSBundle> mainBundle();
    // Replaces the main bundle; null goes back to the process's own. Answers the one set before.
    static std::shared_ptr<NSBundle> setMainBundle(std::shared_ptr<NSBundle> bundle);

    const std::string& bundlePath() const { return path; }
    // CFBundleIdentifier of Info.plist; nothing when it has none.
    std::optional<std::string> bundleIdentifier() const { return objectForInfoDictionaryKey("CFBundleIdentifier"); }
    // Contents/PlugIns of an application bundle, when that folder exists.
    std::optional<std::string> builtInPlugInsPath() const;
    // A string entry of Info.plist (the entries of other types are not kept).
    std::optional<std::string> objectForInfoDictionaryKey(const std::string& key) const;

private:
    explicit NSBundle(std::string path);

    std::string path;
    std::map<std::string, std::string> info;
};
