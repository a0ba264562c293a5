/*
 * Reads and writes SWF data in one growable block, as bit fields or as little-endian values, and
 * inflates zlib data into it. position and bitsLeft mark the next bit, counted from the high end
 * of a byte, and cursor has to follow whenever the block or the position changes. The typed
 * readers go through ReadBits and the typed writers through WriteBits, which check for room and
 * then call the static kernels. A bit read past the end fails and is added to the negative
 * shortfall that GetDataRest reports, while a write past the end grows the block.
 */
#include <Vantorel/QZFlashStream.h>

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The widest field that fits the uint32_t values passed around here.
constexpr uint32_t kMaxBits = 32;

uint16_t swap16(uint32_t v)
{
    // Swapping is its own inverse, so the readers and the writers share these two helpers.
    return static_cast<uint16_t>(((v & 0xFF) << 8) | ((v >> 8) & 0xFF));
}

uint32_t swap32(uint32_t v)
{
    return (v << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | (v >> 24);
}

// The fixed-point writers round half away from zero in double precision, then truncate. Products
// outside the 32-bit range saturate and NaN gives 0, where a bare conversion would be undefined.
int32_t roundFixed(float product)
{
    if (std::isnan(product))
        return 0;
    // Adding half away from zero before the truncating cast gives 3 for 2.5 and -3 for -2.5.
    double d = static_cast<double>(product) + (product > 0 ? 0.5 : -0.5);
    if (d >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    // The bound lies one below the smallest int32_t because the cast truncates: -2147483648.5
    // still becomes -2147483648.
    if (d <= -2147483649.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

} // namespace

QZFlashStream::~QZFlashStream()
{
    // Size 0 is the path that frees the block.
    SetSize(0);
}

// ---- buffer and position

bool QZFlashStream::SetSize(uint32_t n)
{
    // Releases the block and returns every field to its empty state, with bitsLeft at 8 for a
    // whole unread byte.
    if (n == 0) {
        std::free(buffer);
        buffer = cursor = nullptr;
        position = size = 0;
        shortfall = 0;
        bitsLeft = 8;
        return true;
    }
    // A failed resize keeps the old block and everything in it.
    auto* block = static_cast<uint8_t*>(std::realloc(buffer, n));
    if (!block)
        return false;
    buffer = block;
    shortfall = 0;
    // New bytes are zeroed, so unwritten bits read as 0. Growing keeps position and bitsLeft,
    // which the writers rely on when the block grows in the middle of a byte. Any other size, even
    // the same one, moves the position to the end.
    if (n > size) {
        std::memset(buffer + size, 0, n - size);
    } else {
        position = n;
        bitsLeft = 8;
    }
    size = n;
    // realloc may have moved the block, so the old cursor is no longer valid.
    cursor = buffer + position;
    return true;
}

void QZFlashStream::SetPosition(uint32_t p)
{
    if (p == position)
        return;
    if (p <= size) {
        position = p;
        shortfall = 0;
    } else {
        // A target past the end stops at the end and records the distance: with size 10, p = 13
        // gives position 10 and lowers the shortfall by 3. bitsLeft is left alone here.
        AddShortfall(uint64_t(p) - size);
        position = size;
    }
    cursor = buffer ? buffer + position : nullptr;
}

void QZFlashStream::SetBit(uint8_t b)
{
    // The count runs from 1 to 8, never 0; anything else means a whole byte.
    bitsLeft = (b >= 1 && b <= 8) ? b : 8;
}

int32_t QZFlashStream::GetDataRest() const
{
    // A recorded shortfall takes precedence, so a negative result is the number of bytes that were
    // missing.
    if (shortfall < 0)
        return shortfall;
    return static_cast<int32_t>(std::min<uint32_t>(size - position, std::numeric_limits<int32_t>::max()));
}

void QZFlashStream::FlushBits()
{
    if (!buffer || bitsLeft == 8)
        return;
    bitsLeft = 8;
    // A partly used byte at the very end needs one more byte of block before the position can step
    // over it. If that fails, the position stays but bitsLeft is already 8.
    if (position == size && (size == std::numeric_limits<uint32_t>::max() || !SetSize(size + 1)))
        return;
    ++position;
    cursor = buffer + position;
}

bool QZFlashStream::ReadFromBuffer(const void* src, uint32_t len)
{
    if (len == 0)
        return true;
    // Copies from src into the stream, despite the name. src must not point into this buffer,
    // because Resize may move the block. Whole bytes go to the cursor without regard to bitsLeft,
    // so call FlushBits first after a bit field.
    if (!Resize(len)) {
        shortfall = -static_cast<int32_t>(std::min<uint32_t>(len, std::numeric_limits<int32_t>::max()));
        return false;
    }
    std::memcpy(cursor, src, len);
    position += len;
    cursor += len;
    return true;
}

bool QZFlashStream::WriteToBuffer(void* dst, uint32_t len)
{
    if (len == 0)
        return true;
    // The opposite copy, out of the stream into dst. It also grows the block: with size 4,
    // position 2 and len 6 the size becomes 8, and the last four bytes delivered are zeros.
    if (!Resize(len)) {
        shortfall = -static_cast<int32_t>(std::min<uint32_t>(len, std::numeric_limits<int32_t>::max()));
        return false;
    }
    std::memcpy(dst, cursor, len);
    position += len;
    cursor += len;
    return true;
}

// Makes room for len bytes from the position on, growing the block when they do not fit.
bool QZFlashStream::Resize(uint32_t len)
{
    uint64_t end = uint64_t(position) + len;
    if (end <= size)
        return true;
    return end <= std::numeric_limits<uint32_t>::max() && SetSize(static_cast<uint32_t>(end));
}

void QZFlashStream::AddShortfall(uint64_t bytes)
{
    // bytes is capped first so that the 64-bit sum cannot overflow; the total then stops at the
    // lowest int32_t.
    int64_t total = int64_t(shortfall) - int64_t(std::min<uint64_t>(bytes, uint64_t(1) << 32));
    shortfall = static_cast<int32_t>(std::max<int64_t>(total, std::numeric_limits<int32_t>::min()));
}

// ---- decompression

// Inflates into a block that doubles as it fills (from an estimate of four times the input), rather
// than growing by a fixed step per inflate call: the same bytes come out with O(log n) reallocations.
// The block carries the bytes before the offset too, so it becomes the stream's buffer as it is.
uint32_t QZFlashStream::Decompress(uint32_t offset, uint32_t chunk)
{
    // An offset past the end leaves position at size, so the next test returns 0. Beyond that
    // test, position equals offset.
    SetPosition(offset);
    if (position >= size)
        return 0;
    uint32_t available = size - position;
    // The second bound keeps offset plus the output within the 32-bit size field.
    uint64_t limit = std::min<uint64_t>(kMaxInflatedSize, std::numeric_limits<uint32_t>::max() - uint64_t(offset));
    // With no chunk given, 100 input bytes start at 1024 and 500 start at 2000.
    uint64_t capacity = std::min<uint64_t>(std::max<uint64_t>(uint64_t(available) * 4, chunk ? chunk : 1024), limit);
    auto* block = static_cast<uint8_t*>(std::malloc(offset + capacity));
    if (!block)
        return 0;

    z_stream z{};
    // Input is read straight from the old buffer, which therefore has to live until inflating is
    // done.
    z.next_in = cursor;
    z.avail_in = available;
    if (inflateInit(&z) != Z_OK) {
        std::free(block);
        return 0;
    }
    for (;;) {
        z.next_out = block + offset + z.total_out;
        z.avail_out = static_cast<uInt>(capacity - z.total_out);
        // Leaves the loop at the regular end of the data as well as on damaged or cut-off input.
        // What came out before that is kept in either case.
        if (inflate(&z, Z_NO_FLUSH) != Z_OK)
            break;
        if (z.avail_out > 0)
            continue; // input ran out: the next call says so
        if (capacity == limit)
            break;
        uint64_t grown = std::min(capacity * 2, limit);
        auto* larger = static_cast<uint8_t*>(std::realloc(block, offset + grown));
        // A failed realloc leaves block valid, so the bytes inflated so far are still used.
        if (!larger)
            break;
        block = larger;
        capacity = grown;
    }
    uint32_t n = static_cast<uint32_t>(z.total_out);
    inflateEnd(&z);
    // With no output the old block and its bytes stay in place, though the position has moved to
    // offset.
    if (n == 0) {
        std::free(block);
        return 0;
    }
    // Gives back the unused tail. If that fails, the larger block serves just as well.
    if (auto* fitted = static_cast<uint8_t*>(std::realloc(block, offset + uint64_t(n))))
        block = fitted;
    std::memcpy(block, buffer, offset);
    bool grew = uint64_t(offset) + n > size;
    std::free(buffer);
    buffer = block;
    size = offset + n;
    position = offset;
    cursor = buffer + position;
    shortfall = 0;
    // Same rule as in SetSize: only a size that did not grow resets bitsLeft.
    if (!grew)
        bitsLeft = 8;
    return n;
}

// ---- bit kernels

uint8_t QZFlashStream::ReadByte(uint8_t byte, uint8_t b, uint8_t k)
{
    // Takes the upper k of the lowest b bits. For byte 0xB5 with b = 6 and k = 3, the low six bits
    // are 110101 and the result is 110, which is 6. k must not exceed b.
    uint32_t low = byte & ((1u << b) - 1);
    return static_cast<uint8_t>(low >> (b - k));
}

uint32_t QZFlashStream::SReadBits(const void* bytes, int32_t b, int32_t n)
{
    auto* p = static_cast<const uint8_t*>(bytes);
    uint64_t value = 0;
    int32_t left = b;
    for (int32_t remaining = n; remaining > 0; ++p, left = 8) {
        // Each round stops at a byte border: with b = 3 and n = 10 it takes 3 bits, then 7 from
        // the next byte. Earlier bits move up, so the first bit read becomes the highest.
        int32_t take = std::min(remaining, left);
        value = (value << take) | ReadByte(*p, static_cast<uint8_t>(left), static_cast<uint8_t>(take));
        remaining -= take;
    }
    return static_cast<uint32_t>(value);
}

void QZFlashStream::SWriteBits(void* bytes, uint32_t value, int32_t b, int32_t n)
{
    auto* p = static_cast<uint8_t*>(bytes);
    int32_t left = b;
    for (int32_t remaining = n; remaining > 0; ++p, left = 8) {
        int32_t take = std::min(remaining, left);
        uint32_t ones = (1u << take) - 1;
        // Picks the highest bits not yet written; bits of value above the lowest n are ignored.
        uint32_t bits = static_cast<uint32_t>(uint64_t(value) >> (remaining - take)) & ones;
        int32_t shift = left - take;
        // Covers just the target bits, so the neighbouring fields in the byte survive. With left =
        // 5 and take = 3 the shift is 2 and the mask 0x1C.
        uint32_t mask = ones << shift;
        *p = static_cast<uint8_t>((*p & ~mask) | (bits << shift));
        remaining -= take;
    }
}

uint32_t QZFlashStream::BytesTouched(uint8_t b, uint8_t n)
{
    // Counts the bits already used in the first byte along with the new ones and rounds up: b = 3
    // and n = 10 give 22 / 8, so 2 bytes.
    return (uint32_t(n) + 8 - b + 7) / 8;
}

bool QZFlashStream::Fits(uint8_t n) const
{
    return uint64_t(position) + BytesTouched(bitsLeft, n) <= size;
}

void QZFlashStream::Advance(uint8_t n)
{
    position += n / 8;
    int32_t r = int32_t(bitsLeft) - n % 8;
    // A byte that is used up exactly also moves on, so bitsLeft stays within 1 to 8. From bitsLeft
    // 3, n = 3 gives the next byte with 8 left, and n = 10 gives the next byte with 1 left.
    if (r <= 0) {
        ++position;
        r += 8;
    }
    bitsLeft = static_cast<uint8_t>(r);
    cursor = buffer + position;
}

// ---- readers

bool QZFlashStream::ReadBits(uint32_t& value, uint8_t n)
{
    // A field of no bits succeeds and leaves value as it was, while the failures below leave it 0.
    if (n == 0)
        return true;
    value = 0;
    if (n > kMaxBits)
        return false;
    // A field that does not fit is not read in part: the position goes to the end and the missing
    // bytes are recorded. Reading 32 bits at position 9 of 10 adds 3.
    if (!Fits(n)) {
        AddShortfall(uint64_t(position) + BytesTouched(bitsLeft, n) - size);
        position = size;
        cursor = buffer ? buffer + position : nullptr;
        bitsLeft = 8;
        return false;
    }
    value = SReadBits(cursor, bitsLeft, n);
    Advance(n);
    return true;
}

bool QZFlashStream::ReadSignedN(int32_t& value, uint8_t n)
{
    if (n == 0)
        return true;
    if (n > kMaxBits)
        return false;
    uint32_t sign = 0;
    uint32_t rest = 0;
    if (!ReadBits(sign, 1) || !ReadBits(rest, static_cast<uint8_t>(n - 1)))
        return false;
    // Fills the bits above the field with the sign. For the four bits 1101, sign is 1 and rest is
    // 5, which gives -3. With n = 1 rest stays 0, so the results are 0 and -1.
    value = static_cast<int32_t>(sign ? rest | (~0u << (n - 1)) : rest);
    return true;
}

bool QZFlashStream::ReadFixedN(float& value, uint8_t n)
{
    int32_t raw = 0;
    if (!ReadSignedN(raw, n))
        return false;
    // With no bits read, the caller's value is left alone, as in ReadSignedN.
    if (n != 0)
        value = static_cast<float>(raw / 65536.0);
    return true;
}

bool QZFlashStream::ReadBool(bool& value)
{
    uint32_t bit = 0;
    if (!ReadBits(bit, 1))
        return false;
    value = bit != 0;
    return true;
}

bool QZFlashStream::ReadUnsigned8(uint8_t& value)
{
    uint32_t raw = 0;
    if (!ReadBits(raw, 8))
        return false;
    value = static_cast<uint8_t>(raw);
    return true;
}

bool QZFlashStream::ReadSigned8(int8_t& value)
{
    int32_t raw = 0;
    if (!ReadSignedN(raw, 8))
        return false;
    value = static_cast<int8_t>(raw);
    return true;
}

bool QZFlashStream::ReadUnsigned16(uint16_t& value)
{
    uint32_t raw = 0;
    if (!ReadBits(raw, 16))
        return false;
    // ReadBits puts the first byte highest, but values are stored lowest byte first: bytes 34 12
    // arrive as 0x3412 and become 0x1234.
    value = swap16(raw);
    return true;
}

bool QZFlashStream::ReadSigned16(int16_t& value)
{
    uint16_t raw = 0;
    if (!ReadUnsigned16(raw))
        return false;
    value = static_cast<int16_t>(raw);
    return true;
}

bool QZFlashStream::ReadUnsigned32(uint32_t& value)
{
    if (!ReadBits(value, 32))
        return false;
    value = swap32(value);
    return true;
}

bool QZFlashStream::ReadSigned32(int32_t& value)
{
    uint32_t raw = 0;
    if (!ReadUnsigned32(raw))
        return false;
    value = static_cast<int32_t>(raw);
    return true;
}

bool QZFlashStream::ReadFixed8(float& value)
{
    int16_t raw = 0;
    if (!ReadSigned16(raw)) {
        // Sets 0 on failure, unlike ReadFixed, which leaves the caller's value unchanged.
        value = 0;
        return false;
    }
    value = static_cast<float>(raw / 256.0);
    return true;
}

bool QZFlashStream::ReadFixed(float& value)
{
    int32_t raw = 0;
    if (!ReadSigned32(raw))
        return false;
    value = static_cast<float>(raw / 65536.0);
    return true;
}

bool QZFlashStream::ReadFloat16(float& value)
{
    uint16_t raw = 0;
    if (!ReadUnsigned16(raw)) {
        value = 0;
        return false;
    }
    value = static_cast<float>(DecodeFloat16(raw));
    return true;
}

bool QZFlashStream::ReadFloat(float& value)
{
    uint32_t raw = 0;
    if (!ReadUnsigned32(raw))
        return false;
    value = std::bit_cast<float>(raw);
    return true;
}

bool QZFlashStream::ReadDouble(double& value)
{
    uint32_t high = 0;
    uint32_t low = 0;
    // The high word comes first, though each word is little-endian in itself. WriteDouble uses the
    // same order.
    if (!ReadUnsigned32(high) || !ReadUnsigned32(low))
        return false;
    value = std::bit_cast<double>(uint64_t(high) << 32 | low);
    return true;
}

// SWF stops at five bytes; groups of later bytes are read past but add nothing.
bool QZFlashStream::ReadUnsigned32E(uint32_t& value)
{
    uint32_t result = 0;
    for (uint32_t k = 0;; ++k) {
        uint8_t byte = 0;
        // A missing byte counts as 0, which has no continuation bit, so the loop ends at the end
        // of the data and the method returns true.
        if (!ReadUnsigned8(byte))
            byte = 0;
        // Seven bits per byte, lowest group first: bytes AC 02 give 44 + 2 * 128 = 300. The limit
        // also keeps the shift below 32.
        if (k < 5)
            result |= uint32_t(byte & 0x7F) << (7 * k);
        if (!(byte & 0x80))
            break;
    }
    value = result;
    return true;
}

uint32_t QZFlashStream::GetUnsignedN(uint8_t n)
{
    // The Get methods turn a failed read into 0 or false. To tell that from a stored zero after
    // running out of data, check whether GetDataRest is negative.
    uint32_t v = 0;
    ReadBits(v, n);
    return v;
}

int32_t QZFlashStream::GetSignedN(uint8_t n)
{
    int32_t v = 0;
    return ReadSignedN(v, n) ? v : 0;
}

float QZFlashStream::GetFixedN(uint8_t n)
{
    float v = 0;
    return ReadFixedN(v, n) ? v : 0.0f;
}

bool QZFlashStream::GetBool()
{
    bool v = false;
    return ReadBool(v) && v;
}

uint8_t QZFlashStream::GetUnsigned8()
{
    uint8_t v = 0;
    return ReadUnsigned8(v) ? v : 0;
}

int8_t QZFlashStream::GetSigned8()
{
    int8_t v = 0;
    return ReadSigned8(v) ? v : 0;
}

uint16_t QZFlashStream::GetUnsigned16()
{
    uint16_t v = 0;
    return ReadUnsigned16(v) ? v : 0;
}

int16_t QZFlashStream::GetSigned16()
{
    int16_t v = 0;
    return ReadSigned16(v) ? v : 0;
}

uint32_t QZFlashStream::GetUnsigned32()
{
    uint32_t v = 0;
    return ReadUnsigned32(v) ? v : 0;
}

int32_t QZFlashStream::GetSigned32()
{
    int32_t v = 0;
    return ReadSigned32(v) ? v : 0;
}

float QZFlashStream::GetFixed8()
{
    float v = 0;
    return ReadFixed8(v) ? v : 0.0f;
}

float QZFlashStream::GetFixed()
{
    float v = 0;
    return ReadFixed(v) ? v : 0.0f;
}

float QZFlashStream::GetFloat16()
{
    float v = 0;
    return ReadFloat16(v) ? v : 0.0f;
}

float QZFlashStream::GetFloat()
{
    float v = 0;
    return ReadFloat(v) ? v : 0.0f;
}

double QZFlashStream::GetDouble()
{
    double v = 0;
    return ReadDouble(v) ? v : 0.0;
}

uint32_t QZFlashStream::GetUnsignedU32E()
{
    uint32_t v = 0;
    ReadUnsigned32E(v);
    return v;
}

// ---- writers

// Grows the block so that a field of n bits fits; composite writers reserve their whole width first
// so that a failed growth leaves nothing half written.
bool QZFlashStream::Reserve(uint32_t n)
{
    // Same rounding as BytesTouched, but with the whole sum in 64 bits: position 10, bitsLeft 3
    // and n = 10 need 12 bytes.
    uint64_t end = uint64_t(position) + (n + 8 - bitsLeft + 7) / 8;
    if (end <= size)
        return true;
    return end <= std::numeric_limits<uint32_t>::max() && SetSize(static_cast<uint32_t>(end));
}

bool QZFlashStream::WriteBits(uint32_t value, uint8_t n)
{
    if (n == 0)
        return true;
    if (n > kMaxBits || !Reserve(n))
        return false;
    // cursor is read after Reserve, since growing may have moved the block.
    SWriteBits(cursor, value, bitsLeft, n);
    Advance(n);
    return true;
}

bool QZFlashStream::WriteFixedN(float value, uint8_t n)
{
    // Only the low n bits are stored, so the caller has to choose n wide enough for the number and
    // its sign. 1.5 becomes 98304, which needs 18 bits.
    return WriteBits(static_cast<uint32_t>(roundFixed(value * 65536.0f)), n);
}

bool QZFlashStream::WriteUnsigned16(uint16_t value)
{
    return WriteBits(swap16(value), 16);
}

bool QZFlashStream::WriteSigned16(int16_t value)
{
    return WriteUnsigned16(static_cast<uint16_t>(value));
}

bool QZFlashStream::WriteUnsigned32(uint32_t value)
{
    return WriteBits(swap32(value), 32);
}

bool QZFlashStream::WriteSigned32(int32_t value)
{
    return WriteUnsigned32(static_cast<uint32_t>(value));
}

bool QZFlashStream::WriteFixed8(float value)
{
    // Keeps the low 16 bits, so value should lie from -128 to just under 128. 1.5 becomes 384 and
    // is stored as bytes 80 01.
    return WriteSigned16(static_cast<int16_t>(static_cast<uint16_t>(roundFixed(value * 256.0f))));
}

bool QZFlashStream::WriteFixed(float value)
{
    return WriteSigned32(roundFixed(value * 65536.0f));
}

bool QZFlashStream::WriteFloat16(float value)
{
    return WriteUnsigned16(EncodeFloat16(value));
}

bool QZFlashStream::WriteFloat(float value)
{
    return WriteUnsigned32(std::bit_cast<uint32_t>(value));
}

bool QZFlashStream::WriteDouble(double value)
{
    auto bits = std::bit_cast<uint64_t>(value);
    // Room for both words is reserved first, so a block that cannot grow does not end up holding
    // only the high half.
    return Reserve(64) && WriteUnsigned32(static_cast<uint32_t>(bits >> 32)) &&
           WriteUnsigned32(static_cast<uint32_t>(bits));
}

// Unlike the reader, the writer reports a block that cannot grow: a value cut short is lost data.
bool QZFlashStream::WriteUnsigned32E(uint32_t value)
{
    // Counts the bytes before writing: 300 has a second group, so 2. Zero still takes one byte.
    uint32_t groups = 1;
    for (uint32_t rest = value >> 7; rest; rest >>= 7)
        ++groups;
    if (!Reserve(8 * groups))
        return false;
    do {
        uint32_t group = value & 0x7F;
        value >>= 7;
        // value has already been shifted, so it tells whether more follows: 300 writes AC and then
        // 02. The result can be ignored because Reserve has made the room.
        WriteBits(value ? group | 0x80 : group, 8);
    } while (value);
    return true;
}

// ---- FLOAT16 patterns

double QZFlashStream::DecodeFloat16(uint16_t pattern)
{
    bool negative = pattern & 0x8000;
    int e = (pattern >> 10) & 0x1F;
    int m = pattern & 0x3FF;
    // The top exponent gives the largest finite magnitude instead of infinity or NaN. Only the
    // pattern with mantissa 0 keeps its minus sign.
    if (e == 31)
        return (m == 0 && negative) ? -65504.0 : 65504.0;
    if (e == 0 && m == 0)
        return 0.0;
    // Normal patterns have an implied leading 1, added as 1024: 0x3C00 has e = 15 and m = 0, so
    // 1024 * 2^-10 = 1. Subnormals lack it.
    double magnitude = e == 0 ? std::ldexp(m, -24) : std::ldexp(1024 + m, e - 25);
    return negative ? -magnitude : magnitude;
}

// Beyond the normal range: magnitudes that round to 65520 or more and infinities give the
// exponent-31 pattern with mantissa 0 (read back as +-65504), NaN the quiet-NaN pattern 0x7E00, and
// magnitudes below 2^-14 the nearest subnormal (0 when they round to nothing).
uint16_t QZFlashStream::EncodeFloat16(float value)
{
    if (value == 0)
        return 0;
    if (std::isnan(value))
        return 0x7E00;
    uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    if (std::isinf(value))
        return sign | 0x7C00;
    double magnitude = std::fabs(static_cast<double>(value));
    int p = 0;
    // frexp returns a fraction from 0.5 to below 1, so doubling it lowers the exponent by one. For
    // 1.0 p is 1, f is 1 and the stored exponent is 15.
    double f = std::frexp(magnitude, &p) * 2; // [1, 2)
    int exponent = p - 1 + 15;
    if (exponent < 1) {
        // Rounding up to 1024 needs no special case, because 0x400 is already the pattern of the
        // smallest normal number.
        long subnormal = std::lround(std::ldexp(magnitude, 24));
        return subnormal == 0 ? 0 : static_cast<uint16_t>(sign | subnormal);
    }
    long mantissa = std::lround(f * 1024) - 1024;
    // Rounding can reach the next power of two, which carries into the exponent. The overflow test
    // has to follow: 65520 starts with exponent 30 and reaches 31 only here.
    if (mantissa == 1024) {
        mantissa = 0;
        ++exponent;
    }
    if (exponent >= 31)
        return sign | 0x7C00;
    return static_cast<uint16_t>(sign | exponent << 10 | mantissa);
}
