/*
 * Checks the conversion of UTF-8 text to bytes in other encodings with one table of cases. Each
 * row gives the input, the target encoding, whether loss is allowed, and either the expected bytes
 * or nothing when the conversion must be refused. Loss covers characters without a form in the
 * target as well as input that is not valid UTF-8.
 */
#include <Vantorel/Cocoa/NSString.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(StringEncodings, BytesInEachEncoding)
{
    const struct {
        const char* what;
        std::string text;
        NSStringEncoding encoding;
        bool lossy;
        // Without a value the conversion must return null. An empty string is different: empty
        // text converts to data of length zero.
        std::optional<std::string> bytes;
    } cases[] = {
        {"ASCII", "ab", NSMacOSRomanStringEncoding, false, "ab"},
        {"e acute in Mac Roman", "\xC3\xA9", NSMacOSRomanStringEncoding, false, "\x8E"},
        {"Cyrillic Zhe has no Mac Roman form", "\xD0\x96", NSMacOSRomanStringEncoding, false, std::nullopt},
        {"Cyrillic Zhe in Mac Cyrillic", "\xD0\x96", NSMacCyrillicStringEncoding, false, "\x86"},
        {"lossy: what does not fit becomes ?", "a\xE4\xB8\xAD" "b", NSMacCyrillicStringEncoding, true, "a?b"},
        {"not UTF-8, strict", "a\xFF", NSMacOSRomanStringEncoding, false, std::nullopt},
        {"not UTF-8, lossy", "a\xFF" "b", NSMacOSRomanStringEncoding, true, "a?b"},
        {"cut-off sequence, lossy", "a\xE4\xB8", NSMacOSRomanStringEncoding, true, "a?"},
        {"UTF-16", "\xC3\xA9", NSUTF16LittleEndianStringEncoding, false, std::string("\xE9\x00", 2)},
        {"Latin-1", "\xC3\xA9", NSISOLatin1StringEncoding, false, "\xE9"},
        {"UTF-8 stays", "\xC3\xA9", NSUTF8StringEncoding, false, "\xC3\xA9"},
        {"ASCII refuses e acute", "\xC3\xA9", NSASCIIStringEncoding, false, std::nullopt},
        {"empty", "", NSMacOSRomanStringEncoding, false, ""},
        {"unknown encoding", "a", 0x80000123, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto data = NSStringDataUsingEncoding(c.text, c.encoding, c.lossy);
        // Compares presence first and stops on a mismatch, so the dereference of c.bytes below is
        // reached only when a value exists. The row with the unknown encoding must give null
        // although loss is allowed.
        ASSERT_EQ(bool(data), bool(c.bytes)) << c.what;
        if (data) {
            EXPECT_EQ(std::string(data->stringView()), *c.bytes) << c.what;
        }
    }
}

} // namespace
