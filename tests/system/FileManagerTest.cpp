// The File Manager subset over a temporary folder, called as a plug-in calls it.
#include <Vantorel/System/Files.h>

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {

// The cast takes UniChar and char16_t to be the same 16-bit unit. The pointer is borrowed from
// name, so for a temporary string it is good only until the end of the full call expression.
const UniChar* units(const std::u16string& name)
{
    return reinterpret_cast<const UniChar*>(name.data());
}

// A failure is recorded with the path but does not stop the test, which goes on with whatever the
// reference then holds.
FSRef refFor(const std::string& path)
{
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return ref;
}

// Every error becomes nullopt, so a comparison with an expected path fails cleanly and the
// unfilled buffer is not read.
std::optional<std::string> pathOf(const FSRef& ref)
{
    UInt8 path[1024];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(path));
}

// The length passed is in UTF-16 units, not characters: U+1F600 counts as two.
OSErr childRef(const FSRef& parent, const std::u16string& name, FSRef* child)
{
    return FSMakeFSRefUnicode(&parent, name.size(), units(name), kTextEncodingUnknown, child);
}

// Leaves out the catalog information, the FSSpec and the directory ID; tests that need one of
// those call FSCreateDirectoryUnicode themselves.
OSErr createFolder(const FSRef& parent, const std::u16string& name, FSRef* made)
{
    return FSCreateDirectoryUnicode(&parent, name.size(), units(name), kFSCatInfoNone, nullptr, made, nullptr, nullptr);
}

class FileManager : public testing::Test {
protected:
    // googletest builds a new fixture object for each test, so the names one test creates do not
    // meet those of another.
    TemporaryFolder folder;
};

TEST_F(FileManager, MakesReferencesOfExistingObjectsOnly)
{
    folder.writeFile("file", "x");
    // 2 is neither answer the call may give, so the first check also shows that the flag was
    // written at all.
    Boolean isDirectory = 2;
    FSRef ref{};
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.path().c_str()), &ref, &isDirectory), noErr);
    EXPECT_EQ(isDirectory, 1);
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((folder / "file").c_str()), &ref, &isDirectory), noErr);
    EXPECT_EQ(isDirectory, 0);
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((folder / "missing").c_str()), &ref, nullptr), fnfErr);
    EXPECT_EQ(FSPathMakeRef(nullptr, &ref, nullptr), paramErr);
    // The root folder exists, so paramErr here can come only from the missing reference.
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/"), nullptr, nullptr), paramErr);
}

TEST_F(FileManager, AnswersTheResolvedPathWhenItFits)
{
    folder.makeFolder("real/inner");
    // The reference is made through the link but has to read back as the path of the real folder.
    std::filesystem::create_directory_symlink(folder / "real", folder / "link");
    FSRef ref = refFor(folder / "link/inner");
    EXPECT_EQ(pathOf(ref), folder / "real/inner");

    const std::string expected = folder / "real/inner";
    // One byte more than the path, for the terminating zero. The 'x' filling makes the comparison
    // below fail if that zero is not written.
    std::string buffer(expected.size() + 1, 'x');
    auto* bytes = reinterpret_cast<UInt8*>(buffer.data());
    // A size equal to the path's length leaves no room for the terminator, so it is refused; one
    // byte more is an exact fit.
    EXPECT_EQ(FSRefMakePath(&ref, bytes, static_cast<UInt32>(expected.size())), pathTooLongErr);
    EXPECT_EQ(FSRefMakePath(&ref, bytes, static_cast<UInt32>(expected.size() + 1)), noErr);
    EXPECT_EQ(buffer, expected + '\0');
    EXPECT_EQ(FSRefMakePath(&ref, nullptr, 100), paramErr);

    FSRef garbage;
    // No call made this reference. Its bytes have to give an error, not a path.
    std::memset(garbage.hidden, 0xA5, sizeof garbage.hidden);
    EXPECT_EQ(pathOf(garbage), std::nullopt);
    EXPECT_EQ(FSRefMakePath(nullptr, bytes, 100), paramErr);
}

TEST_F(FileManager, AnObjectRemovedAfterItsReferenceIsNotFound)
{
    FSRef ref = refFor(folder.makeFolder("gone"));
    // The reference was good when it was made. Both reading its path and looking for a child under
    // it have to notice that the folder has gone.
    std::filesystem::remove(folder / "gone");
    UInt8 path[1024];
    EXPECT_EQ(FSRefMakePath(&ref, path, sizeof path), fnfErr);
    FSRef child{};
    EXPECT_EQ(childRef(ref, u"x", &child), fnfErr);
}

TEST_F(FileManager, FindsAChildExactlyElseIgnoringCase)
{
    folder.makeFolder("Library/Caches");
    FSRef library = refFor(folder / "Library");
    // The path is relative to the temporary folder and stays empty where an error is expected,
    // because it is not read then.
    struct Case {
        std::u16string name;
        OSErr expected;
        std::string path;
    } cases[] = {
        {u"Caches", noErr, "Library/Caches"},
        {u"caches", noErr, "Library/Caches"},
        {u"CACHES", noErr, "Library/Caches"},
        {u"Cache", fnfErr, ""},
    };
    for (const Case& c : cases) {
        // Narrowing unit by unit is enough for the trace, as these names are all ASCII.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        FSRef child{};
        EXPECT_EQ(childRef(library, c.name, &child), c.expected);
        if (c.expected == noErr) {
            EXPECT_EQ(pathOf(child), folder / c.path);
        }
    }
    // Two entries that differ only by case: the exact one wins, else the first in byte order.
    folder.makeFolder("Library/caches");
    // From here the tests need a file system that tells case apart, since three entries have to
    // exist side by side: Caches, cACHES and caches.
    folder.makeFolder("Library/cACHES");
    FSRef child{};
    ASSERT_EQ(childRef(library, u"caches", &child), noErr);
    EXPECT_EQ(pathOf(child), folder / "Library/caches");
    // CacheS matches none of the three exactly and all of them ignoring case. 'C' (0x43) sorts
    // before 'c' (0x63), so Caches is first.
    ASSERT_EQ(childRef(library, u"CacheS", &child), noErr);
    EXPECT_EQ(pathOf(child), folder / "Library/Caches");
}

