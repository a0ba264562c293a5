// What a plug-in's URL request turns into before the host is asked: the URL to load, the target
// number, and the request with its method, cache policy, time-out, header fields and body.
#include "host/PluginURLRequest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

std::shared_ptr<NSURL> url(const char* text)
{
    return text ? NSURL::URLWithString(text) : nullptr;
}

std::string text(const std::shared_ptr<NSURL>& url)
{
    return url ? url->absoluteString() : "(null)";
}

std::string body(const NSURLRequest& request)
{
    const auto& data = request.HTTPBody();
    return data ? std::string(data->bytes(), data->bytes() + data->length()) : "(none)";
}

using Fields = std::vector<std::pair<std::string, std::string>>;

Fields fields(const NSURLRequest& request)
{
    return Fields(request.allHTTPHeaderFields().begin(), request.allHTTPHeaderFields().end());
}

struct NormalizeCase {
    const char* what;
    const char* url;
    const char* base;
    const char* expected; // null: refused
};

TEST(PluginURLNormalization, TakesLoadableURLsAsTheyStandAndResolvesTheRest)
{
    const NormalizeCase cases[] = {
        {"relative against a folder", "b.swf", "file:///tmp/a/", "file:///tmp/a/b.swf"},
        {"relative against a file", "b.swf", "file:///tmp/a", "file:///tmp/b.swf"},
        {"dot segments", "../x/./c.swf?q#f", "http://h/a/b/", "http://h/a/x/c.swf?q#f"},
        {"network-path reference", "//other/p", "http://h/a/", "http://other/p"},
        {"empty reference gives the base", "", "http://h/a?q", "http://h/a?q"},
        {"a path is not read as a host", "/.//x", "file:/a/", "file:/.//x"},
        {"absolute http, no base", "http://host/a.swf", nullptr, "http://host/a.swf"},
        {"absolute wins over the base", "https://s/a.swf", "file:///tmp/a/", "https://s/a.swf"},
        {"case and escapes stay", "HTTP://Host/%7Ea", nullptr, "HTTP://Host/%7Ea"},
        {"file", "file:///tmp/x.swf", nullptr, "file:///tmp/x.swf"},
        {"data", "data:,abc", nullptr, "data:,abc"},
    };
    for (const NormalizeCase& c : cases)
        EXPECT_EQ(text(PluginURLRequest::normalizedURL(c.url, url(c.base))), c.expected) << c.what;
}

TEST(PluginURLNormalization, RefusesWhatIsNotLoadableEitherWay)
{
    const NormalizeCase cases[] = {
        {"relative without a base", "b.swf", nullptr, nullptr},
        {"null string", nullptr, "http://h/", nullptr},
        {"invalid UTF-8", "b\xFF.swf", "http://h/", nullptr},
        {"overlong UTF-8", "\xC0\xAF" "b.swf", "http://h/", nullptr},
        {"surrogate", "http://h/\xED\xA0\x80", nullptr, nullptr},
        {"valid UTF-8 but no URI", "caf\xC3\xA9.swf", "http://h/", nullptr},
        {"raw space", "http://a b/", nullptr, nullptr},
        {"raw space, relative", "a b.swf", "http://h/", nullptr},
        {"bad escape", "%zz", "http://h/", nullptr},
        {"ftp, no base", "ftp://host/a", nullptr, nullptr},
        {"ftp with a base", "ftp:", "http://h/", nullptr},
        {"mailto, no base", "mailto:a@b.c", nullptr, nullptr},
        {"mailto with a base", "mailto:a@b.c", "http://h/", nullptr},
        {"javascript is the script bridge's", "javascript:void(0)", "http://h/", nullptr},
        {"http without a host", "http:rel", "http://h/a/", nullptr},
        {"http with an empty host", "http:///a", "http://h/", nullptr},
        {"base of a scheme not loaded", "b.swf", "ftp://h/a/", nullptr},
        {"relative base", "b.swf", "a/", nullptr},
    };
    for (const NormalizeCase& c : cases)
        EXPECT_EQ(PluginURLRequest::normalizedURL(c.url, url(c.base)), nullptr) << c.what;
}

PluginURLRequest get(const char* target, const char* urlText = "http://h/a.swf", const char* base = nullptr)
{
    return PluginURLRequest::prepare(urlText, target, url(base), false, 0, nullptr, false);
}

PluginURLRequest post(const std::string& buffer, bool file = false)
{
    return PluginURLRequest::prepare("http://h/post", nullptr, nullptr, true, static_cast<uint32_t>(buffer.size()),
        buffer.data(), file);
}

TEST(PluginURLRequest, GivesTheTargetNumberOrRefusesTheTarget)
{
    const std::pair<const char*, std::optional<int>> cases[] = {
        {nullptr, -1}, {"_BLANK", 0}, {"_new", 1}, {"_Top", 2}, {"_self", 3}, {"_current", 4}, {"_parent", 5},
        {"frame1", std::nullopt}, {"", std::nullopt}, {"_top\xFF", std::nullopt}, {"\xC0\xDF", std::nullopt},
    };
    for (const auto& [target, expected] : cases) {
        const PluginURLRequest prepared = get(target);
        const std::string what = testing::PrintToString(target ? target : "(none)");
        if (expected) {
            ASSERT_TRUE(prepared) << what;
            EXPECT_EQ(prepared.error, NPERR_NO_ERROR) << what;
            EXPECT_EQ(prepared.target, *expected) << what;
        } else {
            EXPECT_FALSE(prepared) << what;
            EXPECT_EQ(prepared.error, NPERR_INVALID_PARAM) << what;
        }
    }
}

