/*
 * Builds small FLV files in memory for tests and can put them on disk. The file header comes
 * first, then a script tag with the metadata, then video tags without data; every part is appended
 * to one byte vector through the same big-endian writer.
 */
#include "FLVWriter.h"

#include <cstring>
#include <fstream>

namespace flvfixture {

namespace {

using Bytes = std::vector<uint8_t>;

void bigEndian(Bytes& out, uint64_t value, int width)
{
    // Highest byte first: 0x1234 in width 2 gives 0x12, 0x34. Bits above the width are dropped
    // silently.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void amfName(Bytes& out, const std::string& name)
{
    bigEndian(out, name.size(), 2);
    out.insert(out.end(), name.begin(), name.end());
}

void amfNumber(Bytes& out, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out.push_back(0x00);
    bigEndian(out, bits, 8);
}

// The script data: the string "onMetaData", then an ECMA array of the given numbers.
Bytes metadataBody(const Metadata& metadata)
{
    Bytes body{0x02};
    amfName(body, "onMetaData");
    const std::pair<const char*, std::optional<double>> entries[] = {
        {"duration", metadata.duration}, {"width", metadata.width}, {"height", metadata.height}};
    // The array states its count before its entries, so absent values must be left out of both.
    int count = 0;
    for (const auto& entry : entries)
        count += entry.second.has_value();
    body.push_back(0x08);
    bigEndian(body, static_cast<uint64_t>(count), 4);
    for (const auto& [name, value] : entries) {
        if (!value)
            continue;
        amfName(body, name);
        amfNumber(body, *value);
    }
    body.insert(body.end(), {0x00, 0x00, 0x09});
    return body;
}

void tag(Bytes& out, uint8_t type, uint32_t timestamp, const Bytes& data)
{
    const size_t start = out.size();
    out.push_back(type);
    bigEndian(out, data.size(), 3);
    bigEndian(out, timestamp & 0xFFFFFF, 3);
    // The timestamp's top byte follows its lower 24 bits: 0x01000002 is stored as 00 00 02 01.
    out.push_back(static_cast<uint8_t>(timestamp >> 24));
    bigEndian(out, 0, 3);
    out.insert(out.end(), data.begin(), data.end());
    // The size is taken before these four bytes are added; an empty tag gives 11.
    bigEndian(out, out.size() - start, 4);
}

} // namespace

std::vector<uint8_t> file(const Metadata& metadata, int videoTags)
{
    // "FLV", version 1, video only, header size 9, PreviousTagSize0.
    Bytes out{'F', 'L', 'V', 0x01, 0x01, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00};
    tag(out, 18, 0, metadataBody(metadata));
    for (int i = 0; i < videoTags; ++i)
        tag(out, 9, static_cast<uint32_t>(i * 40), {});
    return out;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace flvfixture
