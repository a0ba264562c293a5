// NPRuntime identifiers: interned by content, strings and numbers apart, valid for the process.
#include "BrowserTable.h"
#include "host/IdentifierSet.h"
#include "host/UTF8.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// The text comes as a copy the caller owns, so it goes back through the browser's own memfree. A
// null answer becomes "<null>", which keeps it apart from an empty text.
std::string utf8Of(NPIdentifier identifier)
{
    NPUTF8* copy = browserTable().utf8fromidentifier(identifier);
    std::string text = copy ? copy : "<null>";
    browserTable().memfree(copy);
    return text;
}

TEST(Identifiers, EqualContentGivesOneIdentifierAndStringsNeverEqualNumbers)
{
    NPIdentifier name = browserTable().getstringidentifier("play");
    // The temporary string holds the same letters at another address, so a match shows that
    // content is compared and not the pointer.
    EXPECT_EQ(browserTable().getstringidentifier(std::string("play").c_str()), name);
    EXPECT_NE(browserTable().getstringidentifier("Play"), name);
    EXPECT_EQ(browserTable().getintidentifier(5), browserTable().getintidentifier(5));
    EXPECT_NE(browserTable().getstringidentifier("5"), browserTable().getintidentifier(5));
    // Null means no identifier, so the number 0 must not be encoded as a null pointer.
    EXPECT_NE(browserTable().getintidentifier(0), nullptr);

    EXPECT_TRUE(browserTable().identifierisstring(name));
    EXPECT_FALSE(browserTable().identifierisstring(browserTable().getintidentifier(5)));
    EXPECT_FALSE(browserTable().identifierisstring(nullptr));
}

TEST(Identifiers, ConversionsAnswerOnlyForTheirKind)
{
    // The two ends of the 32-bit range and -1 show that no bit or sign is lost on the way through
    // an identifier.
    for (int32_t value : {0, -1, 7, INT32_MIN, INT32_MAX}) {
        NPIdentifier number = browserTable().getintidentifier(value);
        EXPECT_EQ(browserTable().intfromidentifier(number), value);
        EXPECT_EQ(browserTable().utf8fromidentifier(number), nullptr);
    }
    // The string "5" is not parsed as a number. It answers 0, as null does, so 0 alone does not
    // tell the number 0 from a wrong kind; identifierisstring does.
    EXPECT_EQ(browserTable().intfromidentifier(browserTable().getstringidentifier("5")), 0);
    EXPECT_EQ(browserTable().intfromidentifier(nullptr), 0);
    EXPECT_EQ(browserTable().utf8fromidentifier(nullptr), nullptr);

    EXPECT_EQ(utf8Of(browserTable().getstringidentifier("")), "");
    EXPECT_EQ(utf8Of(browserTable().getstringidentifier("\u65E5\u672C\u8A9E")), "\u65E5\u672C\u8A9E");
    // The middle character takes four bytes in UTF-8, so the text must come back as six bytes.
    EXPECT_EQ(utf8Of(browserTable().getstringidentifier("a\U0001F600b")), "a\U0001F600b");
}

TEST(Identifiers, RefusedNamesAddNothing)
{
    IdentifierSet& set = IdentifierSet::shared();
    browserTable().getstringidentifier("warm-up"); // the set exists from here on
    // The set is shared by the whole process and other tests add to it, so the count is compared
    // with an earlier one and not with a fixed number.
    size_t before = set.stringCount();
    EXPECT_EQ(browserTable().getstringidentifier(nullptr), nullptr);
    // An overlong form and, on the next line, a surrogate: both are refused with null before
    // anything is stored.
    EXPECT_EQ(browserTable().getstringidentifier("bad\xC0\x80"), nullptr);
    EXPECT_EQ(browserTable().getstringidentifier("\xED\xA0\x80"), nullptr);
    EXPECT_EQ(set.stringCount(), before);
}

TEST(Identifiers, SeveralAtOnceFollowTheirNames)
{
    // A bad name costs only its own place: the null and the invalid byte give null at indexes 1
    // and 2, and "width" at index 3 is still looked up.
    const NPUTF8* names[] = {"width", nullptr, "\xFF", "width"};
    NPIdentifier ids[4] = {};
    browserTable().getstringidentifiers(names, 4, ids);
    EXPECT_EQ(ids[0], browserTable().getstringidentifier("width"));
    EXPECT_EQ(ids[1], nullptr);
    EXPECT_EQ(ids[2], nullptr);
    EXPECT_EQ(ids[3], ids[0]);

    // A marker that is not null and is never dereferenced; with null in its place, a wrongly
    // written null would go unnoticed.
    auto untouched = reinterpret_cast<NPIdentifier>(0x1);
    NPIdentifier kept[1] = {untouched};
    browserTable().getstringidentifiers(names, 0, kept);
    browserTable().getstringidentifiers(names, -3, kept);
    browserTable().getstringidentifiers(nullptr, 1, kept);
    EXPECT_EQ(kept[0], untouched);
    // Without an output array the call has to return without writing.
    browserTable().getstringidentifiers(names, 1, nullptr);
}

TEST(Identifiers, IdentifiersSurviveTheSetGrowing)
{
    NPIdentifier first = browserTable().getstringidentifier("first");
    NPIdentifier number = browserTable().getintidentifier(-42);
    // Adding 20000 names and 20000 numbers makes the set grow many times over. Identifiers handed
    // out earlier must stay the same pointers and still lead to their content, so a container that
    // moves its entries would break plug-ins that keep them. The loop does not add "first" or -42
    // again.
    for (int i = 0; i < 20000; ++i) {
        browserTable().getstringidentifier(("grow" + std::to_string(i)).c_str());
        browserTable().getintidentifier(i);
    }
    EXPECT_EQ(browserTable().getstringidentifier("first"), first);
    EXPECT_EQ(utf8Of(first), "first");
    EXPECT_EQ(browserTable().intfromidentifier(number), -42);
}

// The label in what appears only in a failure message. The bytes are built from a C literal, so a
// case with a zero byte inside would be cut short there.
struct Utf8Case {
    const char* what;
    std::string bytes;
    bool valid;
};

TEST(Identifiers, Utf8IsCheckedStrictly)
{
    // Valid and refused rows sit on both sides of each limit: U+D7FF passes and surrogate D800
    // does not, U+10FFFF passes and the next value does not. Overlong rows are well formed in
    // their bits but use more bytes than the value needs. U+FFFF is a noncharacter, yet still
    // valid UTF-8.
    const Utf8Case cases[] = {
        {"ASCII", "plain", true},
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"U+FFFF", "\xEF\xBF\xBF", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"overlong two bytes", "\xC0\xAF", false},
        {"overlong C1", "\xC1\xBF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false},
        {"surrogate D800", "\xED\xA0\x80", false},
        {"surrogate DFFF", "\xED\xBF\xBF", false},
        {"U+D7FF", "\xED\x9F\xBF", true},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead F5", "\xF5\x80\x80\x80", false},
        {"lead FF", "\xFF", false},
        {"stray continuation", "a\x80", false},
        {"cut short", "\xE2\x82", false},
        {"continuation missing", "\xE2\x41\xAC", false},
        {"four bytes, third not continuation", "\xF0\x9F\x41\x80", false},
    };
    for (const Utf8Case& c : cases)
        EXPECT_EQ(UTF8::isValid(c.bytes), c.valid) << c.what;
}

} // namespace