TEST(PluginURLRequest, RefusesAURLThatDoesNotNormalise)
{
    const std::pair<const char*, const char*> cases[] = {
        {"b.swf", nullptr}, {nullptr, "http://h/"}, {"b\xFF", "http://h/"}, {"ftp://h/a", nullptr},
        {"javascript:x()", "http://h/"}, {"http://a b/", nullptr},
    };
    for (const auto& [urlText, base] : cases) {
        const PluginURLRequest prepared = get("_top", urlText, base);
        EXPECT_EQ(prepared.request, nullptr) << (urlText ? urlText : "(null)");
        EXPECT_EQ(prepared.error, NPERR_INVALID_PARAM) << (urlText ? urlText : "(null)");
    }
}

TEST(PluginURLRequest, AGetLoadsTheURLFromTheCacheWhenItCanWithinSixtySeconds)
{
    const PluginURLRequest prepared = get(nullptr, "b.swf", "file:///tmp/a/");
    ASSERT_TRUE(prepared);
    const NSMutableURLRequest& request = *prepared.request;
    EXPECT_EQ(text(request.URL()), "file:///tmp/a/b.swf");
    EXPECT_EQ(text(request.mainDocumentURL()), "file:///tmp/a/b.swf");
    EXPECT_EQ(request.cachePolicy(), NSURLRequestReturnCacheDataElseLoad);
    EXPECT_EQ(static_cast<unsigned>(request.cachePolicy()), 2u);
    EXPECT_EQ(request.timeoutInterval(), 60.0);
    EXPECT_EQ(request.HTTPMethod(), "GET");
    EXPECT_EQ(request.HTTPBody(), nullptr);
    EXPECT_TRUE(request.allHTTPHeaderFields().empty());
}

TEST(PluginURLRequest, AGetIgnoresAnyBuffer)
{
    const std::string buffer = "A: 1\r\n\r\nabc";
    const auto prepared = PluginURLRequest::prepare("http://h/", nullptr, nullptr, false, 11, buffer.data(), false);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared.request->HTTPMethod(), "GET");
    EXPECT_EQ(prepared.request->HTTPBody(), nullptr);
    EXPECT_TRUE(prepared.request->allHTTPHeaderFields().empty());
}

struct PostCase {
    const char* what;
    std::string buffer;
    Fields fields;
    std::string body; // "(none)": no body set
};

TEST(PluginURLRequest, APostTakesHeaderFieldsAndBodyFromTheBuffer)
{
    const PostCase cases[] = {
        {"content type and length", "Content-Type: text/plain\r\nContent-Length: 3\r\n\r\nabcdef",
         {{"Content-Type", "text/plain"}}, "abc"},
        {"leading line feed", "\nabc", {}, "abc"},
        {"no header block", "a=1", {}, "a=1"},
        {"folded and repeated fields", "x-a: 1\r\nX-A: 2\r\n three\r\n\r\nz", {{"X-A", "1, 2 three"}}, "z"},
        {"length leaves no bytes", "Content-Length: 0\r\nA: b\r\n\r\nabc", {{"A", "b"}}, "(none)"},
        {"length without digits", "Content-Length: x\r\n\r\nabc", {}, "(none)"},
        {"empty buffer", "", {}, "(none)"},
        {"only a line feed", "\n", {}, "(none)"},
        {"binary body", "A: 1\n\n\0\xFF\x80"s, {{"A", "1"}}, "\0\xFF\x80"s},
    };
    for (const PostCase& c : cases) {
        const PluginURLRequest prepared = post(c.buffer);
        ASSERT_TRUE(prepared) << c.what;
        EXPECT_EQ(prepared.request->HTTPMethod(), "POST") << c.what;
        EXPECT_EQ(fields(*prepared.request), c.fields) << c.what;
        EXPECT_EQ(body(*prepared.request), c.body) << c.what;
        EXPECT_EQ(prepared.request->cachePolicy(), NSURLRequestReturnCacheDataElseLoad) << c.what;
        EXPECT_EQ(text(prepared.request->mainDocumentURL()), "http://h/post") << c.what;
    }
}

TEST(PluginURLRequest, APostFromAFileSendsItsBytesUntouched)
{
    char pattern[] = "/tmp/vantorel-request-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string path = pattern;
    const std::string content = "Content-Length: 1\r\nA: b\r\n\r\nabc\0"s;
    std::ofstream(path, std::ios::binary) << content;

    const PluginURLRequest fromFile = post(path, true);
    ::unlink(path.c_str());
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile.request->HTTPMethod(), "POST");
    EXPECT_EQ(body(*fromFile.request), content);
    EXPECT_TRUE(fields(*fromFile.request).empty());

    // A file that cannot be read is no error: the post goes out without a body.
    const PluginURLRequest missing = post(path, true);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing.request->HTTPMethod(), "POST");
    EXPECT_EQ(missing.request->HTTPBody(), nullptr);
}

} // namespace
