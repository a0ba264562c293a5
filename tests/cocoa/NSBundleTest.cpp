/*
 * Builds small folder trees on disk and checks which bundle, resource or resolved path the library
 * finds in them. Most tests fill a TemporaryFolder, get a bundle by executable, path or
 * identifier, and compare the paths it reports; the framework test reads the built library's own
 * bundle instead. The main and the framework bundle are shared by the whole process, so tests that
 * replace them end with setMainBundle(nullptr) or resetFrameworkBundle(). A last test resolves
 * symbolic links with NSStringByResolvingSymlinksInPath, which shares nothing with the bundles.
 */
#include <Vantorel/Cocoa/NSBundle.h>
#include <Vantorel/Cocoa/NSPathUtilities.h>

#include "TemporaryFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// One string entry and one integer entry, so that a test can see the first kept and the second
// dropped.
const char* infoWithIdentifier = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleIdentifier</key><string>org.vantorel.test.host</string>
  <key>CFBundleVersion</key><integer>3</integer>
</dict></plist>
)";

TEST(NSBundle, AnApplicationLayoutMakesTheExecutablesBundle)
{
    TemporaryFolder folder;
    folder.writeFile("Host.app/Contents/Info.plist", infoWithIdentifier);
    folder.writeFile("Host.app/Contents/MacOS/host", "");
    folder.makeFolder("Host.app/Contents/PlugIns");
    // Tool.app has a valid Info.plist, so the missing identifier below comes from where the
    // executable lies and not from missing metadata.
    folder.writeFile("Tool.app/Contents/Info.plist", infoWithIdentifier);
    folder.writeFile("bin/tool", "");
    // One folder too deep: an executable counts as part of an application only directly in
    // Contents/MacOS.
    folder.writeFile("Tool.app/Contents/MacOS/Nested/tool", "");

    // The bundle lies three levels above the executable: host, then MacOS, then Contents are taken
    // off, which leaves Host.app.
    auto host = NSBundle::bundleForExecutable(folder / "Host.app/Contents/MacOS/host");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->bundlePath(), folder / "Host.app");
    EXPECT_EQ(host->bundleIdentifier(), "org.vantorel.test.host");
    EXPECT_EQ(host->builtInPlugInsPath(), folder / "Host.app/Contents/PlugIns");
    // Only string entries are kept.
    EXPECT_EQ(host->objectForInfoDictionaryKey("CFBundleVersion"), std::nullopt);

    // Outside the layout the bundle is the executable's folder, without metadata.
    for (const std::string& executable : {folder / "bin/tool", folder / "Tool.app/Contents/MacOS/Nested/tool"}) {
        SCOPED_TRACE(executable);
        auto bundle = NSBundle::bundleForExecutable(executable);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->bundlePath(), std::filesystem::path(executable).parent_path().string());
        EXPECT_EQ(bundle->bundleIdentifier(), std::nullopt);
        EXPECT_EQ(bundle->builtInPlugInsPath(), std::nullopt);
    }
}

TEST(NSBundle, HasNoPlugInsFolderWhereNoneExists)
{
    TemporaryFolder folder;
    // The property list breaks off inside a key. The bundle is still made, because its folder
    // exists, but it has no identifier.
    folder.writeFile("Bare.app/Contents/Info.plist", "<plist><dict><key>CFBundle");
    auto bare = NSBundle::bundleWithPath(folder / "Bare.app");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->builtInPlugInsPath(), std::nullopt);
    EXPECT_EQ(bare->bundleIdentifier(), std::nullopt);
    // A folder that does not exist gives no bundle at all, unlike one with unreadable metadata.
    EXPECT_EQ(NSBundle::bundleWithPath(folder / "Missing.app"), nullptr);
}

TEST(NSBundle, TestsCanReplaceTheMainBundle)
{
    TemporaryFolder folder;
    folder.writeFile("Host.app/Contents/Info.plist", infoWithIdentifier);
    // Kept for the whole test, to compare with the bundle that comes back once the replacement is
    // removed.
    auto own = NSBundle::mainBundle();
    ASSERT_NE(own, nullptr);
    // This test program is no application bundle: its bundle is its folder.
    EXPECT_EQ(own->bundleIdentifier(), std::nullopt);

    // The setter hands back the bundle it replaces. Comparing the pointers also shows that
    // mainBundle() had kept one object between the calls.
    auto previous = NSBundle::setMainBundle(NSBundle::bundleWithPath(folder / "Host.app"));
    EXPECT_EQ(previous, own);
    EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "org.vantorel.test.host");
    // Null does not leave the program without a main bundle; it drops the replacement, and the
    // program's own is found again. Only the paths are compared, so a newly made object would do
    // as well.
    NSBundle::setMainBundle(nullptr);
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), own->bundlePath());
}

// Reads a file whole, as raw bytes. A file that cannot be opened gives an empty string and no
// error, which is why the caller checks for empty content before it compares two files.
std::string contentsOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(NSBundle, TheFrameworkBundleLiesBesideTheLibraryWithThePlayerMovie)
{
    // Clears any replacement first, so that the result does not depend on which tests ran earlier
    // in this process.
    NSBundle::resetFrameworkBundle();
    auto framework = NSBundle::frameworkBundle();
    ASSERT_NE(framework, nullptr);
    const std::filesystem::path path = framework->bundlePath();
    EXPECT_EQ(path.filename(), "Vantorel.bundle");
    EXPECT_TRUE(std::filesystem::exists(path.parent_path() / "libVantorel.so")) << path;
    EXPECT_EQ(framework->bundleIdentifier(), NSBundle::frameworkIdentifier);
    EXPECT_EQ(NSBundle::bundleWithIdentifier(NSBundle::frameworkIdentifier), framework);
    const auto movie = framework->pathForResourceOfType("flv", "swf");
    ASSERT_TRUE(movie);
    const std::string bytes = contentsOf(*movie);
    EXPECT_FALSE(bytes.empty());
    // Written as a truth test, so that a mismatch does not print the bytes of both movies.
    EXPECT_TRUE(bytes == contentsOf(testpaths::sourceFile("flash/player/flv.swf")));
}

