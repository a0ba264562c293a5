// The support and cache folder redirection, over a temporary root of the users' folders.
#include "PreferencesFixtures.h"
#include "prefs/SystemPatches.h"

#include <Vantorel/System/Files.h>
#include <Vantorel/System/StandInRecord.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

const std::string hostIdentifier = "org.vantorel.test.host";

std::optional<std::string> pathOf(const FSRef& ref)
{
    UInt8 path[1024];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(path));
}

class FolderRedirection : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SystemPatches::setUserFoldersRoot(folder / "home"));
        folder.makeFolder("home/alice/Library/Caches");
        folder.makeFolder("home/alice/Library/Application Support");
        folder.makeFolder("home/bob/Library");
        folder.makeFolder("home2/alice/Library/Caches");
        folder.makeFolder("Library/Caches");
        previousBundle = NSBundle::setMainBundle(makeHostBundle(folder, "Host", hostIdentifier));
        ASSERT_TRUE(preferences->overrideCreateDirectory());
        preferences->setShouldOverrideFSMakeFSRef(true);
    }
    void TearDown() override
    {
        NSBundle::setMainBundle(previousBundle);
        SystemPatches::setUserFoldersRoot("/home");
    }

    // The plug-in's call: the named child of the parent folder.
    OSErr request(const std::string& parent, const std::u16string& name, FSRef* result) const
    {
        FSRef parentRef{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(parent.c_str()), &parentRef, nullptr), noErr) << parent;
        return FSMakeFSRefUnicode(&parentRef, name.size(), reinterpret_cast<const UniChar*>(name.data()),
                                  kTextEncodingUnknown, result);
    }

    TemporaryFolder folder;
    std::shared_ptr<NSBundle> previousBundle;
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
};

TEST_F(FolderRedirection, LandsInTheHostsOwnSubfolderMadeOnceThenFound)
{
    struct Case {
        std::string parent;
        std::u16string name;
        std::string expected;
        bool creates;
    } cases[] = {
        {"home/alice/Library", u"Caches", "home/alice/Library/Caches/" + hostIdentifier, true},
        {"home/alice/Library", u"Caches", "home/alice/Library/Caches/" + hostIdentifier, false},
        {"home/alice/Library", u"caches", "home/alice/Library/Caches/" + hostIdentifier, false},
        {"home/alice/Library", u"APPLICATION SUPPORT", "home/alice/Library/Application Support/" + hostIdentifier, true},
        {"home/alice/Library", u"Application Support", "home/alice/Library/Application Support/" + hostIdentifier, false},
        // The host's own subfolder is not redirected again: its name does not match.
        {"home/alice/Library/Application Support", std::u16string(hostIdentifier.begin(), hostIdentifier.end()),
         "home/alice/Library/Application Support/" + hostIdentifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent + " / " + std::string(c.name.begin(), c.name.end()));
        const uint64_t created = VNLStandInCallCount(kVNLFSCreateDirectoryUnicode);
        FSRef result{};
        EXPECT_EQ(request(folder / c.parent, c.name, &result), noErr);
        EXPECT_EQ(pathOf(result), folder / c.expected);
        EXPECT_EQ(VNLStandInCallCount(kVNLFSCreateDirectoryUnicode) - created, c.creates ? 1u : 0u);
        EXPECT_TRUE(std::filesystem::is_directory(folder / c.expected));
    }
}

// Each of these gets exactly what the unpatched function answers for the same request.
TEST_F(FolderRedirection, FallsBackToTheUnpatchedAnswerWhereItDoesNotApply)
{
    struct Case {
        const char* what;
        std::string parent;
        std::u16string name;
        OSErr expected;
        std::string expectedPath;
    } cases[] = {
        {"outside the users' folders", "Library", u"Caches", noErr, "Library/Caches"},
        {"a sibling of the root that begins like it", "home2/alice/Library", u"Caches", noErr,
         "home2/alice/Library/Caches"},
        {"another name", "home/alice/Library", u"Preferences", fnfErr, ""},
        {"a longer name", "home/alice/Library", u"Caches2", fnfErr, ""},
        {"no Caches folder", "home/bob/Library", u"Caches", fnfErr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FSRef result{};
        EXPECT_EQ(request(folder / c.parent, c.name, &result), c.expected);
        if (c.expected == noErr) {
            EXPECT_EQ(pathOf(result), folder / c.expectedPath);
        }
        EXPECT_FALSE(std::filesystem::exists(folder / (c.parent + "/Caches/" + hostIdentifier)));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "home/bob/Library/Caches"));
}

TEST_F(FolderRedirection, NeedsTheSwitchAndAnIdentifierThatFitsItsBuffer)
{
    struct Case {
        const char* what;
        bool switchOn;
        std::optional<std::string> identifier;
        // Whether the identifier got as far as a folder creation (which this file system refuses
        // for a name longer than 255 units).
        bool attemptsCreation;
    } cases[] = {
        {"switch off", false, hostIdentifier, false},
        {"no identifier", true, std::nullopt, false},
        {"510 units", true, std::string(510, 'i'), true},
        {"511 units", true, std::string(511, 'i'), false},
    };
    int bundles = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        preferences->setShouldOverrideFSMakeFSRef(c.switchOn);
        NSBundle::setMainBundle(makeHostBundle(folder, "Host" + std::to_string(bundles++), c.identifier));
        const uint64_t created = VNLStandInCallCount(kVNLFSCreateDirectoryUnicode);
        FSRef result{};
        EXPECT_EQ(request(folder / "home/alice/Library", u"Caches", &result), noErr);
        EXPECT_EQ(pathOf(result), folder / "home/alice/Library/Caches");
        EXPECT_EQ(VNLStandInCallCount(kVNLFSCreateDirectoryUnicode) - created, c.attemptsCreation ? 1u : 0u);
    }
}

TEST_F(FolderRedirection, ARequestWithANullPointerGoesStraightToTheUnpatchedFunction)
{
    FSRef parent{};
    const std::string library = folder / "home/alice/Library";
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(library.c_str()), &parent, nullptr), noErr);
    const uint64_t paths = VNLStandInCallCount(kVNLFSRefMakePath);
    FSRef result{};
    EXPECT_EQ(FSMakeFSRefUnicode(&parent, 6, nullptr, kTextEncodingUnknown, &result), paramErr);
    EXPECT_EQ(FSMakeFSRefUnicode(nullptr, 6, reinterpret_cast<const UniChar*>(u"Caches"), kTextEncodingUnknown, &result),
              paramErr);
    EXPECT_EQ(FSMakeFSRefUnicode(&parent, 6, reinterpret_cast<const UniChar*>(u"Caches"), kTextEncodingUnknown, nullptr),
              paramErr);
    EXPECT_EQ(VNLStandInCallCount(kVNLFSRefMakePath), paths);
    EXPECT_FALSE(std::filesystem::exists(folder / ("home/alice/Library/Caches/" + hostIdentifier)));
}

TEST_F(FolderRedirection, TheRootItselfCountsAndATrailingSlashIsIgnored)
{
    folder.makeFolder("home/Caches");
    ASSERT_TRUE(SystemPatches::setUserFoldersRoot(folder / "home/"));
    FSRef result{};
    EXPECT_EQ(request(folder / "home", u"Caches", &result), noErr);
    EXPECT_EQ(pathOf(result), folder / ("home/Caches/" + hostIdentifier));
    EXPECT_FALSE(SystemPatches::setUserFoldersRoot(std::string(5000, 'x')));
}

} // namespace
