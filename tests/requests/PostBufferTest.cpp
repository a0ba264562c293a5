// The POST buffer of a plug-in, byte for byte: where the header block ends, which fields it holds,
// and which bytes go out as the body.
#include "host/PluginPostBody.h"
#include "host/WebNSDataExtrasInternal.h"
#include "host/WebPluginDataExtras.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;
using namespace WebPluginDataExtras;
using WebNSDataExtrasInternal::_web_capitalizeRFC822HeaderFieldName;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// A heap block of exactly the buffer's size, so that a read past its end is a sanitizer error.
class ExactBuffer {
public:
    explicit ExactBuffer(const std::string& bytes)
        : m_size(bytes.size())
        , m_bytes(m_size ? new uint8_t[m_size] : nullptr)
    {
        if (m_size)
            std::memcpy(m_bytes.get(), bytes.data(), m_size);
    }
    std::span<const uint8_t> span() const { return {m_bytes.get(), m_size}; }
    const uint8_t* data() const { return m_bytes.get(); }
    uint32_t size() const { return static_cast<uint32_t>(m_size); }

private:
    size_t m_size;
    std::unique_ptr<uint8_t[]> m_bytes;
};

Fields asList(const HTTPHeaderFields& fields)
{
    return Fields(fields.begin(), fields.end());
}