TEST_F(FileManager, NamesFromUTF16ReachTheFileSystemAsUTF8)
{
    FSRef parent = refFor(folder.path());
    // Seven units, the last two a surrogate pair. In UTF-8 the name takes ten bytes: three for
    // "caf", two for U+00E9, one for the space and four for the pair joined into one code point.
    const std::u16string name = u"caf\u00E9 \U0001F600";
    FSRef made{};
    ASSERT_EQ(createFolder(parent, name, &made), noErr);
    EXPECT_EQ(pathOf(made), folder / "caf\xC3\xA9 \xF0\x9F\x98\x80");
    FSRef found{};
    ASSERT_EQ(childRef(parent, name, &found), noErr);
    EXPECT_EQ(pathOf(found), pathOf(made));
}

// A name is one component of its parent, or it is refused before the file system sees it.
TEST_F(FileManager, RefusesNamesThatCouldLeaveTheirParent)
{
    // These folders give "a/b" and "../escape" something real to reach. If such a name were
    // followed as a path, the lookup would succeed and the test would see it.
    folder.makeFolder("parent/a/b");
    folder.makeFolder("escape");
    FSRef parent = refFor(folder / "parent");
    // The name with a zero inside needs its length of 3 spelled out, or the string would end at
    // the zero. 0xD800 and 0xDC00 are halves of a surrogate pair and have no UTF-8 form alone; 256
    // units is one more than the limit.
    const std::u16string refused[] = {
        u"", u".", u"..", u"a/b", u"/", u"../escape", std::u16string(u"a\0b", 3), std::u16string(1, u'\0'),
        std::u16string(1, static_cast<char16_t>(0xD800)), std::u16string(1, static_cast<char16_t>(0xDC00)),
        std::u16string(256, u'n'),
    };
    for (const std::u16string& name : refused) {
        SCOPED_TRACE(testing::Message() << "length " << name.size());
        FSRef child{};
        EXPECT_EQ(childRef(parent, name, &child), bdNamErr);
        EXPECT_EQ(createFolder(parent, name, &child), bdNamErr);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "parent/a/b/x"));
    FSRef child{};
    // A missing pointer is a parameter error, kept apart from the bdNamErr of a name that is there
    // but not acceptable.
    EXPECT_EQ(FSMakeFSRefUnicode(&parent, 3, nullptr, 0, &child), paramErr);
    EXPECT_EQ(FSCreateDirectoryUnicode(&parent, 3, nullptr, 0, nullptr, &child, nullptr, nullptr), paramErr);
    EXPECT_EQ(FSMakeFSRefUnicode(nullptr, 1, units(u"a"), 0, &child), paramErr);
    EXPECT_EQ(FSMakeFSRefUnicode(&parent, 1, units(u"a"), 0, nullptr), paramErr);
    // 255 units is the longest name; the file system takes it.
    EXPECT_EQ(createFolder(parent, std::u16string(255, u'n'), &child), noErr);
}

TEST_F(FileManager, CreatesAFolderOnceIgnoringCase)
{
    folder.writeFile("file", "x");
    FSRef parent = refFor(folder.path());
    FSRef made{};
    UInt32 directoryID = 0;
    // Called directly, because createFolder does not ask for the directory ID.
    ASSERT_EQ(FSCreateDirectoryUnicode(&parent, 5, units(u"Cache"), kFSCatInfoNone, nullptr, &made, nullptr,
                                       &directoryID),
              noErr);
    EXPECT_EQ(pathOf(made), folder / "Cache");
    struct stat status;
    ASSERT_EQ(stat((folder / "Cache").c_str(), &status), 0);
    // The ID has 32 bits and an inode number may have more, so the expected value is cut down in
    // the same way.
    EXPECT_EQ(directoryID, static_cast<UInt32>(status.st_ino));

    FSRef again{};
    EXPECT_EQ(createFolder(parent, u"Cache", &again), dupFNErr);
    EXPECT_EQ(createFolder(parent, u"cACHE", &again), dupFNErr);
    // A plain file takes the name just as a folder does.
    EXPECT_EQ(createFolder(parent, u"file", &again), dupFNErr);
    // No reference asked for: made all the same.
    EXPECT_EQ(FSCreateDirectoryUnicode(&parent, 3, units(u"new"), 0, nullptr, nullptr, nullptr, nullptr), noErr);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "new"));
    // An FSSpec out-parameter is not modelled: refused before anything is made.
    EXPECT_EQ(FSCreateDirectoryUnicode(&parent, 4, units(u"fss2"), 0, nullptr, nullptr,
                                       reinterpret_cast<FSSpecPtr>(&again), nullptr),
              paramErr);
    EXPECT_FALSE(std::filesystem::exists(folder / "fss2"));
    // The parent exists but is not a folder, which is told apart from a parent that is gone:
    // dirNFErr here, fnfErr there.
    FSRef file = refFor(folder / "file");
    EXPECT_EQ(createFolder(file, u"inside", &again), dirNFErr);
    EXPECT_EQ(childRef(file, u"inside", &again), dirNFErr);
}

} // namespace
