// Byte-level behaviour of the SWF bit stream: bytes in, values and positions out, and back.
#include <Vantorel/QZFlashStream.h>

#include "SWFFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ReadFromBuffer copies into the stream and leaves the position behind the copied bytes, hence the
// rewind. A bitsLeft below 8 starts the test inside the first byte: with 3, its top five bits
// count as already used.
void load(QZFlashStream& s, const Bytes& bytes, uint8_t bitsLeft = 8)
{
    s.ReadFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    s.SetPosition(0);
    s.SetBit(bitsLeft);
}

// An empty stream has a null buffer and size 0, which gives an empty vector.
Bytes contents(const QZFlashStream& s)
{
    return Bytes(s.GetBuffer(), s.GetBuffer() + s.GetSize());
}

TEST(QZFlashStream, BitFieldsTakeTheHighestRemainingBitsFirst)
{
    QZFlashStream s;
    // 0xA5 is 101 00101, so three bits give 5 and the remaining five give 5 again. The position
    // moves on only when the last bit of the byte is taken.
    load(s, {0xA5});
    EXPECT_EQ(s.GetUnsignedN(3), 5u);
    EXPECT_EQ(s.GetBitsLeft(), 5);
    EXPECT_EQ(s.GetUnsignedN(5), 5u);
    EXPECT_EQ(s.GetPosition(), 1u);
    EXPECT_EQ(s.GetBitsLeft(), 8);
}

// One row feeds bytes to one reader and checks the value and where the stream stands afterwards. A
// double holds every 32-bit integer and every float exactly, so one result type serves all
// readers.
struct ReadCase {
    const char* name;
    Bytes bytes;
    uint8_t bitsLeft;
    std::function<double(QZFlashStream&)> read;
    double expected;
    uint32_t position;
    uint8_t bitsLeftAfter;
};

