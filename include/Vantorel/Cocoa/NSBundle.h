// A bundle folder and its Info.plist. The main bundle is the host application's: an executable
// laid out as X.app/Contents/MacOS/exe belongs to the bundle X.app; any other executable's bundle
// is the folder it sits in, with no metadata. Tests can put another bundle in its place.
//
// The framework has a bundle of its own, found from the library's location: the folder
// Vantorel.bundle beside libVantorel (Contents/Info.plist, Contents/Resources), which the build
// lays out. Tests can put another bundle (or none) in its place.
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

    // The framework's own bundle; null when the folder is missing.
    static std::shared_ptr<NSBundle> frameworkBundle();
    // Replaces the framework's bundle (null: none at all, until resetFrameworkBundle). Answers
    // the one set before.
    static std::shared_ptr<NSBundle> setFrameworkBundle(std::shared_ptr<NSBundle> bundle);
    // Goes back to the bundle beside the library.
    static void resetFrameworkBundle();
    // The identifier the build writes into the framework's Info.plist.
    static constexpr const char* frameworkIdentifier = "org.vantorel.Vantorel";
    // The framework's or the main bundle, whichever has this identifier; null for neither.
    static std::shared_ptr<NSBundle> bundleWithIdentifier(const std::string& identifier);

    const std::string& bundlePath() const { return path; }
    // NAME.TYPE in the bundle's resources (Contents/Resources, or Resources of a bundle without
    // Contents) when it is a regular file; nothing otherwise.
    std::optional<std::string> pathForResourceOfType(const std::string& name, const std::string& type) const;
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
