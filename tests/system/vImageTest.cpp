#include <Vantorel/System/vImage.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(vImagePermuteChannels, MapsEachPixelsChannels)
{
    struct Case {
        const char* name;
        uint8_t map[4];
        uint8_t pixel[4];
    };
    // Source pixel: B=1, G=2, R=3, A=4.
    const Case cases[] = {
        {"BGRA to ARGB", {3, 2, 1, 0}, {4, 3, 2, 1}},
        {"identity", {0, 1, 2, 3}, {1, 2, 3, 4}},
        {"BGRA to RGBA", {2, 1, 0, 3}, {3, 2, 1, 4}},
        {"one channel everywhere", {3, 3, 3, 3}, {4, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> source = {1, 2, 3, 4, 1, 2, 3, 4}, separate(8, 0), inPlace = source;
        vImage_Buffer from{source.data(), 1, 2, 8}, to{separate.data(), 1, 2, 8}, same{inPlace.data(), 1, 2, 8};
        ASSERT_EQ(vImagePermuteChannels_ARGB8888(&from, &to, c.map, kvImageNoFlags), kvImageNoError) << c.name;
        ASSERT_EQ(vImagePermuteChannels_ARGB8888(&same, &same, c.map, kvImageNoFlags), kvImageNoError) << c.name;
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(separate[i], c.pixel[i % 4]) << c.name << " byte " << i;
            EXPECT_EQ(inPlace[i], c.pixel[i % 4]) << c.name << " in place, byte " << i;
        }
        EXPECT_EQ(source[0], 1) << "the source is only read";
    }
}

TEST(vImagePermuteChannels, LongRowsKeepEveryPixelInItsPlace)
{
    // 11 pixels of distinct bytes: the 16-byte steps and the pixels left over after them.
    struct Case {
        uint8_t map[4];
    };
    const Case cases[] = {{{3, 2, 1, 0}}, {{2, 1, 0, 3}}, {{1, 2, 3, 0}}};
    for (const Case& c : cases) {
        std::vector<uint8_t> source(44), separate(44), inPlace;
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint8_t>(i);
        inPlace = source;
        vImage_Buffer from{source.data(), 1, 11, 44}, to{separate.data(), 1, 11, 44}, same{inPlace.data(), 1, 11, 44};
        ASSERT_EQ(vImagePermuteChannels_ARGB8888(&from, &to, c.map, kvImageNoFlags), kvImageNoError);
        ASSERT_EQ(vImagePermuteChannels_ARGB8888(&same, &same, c.map, kvImageNoFlags), kvImageNoError);
        for (size_t i = 0; i < 44; ++i) {
            EXPECT_EQ(separate[i], i - i % 4 + c.map[i % 4]) << "byte " << i;
            EXPECT_EQ(inPlace[i], i - i % 4 + c.map[i % 4]) << "in place, byte " << i;
        }
    }
}

TEST(vImagePermuteChannels, ARectangleOfALargerBufferLeavesTheRestAlone)
{
    // 4 x 3 pixels, rows of 20 bytes; permute the 2 x 2 pixels at (1, 1).
    std::vector<uint8_t> bytes(60);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    const std::vector<uint8_t> original = bytes;
    vImage_Buffer area{bytes.data() + 20 + 4, 2, 2, 20};
    const uint8_t map[4] = {3, 2, 1, 0};
    ASSERT_EQ(vImagePermuteChannels_ARGB8888(&area, &area, map, kvImageNoFlags), kvImageNoError);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const size_t row = i / 20, column = (i % 20) / 4;
        const bool inside = row >= 1 && row <= 2 && column >= 1 && column <= 2;
        const size_t from = inside ? i - i % 4 + (3 - i % 4) : i;
        EXPECT_EQ(bytes[i], original[from]) << "byte " << i;
    }
}

TEST(vImagePermuteChannels, BadArgumentsAreAnsweredWithTheirErrors)
{
    std::vector<uint8_t> bytes(64);
    vImage_Buffer good{bytes.data(), 2, 2, 8}, noData{nullptr, 2, 2, 8}, wider{bytes.data(), 2, 3, 12};
    vImage_Buffer shortRows{bytes.data(), 2, 2, 7};
    const uint8_t map[4] = {3, 2, 1, 0}, badMap[4] = {0, 1, 2, 4};
    EXPECT_EQ(vImagePermuteChannels_ARGB8888(nullptr, &good, map, 0), kvImageNullPointerArgument);
    EXPECT_EQ(vImagePermuteChannels_ARGB8888(&noData, &good, map, 0), kvImageNullPointerArgument);
    EXPECT_EQ(vImagePermuteChannels_ARGB8888(&good, &good, nullptr, 0), kvImageNullPointerArgument);
    EXPECT_EQ(vImagePermuteChannels_ARGB8888(&good, &good, badMap, 0), kvImageInvalidParameter);
    EXPECT_EQ(vImagePermuteChannels_ARGB8888(&good, &good, map, 1u << 20), kvImageUnknownFlagsBit);
    EXPECT_EQ(vImagePermuteChannels_ARGB8888(&good, &wider, map, 0), kvImageRoiLargerThanInputBuffer);
    EXPECT_EQ(vImagePermuteChannels_ARGB8888(&shortRows, &shortRows, map, 0), kvImageInvalidParameter);
    EXPECT_EQ(bytes, std::vector<uint8_t>(64)) << "nothing written on an error";
}

} // namespace