std::string asString(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

const std::string ContentTypeExample = "Content-Type: text/plain\r\nContent-Length: 3\r\n\r\nabcdef";

struct BlankLineCase {
    std::string bytes;
    size_t expected;
};

TEST(PostBufferBlankLine, FindsTheFirstBlankLineThatLiesInTheBuffer)
{
    const BlankLineCase cases[] = {
        {"", NSNotFound},
        {"\n", NSNotFound},
        {"\r\n", 2},                     // CR LF at the very start, nothing after it
        {"\n\n", 2},
        {"\r\n\r\n", 2},
        {"a\n\nb", 3},
        {"\n\nabc", 2},
        {"\r\nabc", 2},                  // CR LF at the very start
        {"\r\n\r\nabc", 2},              // ... wins over the CR LF CR LF it begins
        {"a: b\n\nxyz", 6},
        {"a: b\r\n\nxyz", 7},
        {"a: b\r\n\r\nxyz", 8},
        {"a: b\n\nxy", 6},
        {"a: b\n\n", 6},                 // blank lines that end the buffer
        {"a: b\r\n\n", 7},
        {"a: b\r\n\r\n", 8},
        {"a: b\r\n\r", NSNotFound},       // a CR without its LF
        {"a: b\n\r", NSNotFound},
        {"a\n\r\nbcdef", NSNotFound},    // LF then CR LF is no blank line
        {"a\r\r\n\nbcdef", 5},
        {"ab\r\nc\r\n\r\nxyz", 9},
        {"a\rb\nc\r\nd\r\ne", NSNotFound},
        {ContentTypeExample, 47},
    };
    for (const auto& c : cases) {
        const ExactBuffer buffer(c.bytes);
        EXPECT_EQ(_web_locationAfterFirstBlankLine(buffer.span()), c.expected) << testing::PrintToString(c.bytes);
    }
}

TEST(PostBufferBlankLine, StartsWithBlankLineOnlyForALeadingLineFeed)
{
    const std::pair<std::string, bool> cases[] = {
        {"", false}, {"\n", true}, {"\nabc", true}, {"\r\nabc", false}, {"a\n", false},
    };
    for (const auto& [bytes, expected] : cases) {
        const ExactBuffer buffer(bytes);
        EXPECT_EQ(_web_startsWithBlankLine(buffer.span()), expected) << testing::PrintToString(bytes);
    }
}

struct ParseCase {
    std::string block;
    Fields expected;
};

TEST(PostBufferHeaderFields, ParsesLinesFoldsAndRepeats)
{
    const ParseCase cases[] = {
        {"Content-Type: text/plain\r\nContent-Length: 3\r\n\r\n",
         {{"Content-Length", "3"}, {"Content-Type", "text/plain"}}},
        {"X-A: one\r\n two\r\n\r\n", {{"X-A", "one two"}}},
        {"X-A: 1\r\n\t\tx\r\n\r\n", {{"X-A", "1\t\tx"}}},
        {"x-a: 1\r\nX-A: 2\r\n\r\n", {{"X-A", "1, 2"}}},
        {"x-a: 1\r\nX-A: 2\r\n three\r\n\r\n", {{"X-A", "1, 2 three"}}},
        {"A: 1\nB: 2\n\n", {{"A", "1"}, {"B", "2"}}},
        {"A: 1\rB: 2\r\r", {{"A", "1"}, {"B", "2"}}},
        {"A: 1\n\nB: 2\n", {{"A", "1"}}},                        // an empty line ends the block
        {"NoColon\r\nA: 1\r\n\r\n", {{"A", "1"}}},
        {"A: 1\r\nNoColon\r\n two\r\n\r\n", {{"A", "1 two"}}},   // the previous field stays
        {" lead\r\nA: 1\r\n\r\n", {{"A", "1"}}},                 // continuation without a field
        {"A:\r\n\r\n", {{"A", ""}}},
        {"A: \t v \r\n\r\n", {{"A", "v "}}},                     // trailing white space stays
        {"A:b:c\r\n\r\n", {{"A", "b:c"}}},
        {":v\r\n\r\n", {{"", "v"}}},
        {"A: 1\r\nB: 2", {{"A", "1"}}},                          // a last line without a line end
        {"A: 1\r", {}},                                          // a lone CR at the very end
        {"A: 1\r\nB: 2\r", {{"A", "1"}}},
        {"Name: caf\xE9\r\n\r\n", {{"Name", "caf\xC3\xA9"}}},
        {"\xE9TAG-\xFF: \x80\xBF\r\n\r\n", {{"\xC3\xA9tag-\xC3\xBF", "\xC2\x80\xC2\xBF"}}},
        {"A: x\0y\r\n\r\n"s, {{"A", "x\0y"s}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const ExactBuffer buffer(c.block);
        EXPECT_EQ(asList(_webkit_parseRFC822HeaderFields(buffer.span())), c.expected)
            << testing::PrintToString(c.block);
    }
}

struct CapitalizeCase {
    std::string name;
    std::string expected;
    bool changed;
};

TEST(PostBufferHeaderFields, PutsNamesIntoCanonicalCase)
{
    const CapitalizeCase cases[] = {
        {"content-LENGTH", "Content-Length", true},
        {"X-FORWARDED-FOR", "X-Forwarded-For", true},
        {"ETag", "Etag", true},
        {"a", "A", true},
        {"-x", "-X", true},
        {"x--y", "X--Y", true},
        {"1ABC", "1abc", true},
        {"x_y-z", "X_y-Z", true},
        {"\xC3\xA9T", "\xC3\xA9t", true},  // é stays, the T after it is no word start
        {"Content-Type", "Content-Type", false},
        {"", "", false},
        {"1-2", "1-2", false},
        {"X-\xC3\xA9t\xC3\x89", "X-\xC3\xA9t\xC3\x89", false},
    };
    for (const auto& c : cases) {
        bool changed = !c.changed;
        EXPECT_EQ(_web_capitalizeRFC822HeaderFieldName(c.name, &changed), c.expected) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
    }
}

TEST(PostBufferHeaderFields, AnswersAnUnchangedNameWithoutCopyingIt)
{
    std::string name = "X-A-Name-Long-Enough-To-Live-On-The-Heap";
    const char* storage = name.data();
    bool changed = true;
    const std::string answer = _web_capitalizeRFC822HeaderFieldName(std::move(name), &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(answer.data(), storage);
}

struct SplitCase {
    const char* what;
    std::string buffer;
    Fields fields;
    std::string body;
};

TEST(PostBufferSplit, SendsTheFieldsAndBodyTheBufferGives)
{
    const SplitCase cases[] = {
        {"leading line feed", "\nabc", {}, "abc"},
        {"leading line feed, header lines after it", "\nA: 1\r\n\r\nxyz", {}, "A: 1\r\n\r\nxyz"},
        {"content type and length", ContentTypeExample, {{"Content-Type", "text/plain"}}, "abc"},
        {"empty", "", {}, ""},
        {"one byte", "a", {}, "a"},
        {"three bytes", "a=1", {}, "a=1"},
        {"four bytes, a blank line", "\r\n\r\n", {}, "\r\n"},
        {"no blank line", "a: b\r\nc: d\r\nxyz", {}, "a: b\r\nc: d\r\nxyz"},
        {"blank line ends the buffer", "a: b\r\n\r\n", {{"A", "b"}}, ""},
        {"LF LF ends the buffer", "Content-Type: text/plain\n\n", {{"Content-Type", "text/plain"}}, ""},
        {"leading CR LF", "\r\nabc", {}, "abc"},
        {"leading CR LF CR LF", "\r\n\r\nabc", {}, "\r\nabc"},
        {"fields, no length", "A: 1\r\n\r\nbody", {{"A", "1"}}, "body"},
        {"length only", "Content-Length: 2\r\n\r\nabcdef", {}, "ab"},
        {"length in another case", "content-length: 2\r\nB: x\r\n\r\nabcdef", {{"B", "x"}}, "ab"},
        {"length without digits", "Content-Length: abc\r\nB: x\r\n\r\nabcdef", {{"B", "x"}}, ""},
        {"length empty", "Content-Length:\r\n\r\nabcdef", {}, ""},
        {"length zero", "Content-Length: 0\r\n\r\nabcdef", {}, ""},
        {"length negative", "Content-Length: -1\r\n\r\nabcdef", {}, "abcdef"},
        {"length larger than the rest", "Content-Length: 100\r\n\r\nabcdef", {}, "abcdef"},
        {"length equal to the rest", "Content-Length: 6\r\n\r\nabcdef", {}, "abcdef"},
        {"length with sign", "Content-Length: +2\r\n\r\nabcdef", {}, "ab"},
        {"length with trailing text", "Content-Length: 2abc\r\n\r\nabcdef", {}, "ab"},
        {"length folded", "Content-Length:\r\n \t2\r\n\r\nabcdef", {}, "ab"},
        {"length repeated", "Content-Length: 2\r\nContent-Length: 4\r\n\r\nabcdef", {}, "ab"},
        {"length past INT_MAX", "Content-Length: 4294967297\r\n\r\nabcdef", {}, "abcdef"},
        {"length below INT_MIN", "Content-Length: -4294967295\r\n\r\nabcdef", {}, "abcdef"},
        {"body with NUL and high bytes", "A: 1\n\n\0\xff\x80"s, {{"A", "1"}}, "\0\xff\x80"s},
    };
    for (const auto& c : cases) {
        const ExactBuffer buffer(c.buffer);
        const PluginPostBody post = PluginPostBody::fromBuffer(buffer.size(), buffer.data(), false);
        EXPECT_EQ(asList(post.headerFields), c.fields) << c.what;
        EXPECT_EQ(post.hasHeaderFields(), !c.fields.empty()) << c.what;
        EXPECT_EQ(asString(post.body), c.body) << c.what;
    }
}

TEST(PostBufferSplit, NullBufferIsNoDataWhateverItsLength)
{
    for (const uint32_t len : {0u, 1u, 4096u}) {
        const PluginPostBody post = PluginPostBody::fromBuffer(len, nullptr, false);
        EXPECT_TRUE(post.body.empty()) << len;
        EXPECT_FALSE(post.hasHeaderFields()) << len;
    }
}

TEST(PostBufferSplit, BodyIsTheRangeAfterTheHeaderBlock)
{
    const ExactBuffer buffer(ContentTypeExample);
    const PluginPostBody::Split split = PluginPostBody::splitBuffer(buffer.span());
    EXPECT_EQ(split.bodyOffset, 47u);
    EXPECT_EQ(split.bodyLength, 3u);
}

} // namespace
