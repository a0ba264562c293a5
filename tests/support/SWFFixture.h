// A small SWF writer for tests and benchmarks: header, frame fields and tag records, plain or
// zlib-compressed, and a hand-made zlib stream of stored blocks whose truncation point is exact.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace swffixture {

using Bytes = std::vector<uint8_t>;

inline void append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

inline void putLE(Bytes& out, uint32_t value, int n)
{
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A tag record: the short header when the body fits in it, else (or when asked) the long one.
inline Bytes tag(uint16_t type, const Bytes& body, bool longHeader = false)
{
    Bytes out;
    if (!longHeader && body.size() < 0x3F) {
        putLE(out, uint32_t(type) << 6 | uint32_t(body.size()), 2);
    } else {
        putLE(out, uint32_t(type) << 6 | 0x3F, 2);
        putLE(out, static_cast<uint32_t>(body.size()), 4);
    }
    append(out, body);
    return out;
}

inline Bytes setBackgroundColor(uint8_t r, uint8_t g, uint8_t b)
{
    return tag(9, {r, g, b});
}

// Frame RECT 0, 11000, 0, 8000 (Nbits 15), 24 frames per second, one frame.
inline Bytes standardFrame()
{
    return {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x00, 0x18, 0x01, 0x00};
}

// The frame fields with this frame rectangle (twips, 16 bits a field), 24 frames per second, one frame.
inline Bytes frameWithRect(int16_t xMin, int16_t xMax, int16_t yMin, int16_t yMax)
{
    Bytes out(9, 0);
    size_t at = 0;
    auto put = [&](uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i, ++at)
            out[at / 8] |= static_cast<uint8_t>(((value >> i) & 1) << (7 - at % 8));
    };
    put(16, 5);
    for (int16_t field : {xMin, xMax, yMin, yMax})
        put(static_cast<uint16_t>(field), 16);
    append(out, {0x00, 0x18, 0x01, 0x00});
    return out;
}

inline Bytes header(char signature, uint8_t version, uint32_t fileLength)
{
    Bytes out{static_cast<uint8_t>(signature), 'W', 'S', version};
    putLE(out, fileLength, 4);
    return out;
}

inline Bytes zlibCompress(const Bytes& data, int level = Z_DEFAULT_COMPRESSION)
{
    uLongf length = compressBound(data.size());
    Bytes out(length);
    if (compress2(out.data(), &length, data.data(), data.size(), level) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(length);
    return out;
}

// A zlib stream of stored blocks: cutting it n bytes into a block's data inflates exactly the bytes
// before the cut.
inline Bytes zlibStored(const Bytes& data)
{
    Bytes out{0x78, 0x01};
    size_t at = 0;
    do {
        size_t n = std::min<size_t>(data.size() - at, 0xFFFF);
        bool last = at + n == data.size();
        out.push_back(last ? 1 : 0);
        putLE(out, static_cast<uint32_t>(n), 2);
        putLE(out, static_cast<uint32_t>(~n & 0xFFFF), 2);
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
        at += n;
    } while (at < data.size());
    uint32_t adler = adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(adler >> shift));
    return out;
}

inline Bytes plainMovie(const Bytes& body, char signature = 'F', uint8_t version = 10)
{
    Bytes out = header(signature, version, static_cast<uint32_t>(8 + body.size()));
    append(out, body);
    return out;
}

inline Bytes compressedMovie(const Bytes& body, uint8_t version = 10)
{
    Bytes out = header('C', version, static_cast<uint32_t>(8 + body.size()));
    append(out, zlibCompress(body));
    return out;
}

// A compressed movie whose body is prefix, then zeros zeros, then suffix, deflated in pieces so
// that bodies of hundreds of megabytes need no buffer of that size.
inline Bytes compressedMovieWithZeros(const Bytes& prefix, uint64_t zeros, const Bytes& suffix)
{
    Bytes out = header('C', 10, static_cast<uint32_t>(8 + prefix.size() + zeros + suffix.size()));
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    Bytes zeroBlock(1 << 20, 0);
    Bytes chunk(1 << 16);
    auto feed = [&](const uint8_t* data, size_t n, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            deflate(&z, flush);
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    feed(prefix.data(), prefix.size(), Z_NO_FLUSH);
    for (uint64_t left = zeros; left > 0;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeroBlock.size()));
        feed(zeroBlock.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    feed(suffix.data(), suffix.size(), Z_FINISH);
    deflateEnd(&z);
    return out;
}

} // namespace swffixture
