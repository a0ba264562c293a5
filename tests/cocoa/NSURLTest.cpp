/*
 * Checks URL parsing, relative resolution and file URLs first, then date parsing and byte buffers,
 * against expected values written out in full. The factories report unusable input with a null
 * pointer, so refusals are compared with nullptr. The tests share no state. Those that need real
 * files make uniquely named ones under /tmp and delete them again.
 */
#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSDate.h>
#include <Vantorel/Cocoa/NSMutableData.h>
#include <Vantorel/Cocoa/NSURL.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace {

TEST(NSURL, RefusesTextThatIsNoURIReference)
{
    // In turn: a raw space, an escape whose digits are not hexadecimal, an escape cut short, a
    // space in the scheme and an unclosed IPv6 bracket.
    for (const char* text : {"http://a b/", "http://host/%zz", "http://host/%4", "ht tp://x", "http://[::1/"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(NSURL::URLWithString(text), nullptr);
    }
    EXPECT_EQ(NSURL::URLWithString(std::string("http://a/\0b", 11)), nullptr);
}

TEST(NSURL, KeepsTheTextAndItsParts)
{
    auto url = NSURL::URLWithString("HTTP://User@Example.COM:8080/a%20b/c.swf?x=1#frag");
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->absoluteString(), "HTTP://User@Example.COM:8080/a%20b/c.swf?x=1#frag");
    EXPECT_EQ(url->scheme(), "HTTP");
    EXPECT_EQ(url->host(), "Example.COM");
    EXPECT_EQ(url->port(), 8080);
    // Only the path is percent-decoded here; absoluteString and resourceSpecifier keep "%20" as
    // written.
    EXPECT_EQ(url->path(), "/a b/c.swf");
    EXPECT_EQ(url->query(), "x=1");
    EXPECT_EQ(url->fragment(), "frag");
    EXPECT_EQ(url->resourceSpecifier(), "//User@Example.COM:8080/a%20b/c.swf?x=1#frag");
    EXPECT_FALSE(url->isFileURL());
}

