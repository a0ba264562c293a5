#include <Vantorel/Cocoa/NSBundle.h>
#include <Vantorel/Cocoa/NSPathUtilities.h>

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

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
    folder.writeFile("Tool.app/Contents/Info.plist", infoWithIdentifier);
    folder.writeFile("bin/tool", "");
    folder.writeFile("Tool.app/Contents/MacOS/Nested/tool", "");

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
    folder.writeFile("Bare.app/Contents/Info.plist", "<plist><dict><key>CFBundle");
    auto bare = NSBundle::bundleWithPath(folder / "Bare.app");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->builtInPlugInsPath(), std::nullopt);
    EXPECT_EQ(bare->bundleIdentifier(), std::nullopt);
    EXPECT_EQ(NSBundle::bundleWithPath(folder / "Missing.app"), nullptr);
}

TEST(NSBundle, TestsCanReplaceTheMainBundle)
{
    TemporaryFolder folder;
    folder.writeFile("Host.app/Contents/Info.plist", infoWithIdentifier);
    auto own = NSBundle::mainBundle();
    ASSERT_NE(own, nullptr);
    // This test program is no application bundle: its bundle is its folder.
    EXPECT_EQ(own->bundleIdentifier(), std::nullopt);

    auto previous = NSBundle::setMainBundle(NSBundle::bundleWithPath(folder / "Host.app"));
    EXPECT_EQ(previous, own);
    EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "org.vantorel.test.host");
    NSBundle::setMainBundle(nullptr);
    EXPECT_EQ(NSBundle::mainBundle()->bundlePath(), own->bundlePath());
}

TEST(NSPathUtilities, ResolvesLinksAsFarAsThePathExists)
{
    TemporaryFolder folder;
    folder.makeFolder("real/inner");
    std::filesystem::create_directory_symlink(folder / "real", folder / "link");
    std::filesystem::create_directory_symlink("real/inner", folder / "relative");
    std::filesystem::create_symlink(folder / "loop-b", folder / "loop-a");
    std::filesystem::create_symlink(folder / "loop-a", folder / "loop-b");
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
