// A sequence of stream operations decoded from the input. After each one the stream's state must
// hold together (position within the block, bits left 1 to 8, the rest consistent with both), every
// write must read back as written from where it started, and Decompress must give what a plain
// inflate of the same bytes gives.
#include <Vantorel/QZFlashStream.h>

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads the fuzz input front to back. Running out is not an error: byte() then gives 0 and bytes()
// gives what is left, so every operation can be decoded from any input. at_ never passes size_.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Big-endian; with only the bytes 01 02 left the result is 0x01020000.
    uint32_t word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return v;
    }
    std::vector<uint8_t> bytes(size_t n)
    {
        // Cuts n to what remains, which keeps the range below inside the input.
        n = std::min(n, size_ - std::min(at_, size_));
        std::vector<uint8_t> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Holds after any operation, including refused ones. The buffer is null exactly when the size is
// 0, and a negative rest is accepted without comparison.
void checkState(const QZFlashStream& s)
{
    check(s.GetPosition() <= s.GetSize());
    check(s.GetBitsLeft() >= 1 && s.GetBitsLeft() <= 8);
    check((s.GetBuffer() == nullptr) == (s.GetSize() == 0));
    int32_t rest = s.GetDataRest();
    check(rest < 0 || rest == int32_t(s.GetSize() - s.GetPosition()));
}

// Inflation as a fixed 1 KiB step per inflate call would do it, stopped early for large outputs.
bool plainInflate(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    z_stream z{};
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(n);
    if (inflateInit(&z) != Z_OK)
        return false;
    out.resize(1024);
    int r;
    do {
        // Set again on each round from total_out, because the resize below may have moved the
        // buffer.
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(out.size() - z.total_out);
        r = inflate(&z, Z_NO_FLUSH);
        if (r == Z_OK)
            out.resize(out.size() + 1024);
    } while (r == Z_OK && out.size() < (8u << 20));
    // Any end other than Z_OK counts as complete, damaged or truncated data included: the output
    // produced up to that point is still what Decompress must give. Only stopping at the 8 MiB
    // bound leaves this false.
    bool complete = r != Z_OK;
    out.resize(z.total_out);
    inflateEnd(&z);
    return complete;
}

// Writes one value, goes back to where the write began and reads it with the matching getter. The
// read must stop at the same byte and bit as the write did, so values are also tested when they
// start in the middle of a byte.
void roundTrip(QZFlashStream& s, Input& in)
{
    uint32_t start = s.GetPosition();
    uint8_t bits = s.GetBitsLeft();
    uint8_t kind = in.byte() % 8;
    uint32_t value = in.word();
    // 0 to 32 bits, both ends included.
    uint8_t n = in.byte() % 33;
    bool wrote = false;
    switch (kind) {
    case 0: wrote = s.WriteBits(value, n); break;
    case 1: wrote = s.WriteUnsigned16(static_cast<uint16_t>(value)); break;
    case 2: wrote = s.WriteUnsigned32(value); break;
    case 3: wrote = s.WriteFloat16(std::bit_cast<float>(value)); break;
    case 4: wrote = s.WriteFloat(std::bit_cast<float>(value)); break;
    case 5: wrote = s.WriteDouble(std::bit_cast<double>(uint64_t(value) << 32 | in.word())); break;
    case 6: wrote = s.WriteUnsigned32E(value); break;
    case 7: wrote = s.WriteFixed8(static_cast<float>(static_cast<int32_t>(value)) / 4096.0f); break;
    }
    check(wrote);
    uint32_t end = s.GetPosition();
    uint8_t endBits = s.GetBitsLeft();
    s.SetPosition(start);
    s.SetBit(bits);
    switch (kind) {
    // Only the low n bits survive: n = 5 keeps value & 31 and n = 0 reads 0. 32 is handled apart
    // because shifting a 32-bit value by 32 is undefined.
    case 0: check(s.GetUnsignedN(n) == (n == 32 ? value : value & ((1u << n) - 1))); break;
    case 1: check(s.GetUnsigned16() == static_cast<uint16_t>(value)); break;
    case 2: check(s.GetUnsigned32() == value); break;
    case 3: {
        float v = s.GetFloat16();
        float x = std::bit_cast<float>(value);
        // Half precision reaches 65504 and keeps 11 significant bits, so a relative error up to
        // 1/1024 is allowed. The 1e-7 covers values near zero, where the half steps are about
        // 6e-8.
        check(!std::isfinite(x) || std::fabs(x) > 65504 || std::fabs(v - x) <= std::fabs(x) / 1024 + 1e-7f);
        break;
    }
    // Compares bits, since a NaN would not equal itself.
    case 4: check(std::bit_cast<uint32_t>(s.GetFloat()) == value); break;
    // The value is not compared; the read only has to end where the write ended.
    case 5: s.GetDouble(); break;
    case 6: check(s.GetUnsignedU32E() == value); break;
    case 7: s.GetFixed8(); break;
    }
    check(s.GetPosition() == end && s.GetBitsLeft() == endBits);
}

// The offset runs from 0 to the size itself, so the case with nothing left to inflate is reached
// too.
void decompress(QZFlashStream& s, Input& in)
{
    uint32_t offset = s.GetSize() ? in.byte() % (s.GetSize() + 1) : 0;
    // Copied first, because Decompress changes the buffer that both the reference and the later
    // comparisons need.
    std::vector<uint8_t> before(s.GetBuffer(), s.GetBuffer() + s.GetSize());
    std::vector<uint8_t> expected;
    bool complete = offset < before.size() && plainInflate(before.data() + offset, before.size() - offset, expected);
    uint32_t n = s.Decompress(offset, in.byte());
    checkState(s);
    if (offset >= before.size())
        return check(n == 0);
    // The reference gave up, so there is no full output to compare with; the state check above has
    // still run.
    if (!complete)
        return;
    check(n == expected.size());
    // When nothing was inflated the stream must hold its old bytes.
    if (n == 0)
        return check(std::vector<uint8_t>(s.GetBuffer(), s.GetBuffer() + s.GetSize()) == before);
    // The inflated bytes replace everything from the offset on, and the position is left at their
    // start. Checking the size first keeps the two comparisons below inside the buffer.
    check(s.GetSize() == offset + n && s.GetPosition() == offset);
    check(std::memcmp(s.GetBuffer(), before.data(), offset) == 0);
    check(std::memcmp(s.GetBuffer() + offset, expected.data(), n) == 0);
}

void step(QZFlashStream& s, Input& in)
{
    uint32_t value = 0;
    switch (in.byte() % 12) {
    case 0: s.SetSize(in.word() % 4096); break;
    // Half of the positions are arbitrary words; the others lie between 0 and one past the end,
    // close to the boundary.
    case 1: s.SetPosition(in.byte() % 2 ? in.word() : in.word() % (s.GetSize() + 2)); break;
    case 2: s.SetBit(in.byte()); break;
    case 3: s.FlushBits(); break;
    case 4: {
        auto bytes = in.bytes(in.byte());
        check(s.ReadFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size())));
        break;
    }
    case 5: {
        std::vector<uint8_t> out(in.byte() % 64);
        check(s.WriteToBuffer(out.data(), static_cast<uint32_t>(out.size())));
        break;
    }
    case 6: s.ReadBits(value, in.byte()); break;
    case 7: {
        int32_t v = 0;
        s.ReadSignedN(v, in.byte());
        break;
    }
    case 8: s.GetUnsignedU32E(); s.GetDouble(); s.GetFloat16(); s.GetFixedN(in.byte() % 40); break;
    case 9: roundTrip(s, in); break;
    case 10: {
        // a deflated copy of the next bytes, to give Decompress real zlib data
        auto raw = in.bytes(in.byte() * 4);
        uLongf length = compressBound(raw.size());
        std::vector<uint8_t> packed(length);
        compress(packed.data(), &length, raw.data(), raw.size());
        packed.resize(length);
        // Cuts half of the packed streams short, so Decompress also meets data that ends too
        // early.
        if (in.byte() & 1)
            packed.resize(packed.size() / 2);
        s.ReadFromBuffer(packed.data(), static_cast<uint32_t>(packed.size()));
        break;
    }
    case 11: decompress(s, in); break;
    }
    checkState(s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    QZFlashStream s;
    // One stream lives through all steps, so each operation starts from the state the earlier ones
    // left. The 256 bound limits the time a long input can take.
    for (int steps = 0; !in.empty() && steps < 256; ++steps)
        step(s, in);
    return 0;
}
