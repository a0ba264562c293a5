// The header read done the slow, literal way: the whole movie copied into one QZFlashStream, a
// compressed body inflated in place, then every field and tag header read from that stream. Tests
// and the fuzz target hold the real reader, which inflates lazily, to exactly these answers.
#pragma once

#include <Vantorel/QZFlashStream.h>
#include <Vantorel/QZSWFHeaderReader.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace swfreference {

inline std::optional<QZSWFHeader> readHeader(const void* bytes, size_t length)
{
    QZFlashStream s;
    s.ReadFromBuffer(bytes, static_cast<uint32_t>(std::min<size_t>(length, UINT32_MAX)));
    s.SetPosition(0);
    uint8_t first = s.GetUnsigned8();
    if (s.GetUnsigned16() != 0x5357)
        return std::nullopt;
    QZSWFHeader h;
    h.swfVersion = s.GetUnsigned8();
    s.GetUnsigned32();
    if (first == 'C')
        s.Decompress(s.GetPosition(), 1024);
    auto nbits = static_cast<uint8_t>(s.GetUnsignedN(5));
    h.left = s.GetSignedN(nbits);
    h.right = s.GetSignedN(nbits);
    h.top = s.GetSignedN(nbits);
    h.bottom = s.GetSignedN(nbits);
    s.FlushBits();
    h.frameRate = s.GetFixed8();
    s.SetPosition(s.GetPosition() + 2);
    for (;;) {
        uint16_t code = 0;
        if (!s.ReadUnsigned16(code))
            return h;
        uint32_t len = code & 0x3F;
        if (len == 0x3F)
            len = s.GetUnsigned32();
        if (code >> 6 == 9)
            break;
        uint64_t target = uint64_t(s.GetPosition()) + len;
        s.SetPosition(static_cast<uint32_t>(std::min<uint64_t>(target, s.GetSize())));
    }
    uint8_t r = 0, g = 0, b = 0;
    if (!s.ReadUnsigned8(r) || !s.ReadUnsigned8(g) || !s.ReadUnsigned8(b))
        return h;
    h.hasBackgroundTag = true;
    h.backgroundRGB = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    h.backgroundColor = {float(r / 255.0), float(g / 255.0), float(b / 255.0), 0.0f};
    return h;
}

} // namespace swfreference
