#include <Vantorel/QZSWFHeaderReader.h>

#include <Vantorel/QZFlashStream.h>

#include "flash/SWFBodySource.h"

#include <algorithm>
#include <limits>

// The reader answers exactly as if the whole movie were copied into a QZFlashStream and a compressed
// body inflated in place before the fields are read, but it copies only the 8 header bytes and the
// fixed fields, and inflates only as far as the tag scan goes: the usual movie, whose
// SetBackgroundColor comes first, costs the same however large it is.

namespace {

constexpr size_t kHeaderSize = 8;
// Frame RECT (5 + 4 * 31 bits, padded: 17 bytes), frame rate and frame count.
constexpr size_t kFixedFieldsMax = 17 + 2 + 2;
constexpr uint16_t kSignatureWS = 0x5357;
constexpr uint8_t kCompressedSignature = 'C';
constexpr uint16_t kSetBackgroundColor = 9;
constexpr uint16_t kLongLength = 0x3F;

void readFixedFields(SWFBodySource& body, QZSWFHeader& header)
{
    uint8_t bytes[kFixedFieldsMax];
    size_t got = body.read(bytes, sizeof bytes);
    QZFlashStream fields;
    fields.ReadFromBuffer(bytes, static_cast<uint32_t>(got));
    fields.SetPosition(0);

    auto nbits = static_cast<uint8_t>(fields.GetUnsignedN(5));
    header.left = fields.GetSignedN(nbits);
    header.right = fields.GetSignedN(nbits);
    header.top = fields.GetSignedN(nbits);
    header.bottom = fields.GetSignedN(nbits);
    fields.FlushBits();
    header.frameRate = fields.GetFixed8();
    fields.SetPosition(fields.GetPosition() + 2); // frame count

    uint32_t used = fields.GetPosition();
    body.putBack(bytes + used, got - used);
}

uint32_t littleEndian(const uint8_t* bytes, size_t n)
{
    uint32_t value = 0;
    for (size_t i = n; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

// Tags are visited at the top level only (a sprite is skipped whole by its length) until the first
// SetBackgroundColor; the End tag does not stop the scan.
void scanForBackground(SWFBodySource& body, QZSWFHeader& header)
{
    for (;;) {
        uint8_t code[2];
        if (body.read(code, 2) < 2)
            return;
        auto tag = static_cast<uint16_t>(littleEndian(code, 2));
        uint32_t length = tag & 0x3F;
        if (length == kLongLength) {
            uint8_t longLength[4];
            length = body.read(longLength, 4) == 4 ? littleEndian(longLength, 4) : 0;
        }
        if (tag >> 6 == kSetBackgroundColor) {
            uint8_t rgb[3];
            if (body.read(rgb, 3) < 3)
                return;
            header.hasBackgroundTag = true;
            header.backgroundRGB = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
            header.backgroundColor = {static_cast<float>(rgb[0] / 255.0), static_cast<float>(rgb[1] / 255.0),
                                      static_cast<float>(rgb[2] / 255.0), 0.0f};
            return;
        }
        body.skip(length);
    }
}

} // namespace

std::optional<QZSWFHeader> QZSWFHeaderReader::read(const void* bytes, size_t length)
{
    auto* data = static_cast<const uint8_t*>(bytes);
    // Stream positions are 32-bit: a movie is taken as at most its first 4 GiB - 1 bytes.
    length = data ? std::min<size_t>(length, std::numeric_limits<uint32_t>::max()) : 0;
    size_t headLength = std::min(length, kHeaderSize);

    QZFlashStream head;
    head.ReadFromBuffer(data, static_cast<uint32_t>(headLength));
    head.SetPosition(0);
    uint8_t first = head.GetUnsigned8();
    if (head.GetUnsigned16() != kSignatureWS)
        return std::nullopt;

    QZSWFHeader header;
    header.swfVersion = head.GetUnsigned8();
    head.GetUnsigned32(); // file length: not trusted, not needed

    SWFBodySource body(data + headLength, length - headLength, first == kCompressedSignature);
    readFixedFields(body, header);
    scanForBackground(body, header);
    return header;
}