TEST(QZFlashStream, ReadersDecodeEachTypeFromItsBytes)
{
    // UB[12] with 3 bits left takes 101 from 0x05, all of 0xAB and the top bit of 0xC0, leaving 7
    // bits in the third byte. FB[18] reads 0x10000 and divides by 65536, which is 1.0. EncodedU32
    // takes seven bits per byte, low group first: 0xAC 0x02 is 44 + 2 * 128 = 300. A sixth byte is
    // consumed but changes nothing, and running out of bytes ends the number with what was read so
    // far.
    const ReadCase cases[] = {
        {"UI8", {0xC8}, 8, [](auto& s) { return s.GetUnsigned8(); }, 200, 1, 8},
        {"SI8", {0x80}, 8, [](auto& s) { return s.GetSigned8(); }, -128, 1, 8},
        {"UI16 is little-endian", {0x57, 0x53}, 8, [](auto& s) { return s.GetUnsigned16(); }, 0x5357, 2, 8},
        {"SI16", {0xFE, 0xFF}, 8, [](auto& s) { return s.GetSigned16(); }, -2, 2, 8},
        {"UI32", {0x78, 0x56, 0x34, 0x12}, 8, [](auto& s) { return s.GetUnsigned32(); }, 0x12345678, 4, 8},
        {"SI32", {0xFE, 0xFF, 0xFF, 0xFF}, 8, [](auto& s) { return s.GetSigned32(); }, -2, 4, 8},
        // 111 | 11111111 | 00000 read from the third bit: 0xFFE0, then byte-swapped.
        {"UI16 does not align first", {0x07, 0xFF, 0x00}, 3, [](auto& s) { return s.GetUnsigned16(); }, 0xE0FF, 2, 3},
        {"UB[12] across three bytes", {0x05, 0xAB, 0xC0}, 3, [](auto& s) { return s.GetUnsignedN(12); }, 0b101'10101011'1, 2, 7},
        {"UB[32]", {0x80, 0x00, 0x00, 0x01}, 8, [](auto& s) { return s.GetUnsignedN(32); }, 2147483649.0, 4, 8},
        {"SB[1] set is -1", {0x80}, 8, [](auto& s) { return s.GetSignedN(1); }, -1, 0, 7},
        {"SB[4] 1110 is -2", {0xE0}, 8, [](auto& s) { return s.GetSignedN(4); }, -2, 0, 4},
        {"SB[4] 0111 is 7", {0x70}, 8, [](auto& s) { return s.GetSignedN(4); }, 7, 0, 4},
        {"SB[32] most negative", {0x80, 0, 0, 0}, 8, [](auto& s) { return s.GetSignedN(32); }, -2147483648.0, 4, 8},
        {"FB[18] 0x10000 is 1.0", {0x40, 0x00, 0x00}, 8, [](auto& s) { return s.GetFixedN(18); }, 1.0, 2, 6},
        {"FB[32] 0xFFFF0000 is -1.0", {0xFF, 0xFF, 0x00, 0x00}, 8, [](auto& s) { return s.GetFixedN(32); }, -1.0, 4, 8},
        {"bool", {0x40}, 7, [](auto& s) { return s.GetBool(); }, 1, 0, 6},
        {"FIXED8 24.0", {0x00, 0x18}, 8, [](auto& s) { return s.GetFixed8(); }, 24.0, 2, 8},
        {"FIXED8 is signed", {0x00, 0x80}, 8, [](auto& s) { return s.GetFixed8(); }, -128.0, 2, 8},
        {"FIXED8 -0.5", {0x80, 0xFF}, 8, [](auto& s) { return s.GetFixed8(); }, -0.5, 2, 8},
        {"FIXED 1.5", {0x00, 0x80, 0x01, 0x00}, 8, [](auto& s) { return s.GetFixed(); }, 1.5, 4, 8},
        {"FLOAT 1.5", {0x00, 0x00, 0xC0, 0x3F}, 8, [](auto& s) { return s.GetFloat(); }, 1.5, 4, 8},
        {"DOUBLE: high word first", {0x00, 0x00, 0xF0, 0x3F, 0, 0, 0, 0}, 8, [](auto& s) { return s.GetDouble(); }, 1.0, 8, 8},
        {"DOUBLE low word", {0, 0, 0, 0, 0x01, 0, 0, 0}, 8, [](auto& s) { return s.GetDouble(); }, 4.9406564584124654e-324, 8, 8},
        {"EncodedU32 300", {0xAC, 0x02}, 8, [](auto& s) { return s.GetUnsignedU32E(); }, 300, 2, 8},
        {"EncodedU32 one byte", {0x7F, 0xFF}, 8, [](auto& s) { return s.GetUnsignedU32E(); }, 127, 1, 8},
        {"EncodedU32 five bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, 8, [](auto& s) { return s.GetUnsignedU32E(); }, 4294967295.0, 5, 8},
        {"EncodedU32 sixth byte adds nothing", {0x81, 0x80, 0x80, 0x80, 0x80, 0x7F, 0x55}, 8,
         [](auto& s) { return s.GetUnsignedU32E(); }, 1, 6, 8},
        {"EncodedU32 cut short", {0x80}, 8, [](auto& s) { return s.GetUnsignedU32E(); }, 0, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QZFlashStream s;
        load(s, c.bytes, c.bitsLeft);
        EXPECT_EQ(c.read(s), c.expected);
        EXPECT_EQ(s.GetPosition(), c.position);
        EXPECT_EQ(s.GetBitsLeft(), c.bitsLeftAfter);
    }
}

TEST(QZFlashStream, Float16PatternsDecode)
{
    // 0x0001 is the smallest subnormal and 0x0400 the smallest normal value. 0x3555 has exponent
    // 13 and mantissa 341, so it is (1 + 341/1024) / 4 = 0.333251953125. Exponent 31 gives no
    // infinity or NaN here: the infinities become +-65504, and a NaN becomes +65504 whatever its
    // sign.
    const struct {
        uint16_t pattern;
        double value;
    } cases[] = {
        {0x3C00, 1.0}, {0xC000, -2.0}, {0x0001, std::ldexp(1.0, -24)}, {0x8001, -std::ldexp(1.0, -24)},
        {0x0400, std::ldexp(1.0, -14)}, {0x3555, 0.333251953125}, {0x7BFF, 65504.0}, {0x8000, 0.0},
        {0x7C00, 65504.0}, {0xFC00, -65504.0}, {0xFE00, 65504.0}, {0x7E00, 65504.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        QZFlashStream s;
        load(s, {static_cast<uint8_t>(c.pattern), static_cast<uint8_t>(c.pattern >> 8)});
        // No row expects -1, so a reader that reports success without storing a value fails.
        float v = -1;
        ASSERT_TRUE(s.ReadFloat16(v));
        EXPECT_EQ(v, c.value);
        // -0.0 compares equal to 0.0, so the check above can't see the sign; it needs a test of
        // its own.
        EXPECT_FALSE(std::signbit(v) && c.value == 0.0) << "negative zero reads as +0.0";
    }
}

TEST(QZFlashStream, Float16ValuesEncode)
{
    // Near 1.0 the step is 1/1024, so 1 + 1/2048 lies exactly halfway and goes up to 0x3C01. 2 -
    // 1/4096 is a quarter step below 2 and becomes 2. Subnormals count in steps of 2^-24: -3 steps
    // give 0x8003, while 2^-26, a quarter step, gives 0. 65520 lies halfway between 65504 and
    // 65536 and already takes the saturated pattern.
    const struct {
        float value;
        uint16_t pattern;
    } cases[] = {
        {1.0f, 0x3C00}, {-2.0f, 0xC000}, {0.0f, 0}, {-0.0f, 0}, {65504.0f, 0x7BFF},
        {1.0f + 1.0f / 2048, 0x3C01},                // half a step rounds away from zero
        {2.0f - 1.0f / 4096, 0x4000},                // the mantissa carries into the exponent
        {std::ldexp(1.0f, -24), 0x0001}, {std::ldexp(1.0f, -26), 0}, {-std::ldexp(3.0f, -24), 0x8003},
        {65520.0f, 0x7C00}, {-1e9f, 0xFC00},          // saturate: read back as +-65504
        {std::numeric_limits<float>::infinity(), 0x7C00}, {std::numeric_limits<float>::quiet_NaN(), 0x7E00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        QZFlashStream s;
        ASSERT_TRUE(s.WriteFloat16(c.value));
        EXPECT_EQ(contents(s), (Bytes{static_cast<uint8_t>(c.pattern), static_cast<uint8_t>(c.pattern >> 8)}));
    }
}

TEST(QZFlashStream, EveryFinitePatternSurvivesADecodeEncodeRoundTrip)
{
    for (uint32_t p = 0; p < 0x10000; ++p) {
        // These patterns can't come back as themselves. Exponent 31 decodes to +-65504, so 0x7C00
        // would return as 0x7BFF, and 0x8000 decodes to +0.0 and would return as 0.
        if (((p >> 10) & 0x1F) == 31 || p == 0x8000)
            continue;
        double v = QZFlashStream::DecodeFloat16(static_cast<uint16_t>(p));
        // The cast to float loses nothing, since a float holds every half-precision value. ASSERT
        // ends the loop at the first mismatch instead of reporting thousands.
        ASSERT_EQ(QZFlashStream::EncodeFloat16(static_cast<float>(v)), p) << std::hex << p;
    }
}

TEST(QZFlashStream, WritersStoreTheirBytes)
{
    // FIXED8 stores the value times 256: 1/512 gives 0.5, rounded to 1, and -1/512 gives -0.5,
    // rounded to -1. 257 gives 0x10100, of which the low 16 bits 0x0100 remain, so it reads back
    // as 1. FIXED behaves differently and stops at 0x7FFFFFFF. SB[4] keeps the low four bits of
    // -2, 1110, and puts them at the top of the byte.
    const struct {
        const char* name;
        std::function<bool(QZFlashStream&)> write;
        Bytes bytes;
    } cases[] = {
        {"UI16", [](auto& s) { return s.WriteUnsigned16(0x1234); }, {0x34, 0x12}},
        {"SI16", [](auto& s) { return s.WriteSigned16(-2); }, {0xFE, 0xFF}},
        {"UI32", [](auto& s) { return s.WriteUnsigned32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"SI32", [](auto& s) { return s.WriteSigned32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"FLOAT", [](auto& s) { return s.WriteFloat(1.5f); }, {0x00, 0x00, 0xC0, 0x3F}},
        {"DOUBLE", [](auto& s) { return s.WriteDouble(1.0); }, {0x00, 0x00, 0xF0, 0x3F, 0, 0, 0, 0}},
        {"FIXED8", [](auto& s) { return s.WriteFixed8(24.0f); }, {0x00, 0x18}},
        {"FIXED8 negative", [](auto& s) { return s.WriteFixed8(-0.5f); }, {0x80, 0xFF}},
        {"FIXED8 half rounds up", [](auto& s) { return s.WriteFixed8(1.0f / 512); }, {0x01, 0x00}},
        {"FIXED8 minus half rounds down", [](auto& s) { return s.WriteFixed8(-1.0f / 512); }, {0xFF, 0xFF}},
        {"FIXED8 keeps the low 16 bits", [](auto& s) { return s.WriteFixed8(257.0f); }, {0x00, 0x01}},
        {"FIXED", [](auto& s) { return s.WriteFixed(1.5f); }, {0x00, 0x80, 0x01, 0x00}},
        {"FIXED saturates", [](auto& s) { return s.WriteFixed(1e10f); }, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"FIXED NaN", [](auto& s) { return s.WriteFixed(std::nanf("")); }, {0, 0, 0, 0}},
        {"FB[18]", [](auto& s) { return s.WriteFixedN(1.0f, 18); }, {0x40, 0x00, 0x00}},
        {"EncodedU32 0", [](auto& s) { return s.WriteUnsigned32E(0); }, {0x00}},
        {"EncodedU32 300", [](auto& s) { return s.WriteUnsigned32E(300); }, {0xAC, 0x02}},
        {"EncodedU32 max", [](auto& s) { return s.WriteUnsigned32E(0xFFFFFFFF); }, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"UB[3] then UB[5]", [](auto& s) { return s.WriteBits(5, 3) && s.WriteBits(5, 5); }, {0xA5}},
        {"SB[4] -2", [](auto& s) { return s.WriteBits(static_cast<uint32_t>(-2), 4); }, {0xE0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QZFlashStream s;
        ASSERT_TRUE(c.write(s));
        EXPECT_EQ(contents(s), c.bytes);
        // After a partly filled byte the position still points at that byte: FB[18] writes three
        // bytes and ends at position 2 with 6 bits left.
        EXPECT_EQ(s.GetPosition(), s.GetBitsLeft() == 8 ? c.bytes.size() : c.bytes.size() - 1);
    }
}

TEST(QZFlashStream, WriteBitsReplacesOnlyTheFieldsBits)
{
    QZFlashStream s;
    // With 5 bits left, four zeros turn 0xFF into 111 0000 1, which is 0xE1. The second field
    // takes the low three bits of byte 1 and the top three of byte 2, giving 0xF8 and 0x1F. The
    // ones around both fields must survive.
    load(s, {0xFF, 0xFF, 0xFF}, 5);
    ASSERT_TRUE(s.WriteBits(0, 4));
    EXPECT_EQ(s.GetBitsLeft(), 1);
    s.SetPosition(1);
    s.SetBit(3);
    ASSERT_TRUE(s.WriteBits(0, 6));
    EXPECT_EQ(contents(s), (Bytes{0xE1, 0xF8, 0x1F}));
    EXPECT_EQ(s.GetPosition(), 2u);
    EXPECT_EQ(s.GetBitsLeft(), 5);
}

// Every typed writer followed by its reader, starting three bits into a byte, ends where it began
// the read and gives back the value: the two sides agree on bit order and width.
TEST(QZFlashStream, WritersAndReadersMirrorEachOtherOffAByteBoundary)
{
    // The values are chosen to fit their formats exactly, so equality is the right check: -3.25
    // needs no rounding in 16 fraction bits, and its integer part fits in the 4 bits that FB[20]
    // leaves.
    const struct {
        const char* name;
        std::function<bool(QZFlashStream&)> write;
        std::function<double(QZFlashStream&)> read;
        double expected;
    } cases[] = {
        {"UB[13]", [](auto& s) { return s.WriteBits(0x1ABC, 13); }, [](auto& s) { return s.GetUnsignedN(13); }, 0x1ABC},
        {"SB[13]", [](auto& s) { return s.WriteBits(static_cast<uint32_t>(-1000), 13); }, [](auto& s) { return s.GetSignedN(13); }, -1000},
        {"FB[20]", [](auto& s) { return s.WriteFixedN(-3.25f, 20); }, [](auto& s) { return s.GetFixedN(20); }, -3.25},
        {"UI16", [](auto& s) { return s.WriteUnsigned16(0xBEEF); }, [](auto& s) { return s.GetUnsigned16(); }, 0xBEEF},
        {"SI16", [](auto& s) { return s.WriteSigned16(-12345); }, [](auto& s) { return s.GetSigned16(); }, -12345},
        {"UI32", [](auto& s) { return s.WriteUnsigned32(0xDEADBEEF); }, [](auto& s) { return s.GetUnsigned32(); }, 0xDEADBEEF},
        {"SI32", [](auto& s) { return s.WriteSigned32(-7); }, [](auto& s) { return s.GetSigned32(); }, -7},
        {"FIXED8", [](auto& s) { return s.WriteFixed8(-12.75f); }, [](auto& s) { return s.GetFixed8(); }, -12.75},
        {"FIXED", [](auto& s) { return s.WriteFixed(-1234.5f); }, [](auto& s) { return s.GetFixed(); }, -1234.5},
        {"FLOAT16", [](auto& s) { return s.WriteFloat16(-0.375f); }, [](auto& s) { return s.GetFloat16(); }, -0.375},
        {"FLOAT", [](auto& s) { return s.WriteFloat(3.14159f); }, [](auto& s) { return s.GetFloat(); }, double(3.14159f)},
        {"DOUBLE", [](auto& s) { return s.WriteDouble(-2.718281828); }, [](auto& s) { return s.GetDouble(); }, -2.718281828},
        {"EncodedU32", [](auto& s) { return s.WriteUnsigned32E(0x0FEDCBA9); }, [](auto& s) { return s.GetUnsignedU32E(); }, 0x0FEDCBA9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QZFlashStream s;
        // Three bits first, so that even the whole-byte types straddle bytes. This works because
        // neither their writers nor their readers align to a byte.
        ASSERT_TRUE(s.WriteBits(0b101, 3));
        ASSERT_TRUE(c.write(s));
        uint32_t end = s.GetPosition();
        uint8_t endBits = s.GetBitsLeft();
        // Position and bit count are set separately, because SetPosition leaves the bit count as
        // it was.
        s.SetPosition(0);
        s.SetBit(8);
        EXPECT_EQ(s.GetUnsignedN(3), 0b101u);
        EXPECT_EQ(c.read(s), c.expected);
        EXPECT_EQ(s.GetPosition(), end);
        EXPECT_EQ(s.GetBitsLeft(), endBits);
    }
}

TEST(QZFlashStream, ReadsPastTheEndFailAndAccumulateTheShortfall)
{
    QZFlashStream s;
    // Reading four bytes where two exist moves to the end and leaves a rest of 2 - 4 = -2. The
    // next failed read adds its own two bytes. Seeking back inside the data forgets the shortfall,
    // and reading works again.
    load(s, {0x11, 0x22});
    uint32_t value = 99;
    EXPECT_FALSE(s.ReadUnsigned32(value));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(s.GetPosition(), 2u);
    EXPECT_EQ(s.GetDataRest(), -2);
    EXPECT_EQ(s.GetUnsigned16(), 0);
    EXPECT_EQ(s.GetDataRest(), -4);
    s.SetPosition(0);
    EXPECT_EQ(s.GetDataRest(), 2);
    EXPECT_EQ(s.GetUnsigned16(), 0x2211);
}

TEST(QZFlashStream, AFieldFailsWhenItTouchesAByteBeyondTheEnd)
{
    uint32_t value = 0;
    QZFlashStream twelve;
    load(twelve, {0x00, 0x00}, 3);
    EXPECT_FALSE(twelve.ReadBits(value, 12)); // 3 + 8 + 1 bits: three bytes
    EXPECT_EQ(twelve.GetPosition(), 2u);
    EXPECT_EQ(twelve.GetDataRest(), -1);
    EXPECT_EQ(twelve.GetBitsLeft(), 8);
    QZFlashStream eleven;
    // Eleven bits, 3 + 8, end exactly at the end of the data, so this read succeeds and leaves no
    // shortfall.
    load(eleven, {0x00, 0x00}, 3);
    EXPECT_TRUE(eleven.ReadBits(value, 11));
    EXPECT_EQ(eleven.GetDataRest(), 0);
}

TEST(QZFlashStream, FailedReadsLeaveOrClearTheirOutputAsDocumented)
{
    // Callers may depend on the difference: a reader that keeps its output lets them preset a
    // default. Each variable starts at 7, so 0 means cleared and 7 means kept, while -1 marks a
    // success or failure that was the wrong way round. The encoded integer is the exception that
    // succeeds on an empty stream.
    const struct {
        const char* name;
        std::function<double(QZFlashStream&)> readFromEmpty;
        double expected;
    } cases[] = {
        {"ReadBits clears", [](auto& s) { uint32_t v = 7; s.ReadBits(v, 5); return v; }, 0},
        {"ReadUnsigned32 clears", [](auto& s) { uint32_t v = 7; s.ReadUnsigned32(v); return v; }, 0},
        {"ReadFixed8 clears", [](auto& s) { float v = 7; s.ReadFixed8(v); return v; }, 0},
        {"ReadFloat16 clears", [](auto& s) { float v = 7; s.ReadFloat16(v); return v; }, 0},
        {"ReadUnsigned16 keeps", [](auto& s) { uint16_t v = 7; s.ReadUnsigned16(v); return v; }, 7},
        {"ReadSignedN keeps", [](auto& s) { int32_t v = 7; s.ReadSignedN(v, 4); return v; }, 7},
        {"ReadSigned32 keeps", [](auto& s) { int32_t v = 7; s.ReadSigned32(v); return v; }, 7},
        {"ReadFixed keeps", [](auto& s) { float v = 7; s.ReadFixed(v); return v; }, 7},
        {"ReadFloat keeps", [](auto& s) { float v = 7; s.ReadFloat(v); return v; }, 7},
        {"ReadDouble keeps", [](auto& s) { double v = 7; s.ReadDouble(v); return v; }, 7},
        {"ReadUnsigned32E succeeds with 0", [](auto& s) { uint32_t v = 7; return s.ReadUnsigned32E(v) ? v : -1.0; }, 0},
        {"zero-width read succeeds untouched", [](auto& s) { uint32_t v = 7; return s.ReadBits(v, 0) ? v : -1.0; }, 7},
        {"widths over 32 fail", [](auto& s) { int32_t v = 7; return s.ReadSignedN(v, 33) ? -1.0 : v; }, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QZFlashStream s;
        EXPECT_EQ(c.readFromEmpty(s), c.expected);
    }
}

TEST(QZFlashStream, SeeksBeyondTheEndClampAndAccumulate)
{
    QZFlashStream s;
    load(s, Bytes(10, 0));
    // The position stops at the end, and the 5 bytes beyond it are added to the shortfall.
    // Repeating the seek adds another 5.
    s.SetPosition(15);
    EXPECT_EQ(s.GetPosition(), 10u);
    EXPECT_EQ(s.GetDataRest(), -5);
    s.SetPosition(15);
    EXPECT_EQ(s.GetDataRest(), -10);
    s.SetPosition(10); // already there: nothing changes, the shortfall stays
    EXPECT_EQ(s.GetDataRest(), -10);
    s.SetPosition(4);
    EXPECT_EQ(s.GetDataRest(), 6);
    // Each of these seeks overshoots by nearly 2^32, more than the signed 32-bit rest can hold.
    for (int i = 0; i < 4; ++i)
        s.SetPosition(std::numeric_limits<uint32_t>::max());
    EXPECT_EQ(s.GetDataRest(), std::numeric_limits<int32_t>::min()) << "saturates rather than wrapping";
}

TEST(QZFlashStream, SetSizeGrowsWithZerosAndMovesToTheEndWhenNotGrowing)
{
    QZFlashStream s;
    load(s, {1, 2, 3, 4}, 5);
    s.SetPosition(1);
    // Growing leaves the position and the pending bits alone. The second call asks for the size
    // the stream already has, and that moves to the end and drops the pending bits, just as
    // shrinking does.
    ASSERT_TRUE(s.SetSize(6));
    EXPECT_EQ(contents(s), (Bytes{1, 2, 3, 4, 0, 0}));
    EXPECT_EQ(s.GetPosition(), 1u);
    EXPECT_EQ(s.GetBitsLeft(), 5);
    ASSERT_TRUE(s.SetSize(6));
    EXPECT_EQ(s.GetPosition(), 6u);
    EXPECT_EQ(s.GetBitsLeft(), 8);
    ASSERT_TRUE(s.SetSize(2));
    EXPECT_EQ(contents(s), (Bytes{1, 2}));
    EXPECT_EQ(s.GetPosition(), 2u);
    // Size 0 also gives up the buffer, so a pointer obtained earlier from GetBuffer must not be
    // used after this.
    ASSERT_TRUE(s.SetSize(0));
    EXPECT_EQ(s.GetBuffer(), nullptr);
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_EQ(s.GetPosition(), 0u);
    EXPECT_EQ(s.GetDataRest(), 0);
}

TEST(QZFlashStream, FlushBitsMovesToTheNextByteOnlyOffABoundary)
{
    QZFlashStream s;
    load(s, {0xFF, 0xFF});
    // On a byte boundary this must do nothing, otherwise flushing twice would skip a byte.
    s.FlushBits();
    EXPECT_EQ(s.GetPosition(), 0u);
    s.GetUnsignedN(3);
    s.FlushBits();
    EXPECT_EQ(s.GetPosition(), 1u);
    EXPECT_EQ(s.GetBitsLeft(), 8);

    // At the end with bits pending, the stream grows by one zero byte to move into.
    s.SetBit(2);
    // The seek keeps the 2 pending bits set above, so the stream stands at its end in the middle
    // of a byte.
    s.SetPosition(2);
    s.FlushBits();
    EXPECT_EQ(contents(s), (Bytes{0xFF, 0xFF, 0x00}));
    EXPECT_EQ(s.GetPosition(), 3u);

    // An empty stream doesn't grow even with bits pending.
    QZFlashStream empty;
    empty.SetBit(3);
    empty.FlushBits();
    EXPECT_EQ(empty.GetSize(), 0u);
}

TEST(QZFlashStream, BlockCopiesGrowTheStreamAndMissingBytesReadAsZeros)
{
    QZFlashStream s;
    load(s, {1, 2, 3});
    s.SetPosition(2);
    const uint8_t more[] = {9, 9};
    // The names are seen from the stream: ReadFromBuffer fills the stream, WriteToBuffer fills the
    // caller's memory. From position 2 the first 9 replaces the 3 and the second extends the
    // stream to four bytes.
    ASSERT_TRUE(s.ReadFromBuffer(more, 2));
    EXPECT_EQ(contents(s), (Bytes{1, 2, 9, 9}));
    EXPECT_EQ(s.GetPosition(), 4u);

    s.SetPosition(3);
    // The 7s show that the missing bytes are really written as zeros and not just left out. The
    // stream itself grows too: three bytes from position 3 make it six long.
    uint8_t out[3] = {7, 7, 7};
    ASSERT_TRUE(s.WriteToBuffer(out, 3));
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{9, 0, 0}));
    EXPECT_EQ(s.GetSize(), 6u);
    EXPECT_EQ(s.GetPosition(), 6u);
    // A null pointer is accepted when the count is 0.
    EXPECT_TRUE(s.ReadFromBuffer(nullptr, 0));
    EXPECT_TRUE(s.WriteToBuffer(nullptr, 0));
}

// ---- Decompress

Bytes bodyOfSize(size_t n)
{
    Bytes b(n);
    // The fixed seed makes every call give the same bytes, and a shorter body is the beginning of
    // a longer one. The unsigned multiplication is meant to wrap.
    uint32_t x = 12345;
    for (auto& byte : b) {
        x = x * 1103515245 + 12345;
        byte = static_cast<uint8_t>((x >> 16) % 23); // compresses, but not to nothing
    }
    return b;
}

TEST(QZFlashStream, DecompressReplacesTheBodyAndKeepsTheBytesBeforeIt)
{
    // The sizes lie below, at and above the 1024 passed to Decompress, up to 3 MiB, so the output
    // has to outgrow that number many times over.
    for (size_t n : {size_t(1), size_t(1000), size_t(1024), size_t(5000), size_t(3 << 20)}) {
        SCOPED_TRACE(n);
        Bytes body = bodyOfSize(n);
        Bytes data{'H', 'E', 'A', 'D'};
        swffixture::append(data, swffixture::zlibCompress(body));
        QZFlashStream s;
        load(s, data);
        // Decompress must go by its offset argument and not by the current position, so the
        // position is put elsewhere first. Afterwards it stands at the start of the inflated body.
        s.SetPosition(1);
        EXPECT_EQ(s.Decompress(4, 1024), n);
        Bytes expected{'H', 'E', 'A', 'D'};
        swffixture::append(expected, body);
        EXPECT_EQ(contents(s), expected);
        EXPECT_EQ(s.GetPosition(), 4u);
        EXPECT_EQ(s.GetDataRest(), static_cast<int32_t>(n));
    }
}

TEST(QZFlashStream, DecompressOfNothingOrOfNonZlibDataChangesNothing)
{
    // The three inputs have no body at all, a zlib header whose check fails (0x7800 is not a
    // multiple of 31), and a header cut after one byte. The bytes stay as they were, but the
    // position still moves to the offset.
    const Bytes inputs[] = {{'H', 'E', 'A', 'D'}, {'H', 'E', 'A', 'D', 0x78, 0x00, 0x05, 0x5F}, {'H', 'E', 'A', 'D', 0x78}};
    for (const auto& data : inputs) {
        SCOPED_TRACE(data.size());
        QZFlashStream s;
        load(s, data);
        EXPECT_EQ(s.Decompress(4, 0), 0u);
        EXPECT_EQ(contents(s), data);
        EXPECT_EQ(s.GetPosition(), 4u);
    }
    QZFlashStream beyond;
    load(beyond, {1, 2});
    // An offset past the end acts like a seek there: 5 in a stream of 2 bytes leaves a shortfall
    // of 3.
    EXPECT_EQ(beyond.Decompress(5, 1024), 0u);
    EXPECT_EQ(beyond.GetDataRest(), -3);
}

TEST(QZFlashStream, DecompressOfATruncatedBodyKeepsWhatInflated)
{
    Bytes body = bodyOfSize(3000);
    Bytes stored = swffixture::zlibStored(body);
    // Stored blocks hold their bytes uncompressed, so the cut fixes exactly how many can come out:
    // 1234.
    stored.resize(2 + 5 + 1234); // zlib header, block header, then 1234 of the bytes
    QZFlashStream s;
    load(s, stored);
    EXPECT_EQ(s.Decompress(0, 1024), 1234u);
    EXPECT_EQ(contents(s), Bytes(body.begin(), body.begin() + 1234));

    Bytes deflated = swffixture::zlibCompress(bodyOfSize(200000));
    // With real compression the number of bytes that come out of half the data depends on zlib.
    // The test therefore only bounds it and checks that they are the beginning of the body.
    deflated.resize(deflated.size() / 2);
    QZFlashStream t;
    load(t, deflated);
    uint32_t n = t.Decompress(0, 1024);
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, 200000u);
    Bytes whole = bodyOfSize(200000);
    EXPECT_EQ(contents(t), Bytes(whole.begin(), whole.begin() + n));
}

TEST(QZFlashStream, DecompressStopsAtTheInflateLimit)
{
    // The zeros inflate to 4096 bytes more than the limit. The sum is made in 64 bits so that it
    // can't overflow.
    Bytes bomb = swffixture::compressedMovieWithZeros({}, uint64_t(QZFlashStream::kMaxInflatedSize) + 4096, {});
    QZFlashStream s;
    load(s, bomb);
    // Output ends exactly at the limit and what was inflated is kept, behind the 8 header bytes
    // that are not part of the count.
    EXPECT_EQ(s.Decompress(8, 1024), QZFlashStream::kMaxInflatedSize);
    EXPECT_EQ(s.GetSize(), 8 + QZFlashStream::kMaxInflatedSize);
    // The stream is now 8 bytes longer than the limit, and Compress answers 0 for it.
    EXPECT_EQ(s.Compress(0), 0u);
}

} // namespace