TEST(NSBundle, ResourcesAreRegularFilesOfTheResourcesFolder)
{
    TemporaryFolder folder;
    folder.writeFile("Host.app/Contents/Resources/flv.swf", "movie");
    folder.writeFile("Host.app/Contents/Resources/notes", "text");
    // A folder whose name looks like a resource; it must not be returned as one.
    folder.makeFolder("Host.app/Contents/Resources/folder.swf");
    // An ordinary folder keeps its resources in Resources directly, without Contents. The file of
    // the same name beside that folder is a decoy with other text.
    folder.writeFile("Plain/Resources/flv.swf", "plain");
    folder.writeFile("Plain/flv.swf", "beside");
    const auto app = NSBundle::bundleWithPath(folder / "Host.app");
    const auto plain = NSBundle::bundleWithPath(folder / "Plain");
    ASSERT_TRUE(app && plain);
    struct Case {
        // Refers to app or plain above, which outlive the table.
        const std::shared_ptr<NSBundle>& bundle;
        const char* name;
        // An empty type means the name is used as it is, without a dot: "notes" and "" find the
        // file notes.
        const char* type;
        std::optional<std::string> expected;
    } cases[] = {
        {app, "flv", "swf", folder / "Host.app/Contents/Resources/flv.swf"},
        {app, "notes", "", folder / "Host.app/Contents/Resources/notes"},
        {app, "folder", "swf", std::nullopt},
        {app, "missing", "swf", std::nullopt},
        {app, "", "swf", std::nullopt},
        {plain, "flv", "swf", folder / "Plain/Resources/flv.swf"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.name) + "." + row.type);
        EXPECT_EQ(row.bundle->pathForResourceOfType(row.name, row.type), row.expected);
    }
}

TEST(NSBundle, BundlesAreFoundByIdentifierAmongTheFrameworksAndTheMain)
{
    TemporaryFolder folder;
    folder.writeFile("Host.app/Contents/Info.plist", infoWithIdentifier);
    auto host = NSBundle::bundleWithPath(folder / "Host.app");
    NSBundle::setMainBundle(host);
    // The very object that was set is found, not a second bundle made for the same path.
    EXPECT_EQ(NSBundle::bundleWithIdentifier("org.vantorel.test.host"), host);
    EXPECT_EQ(NSBundle::bundleWithIdentifier("org.vantorel.unknown"), nullptr);

    // A test can take the framework's bundle away, or put another in its place.
    NSBundle::setFrameworkBundle(nullptr);
    // Here null does mean that there is no framework bundle, whereas a null main bundle brings the
    // program's own back. Only resetFrameworkBundle() undoes it.
    EXPECT_EQ(NSBundle::bundleWithIdentifier(NSBundle::frameworkIdentifier), nullptr);
    NSBundle::setFrameworkBundle(host);
    EXPECT_EQ(NSBundle::frameworkBundle(), host);
    NSBundle::resetFrameworkBundle();
    NSBundle::setMainBundle(nullptr);
    ASSERT_NE(NSBundle::bundleWithIdentifier(NSBundle::frameworkIdentifier), nullptr);
    EXPECT_EQ(std::filesystem::path(NSBundle::frameworkBundle()->bundlePath()).filename(), "Vantorel.bundle");
}

// Links are followed from left to right, and the part of a path that does not exist is kept as
// written. In "relative/.." the link becomes real/inner before ".." steps up, so the result is
// real; removing the two names as text would give the temporary folder itself.
TEST(NSPathUtilities, ResolvesLinksAsFarAsThePathExists)
{
    TemporaryFolder folder;
    folder.makeFolder("real/inner");
    std::filesystem::create_directory_symlink(folder / "real", folder / "link");
    // The target is relative, so it counts from the folder that holds the link and not from the
    // working directory.
    std::filesystem::create_directory_symlink("real/inner", folder / "relative");
    // The two links point at each other and never end; such a path must come back unchanged.
    std::filesystem::create_symlink(folder / "loop-b", folder / "loop-a");
    std::filesystem::create_symlink(folder / "loop-a", folder / "loop-b");
    // Takes three links to resolve: chain-0, chain-1 and link, with relative and absolute targets
    // mixed.
    std::filesystem::create_symlink("chain-1", folder / "chain-0");
    std::filesystem::create_symlink(folder / "link", folder / "chain-1");
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {folder / "link/inner", folder / "real/inner"},
        {folder / "relative", folder / "real/inner"},
        {folder / "chain-0/inner", folder / "real/inner"},
        {folder / "link/missing/Flash Player.plugin", folder / "real/missing/Flash Player.plugin"},
        {folder / "link/./inner/../inner", folder / "real/inner"},
        {folder / "relative/..", folder / "real"},
        {folder / "missing/../link", folder / "real"},
        {folder / "loop-a/x", folder / "loop-a/x"},
        {"relative/path", "relative/path"},
        {"", ""},
        {"/", "/"},
        {"//", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NSStringByResolvingSymlinksInPath(c.path), c.expected);
    }
}

} // namespace