TEST(NSURL, ResolvesRelativeReferencesStrictly)
{
    struct Case {
        const char* base;
        const char* relative;
        const char* expected;
    } cases[] = {
        {"file:///tmp/a/", "b.swf", "file:///tmp/a/b.swf"},
        {"file:///tmp/a", "b.swf", "file:///tmp/b.swf"},
        {"http://h/a/b/c", "../d", "http://h/a/d"},
        {"http://h/a/b/c", "./../../../x", "http://h/x"},
        {"http://h/a/b/c", "/x/./y/../z", "http://h/x/z"},
        {"http://h/a/b/c?q", "?r", "http://h/a/b/c?r"},
        {"http://h/a/b", "//other/p", "http://other/p"},
        {"http://h/a/b", "https://s/x/../y", "https://s/y"},
        {"http://h/a/b", "HTTP:rel", "HTTP:rel"},
        // A path that begins with "//" must not read back as a host.
        {"file:/a/", "/.//x", "file:/.//x"},
        {"http://h/a", "http:/..//x", "http:/.//x"},
        {"file:///a/", "..//x", "file:////x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.relative) + " against " + c.base);
        auto url = NSURL::URLWithStringRelativeToURL(c.relative, NSURL::URLWithString(c.base));
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(url->absoluteString(), c.expected);
    }
}

TEST(NSURL, ResolutionFailures)
{
    EXPECT_EQ(NSURL::URLWithStringRelativeToURL("a b", NSURL::URLWithString("http://h/")), nullptr);
    // A base without a scheme cannot anchor a reference, whereas a null base below simply leaves
    // the reference relative.
    EXPECT_EQ(NSURL::URLWithStringRelativeToURL("b.swf", NSURL::URLWithString("relative/base")), nullptr);
    auto withoutBase = NSURL::URLWithStringRelativeToURL("b.swf", nullptr);
    ASSERT_NE(withoutBase, nullptr);
    EXPECT_EQ(withoutBase->scheme(), "");
}

TEST(NSURL, FileURLsOfFilesAndFolders)
{
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array.
    char folder[] = "/tmp/vantorel-url-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // The temporary stream closes at the end of the statement, so the file is on disk before its
    // URL is made.
    std::ofstream(dir + "/movie #1.swf") << "x";

    // The path has no trailing slash, but the folder exists, so the URL gains one. That slash is
    // what puts "b.swf" inside the folder further down.
    auto folderURL = NSURL::fileURLWithPath(dir);
    ASSERT_NE(folderURL, nullptr);
    EXPECT_EQ(folderURL->absoluteString(), "file://" + dir + "/");
    auto file = NSURL::fileURLWithPath(dir + "/movie #1.swf");
    ASSERT_NE(file, nullptr);
    // A bare "#" would start a fragment, so it must be escaped.
    EXPECT_EQ(file->absoluteString(), "file://" + dir + "/movie%20%231.swf");
    EXPECT_TRUE(file->isFileURL());
    EXPECT_EQ(file->path(), dir + "/movie #1.swf");
    EXPECT_EQ(file->fileSystemPath(), dir + "/movie #1.swf");
    EXPECT_EQ(file->URLByDeletingLastPathComponent()->absoluteString(), folderURL->absoluteString());
    EXPECT_EQ(folderURL->fileSystemPath(), dir + "/");
    EXPECT_EQ(NSURL::URLWithStringRelativeToURL("b.swf", folderURL)->absoluteString(), "file://" + dir + "/b.swf");

    // The flag decides here, as nothing on disk has this path.
    EXPECT_EQ(NSURL::fileURLWithPathIsDirectory("/no/such/dir", true)->absoluteString(), "file:///no/such/dir/");
    EXPECT_EQ(NSURL::fileURLWithPathIsDirectory("/tmp/a/", false)->URLByDeletingLastPathComponent()->absoluteString(), "file:///tmp/");
    EXPECT_EQ(NSURL::fileURLWithPath("/")->URLByDeletingLastPathComponent()->absoluteString(), "file:///");

    // rmdir removes only empty folders, so the file goes first.
    unlink((dir + "/movie #1.swf").c_str());
    rmdir(folder);
}

TEST(NSDate, ReadsHTTPDateForms)
{
    // 784111777 is Sun, 06 Nov 1994 08:49:37 GMT.
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"}) {
        SCOPED_TRACE(text);
        auto date = NSDate::dateWithString(text);
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->timeIntervalSince1970(), 784111777.0);
    }
    for (const char* text : {"", "yesterday", "not a date at all"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(NSDate::dateWithString(text), nullptr);
    }
}

TEST(NSDate, NowAndIntervals)
{
    const auto before = NSDate::date();
    const auto later = NSDate::dateWithTimeIntervalSinceNow(10);
    // The second date reads the clock later than the first, so the gap is 10 seconds plus the time
    // between the calls.
    EXPECT_GE(later->timeIntervalSinceDate(*before), 10.0);
    EXPECT_GT(NSDate::distantFuture()->timeIntervalSinceNow(), 1e10);
    EXPECT_LT(NSDate::distantPast()->timeIntervalSinceNow(), -1e10);
}

TEST(NSData, FilesAndRanges)
{
    EXPECT_EQ(NSData::dataWithContentsOfFile("/no/such/file"), nullptr);
    EXPECT_EQ(NSData::dataWithContentsOfFile("/tmp"), nullptr);
    char path[] = "/tmp/vantorel-data-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char bytes[] = {'a', '\0', 'b'};
    ASSERT_EQ(write(fd, bytes, 3), 3);
    close(fd);
    auto data = NSData::dataWithContentsOfFile(path);
    // Unlinking before the assertion removes the file even when the load failed, and shows that
    // the data no longer needs it.
    unlink(path);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->stringView(), std::string_view(bytes, 3));
    // Ranges are cut to the data: 10 bytes from offset 1 of 3 give 2, and a start past the end
    // gives an empty object, not null.
    EXPECT_EQ(data->subdataWithRange(1, 10)->stringView(), std::string_view(bytes + 1, 2));
    EXPECT_EQ(data->subdataWithRange(5, 1)->length(), 0u);

    // The capacity is no limit; the buffer grows from 2 to 5 bytes.
    auto growing = NSMutableData::dataWithCapacity(2);
    growing->appendData(*data);
    growing->appendBytesLength("cd", 2);
    EXPECT_EQ(growing->stringView(), std::string("a\0bcd", 5));
    EXPECT_FALSE(growing->isEqualToData(*data));
}

} // namespace
