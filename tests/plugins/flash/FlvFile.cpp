// An FLV file as the player movie needs it: the signature, the first script tag, and the numbers
// "duration", "width" and "height" of its onMetaData array. Every read is bounds-checked: a damaged
// file gives an error, never a read past its end.
#include "FlvFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// Reads an FLV file held in a string and picks three numbers from its metadata. readFlv checks the
// header, then steps from tag to tag until the first script tag and gives that tag's bytes to
// readValue. readValue and readPairs call each other to walk nested AMF0 values, all drawing on
// one Reader whose position only moves forward. The first failed read ends the walk, and an error
// then replaces whatever was gathered so far.
class Reader {
public:
    Reader(const std::string& bytes, size_t start, size_t end)
        : bytes_(bytes), at_(start), end_(end)
    {
    }

    std::optional<uint64_t> unsignedBE(size_t width)
    {
        // at_ must never pass end_, or this subtraction would wrap to a huge size; hence start may
        // not exceed end either.
        if (end_ - at_ < width)
            return std::nullopt;
        uint64_t value = 0;
        // The first byte is the highest: 00 01 2C gives 1 * 256 + 44 = 300. Without the cast, a
        // signed char from 0x80 up would fill the higher bits with ones.
        for (size_t i = 0; i < width; ++i)
            value = value << 8 | static_cast<uint8_t>(bytes_[at_++]);
        return value;
    }

    std::optional<double> number()
    {
        auto bits = unsignedBE(8);
        if (!bits)
            return std::nullopt;
        double value;
        // The integer is already in the host's byte order, so copying its bits gives the double:
        // 0x4024000000000000 becomes 10.0.
        std::memcpy(&value, &*bits, sizeof value);
        return value;
    }

    std::optional<std::string> text(size_t lengthWidth)
    {
        auto length = unsignedBE(lengthWidth);
        if (!length || end_ - at_ < *length)
            return std::nullopt;
        std::string value = bytes_.substr(at_, *length);
        at_ += *length;
        return value;
    }

    bool skip(size_t n)
    {
        if (end_ - at_ < n)
            return false;
        at_ += n;
        return true;
    }

private:
    const std::string& bytes_;
    size_t at_;
    size_t end_;
};

// The file decides how deep its values nest, so this bounds the recursion: depth 16 is still read,
// depth 17 fails.
constexpr int kMaxDepth = 16;

bool readPairs(Reader& in, FlvInfo& info, int depth);

// One AMF0 value; numbers named by the caller land in info.
bool readValue(Reader& in, FlvInfo& info, const std::string& name, int depth)
{
    auto marker = in.unsignedBE(1);
    if (!marker || depth > kMaxDepth)
        return false;
    switch (*marker) {
    case 0x00: {
        auto value = in.number();
        if (!value)
            return false;
        // The outermost value has depth 0 and its entries depth 1, so a "width" inside a nested
        // object is passed over. Of equal names the last one stays.
        if (depth == 1 && name == "duration")
            info.duration = *value;
        else if (depth == 1 && name == "width")
            info.width = *value;
        else if (depth == 1 && name == "height")
            info.height = *value;
        return true;
    }
    case 0x01:
        return in.skip(1);
    case 0x02:
        return in.text(2).has_value();
    case 0x0C:
        return in.text(4).has_value();
    case 0x03:
        return readPairs(in, info, depth + 1);
    case 0x08:
        // The array's count is skipped because the end marker closes the pairs.
        return in.skip(4) && readPairs(in, info, depth + 1);
    case 0x0A: {
        auto count = in.unsignedBE(4);
        // Each element takes at least its marker byte, so a count larger than the data ends at the
        // first failed read.
        for (uint64_t i = 0; count && i < *count; ++i)
            if (!readValue(in, info, "", depth + 1))
                return false;
        return count.has_value();
    }
    case 0x0B:
        return in.skip(10);
    case 0x05:
    case 0x06:
        return true;
    // The length of an unknown type is unknown too, so nothing after it could be found.
    default:
        return false;
    }
}

// Name-value pairs up to the object end marker (an empty name and 0x09).
bool readPairs(Reader& in, FlvInfo& info, int depth)
{
    for (;;) {
        auto name = in.text(2);
        if (!name)
            return false;
        if (name->empty())
            return in.unsignedBE(1) == 0x09u;
        if (!readValue(in, info, *name, depth))
            return false;
    }
}

FlvInfo failed(const char* why)
{
    FlvInfo info;
    info.error = why;
    return info;
}

} // namespace

FlvInfo readFlv(const std::string& bytes)
{
    if (bytes.size() < 9 || bytes.compare(0, 3, "FLV") != 0)
        return failed("not an FLV file");
    Reader header(bytes, 5, bytes.size());
    const uint64_t headerSize = header.unsignedBE(4).value_or(0);
    if (headerSize < 9 || headerSize > bytes.size())
        return failed("damaged header");
    Reader tags(bytes, headerSize, bytes.size());
    if (!tags.skip(4))
        return failed("no metadata");
    size_t at = headerSize + 4;
    while (at + 11 <= bytes.size()) {
        Reader tag(bytes, at, bytes.size());
        const uint64_t type = *tag.unsignedBE(1);
        const uint64_t size = *tag.unsignedBE(3);
        // The loop condition keeps at + 11 within the file, so the right side cannot wrap.
        if (size > bytes.size() - at - 11)
            return failed("damaged tag");
        // The mask drops the upper three bits: 0x32 counts as 18 just as 0x12 does.
        if ((type & 0x1F) == 18) {
            Reader script(bytes, at + 11, at + 11 + size);
            FlvInfo info;
            if (script.unsignedBE(1) != 0x02u || script.text(2) != std::optional<std::string>("onMetaData"))
                return failed("no metadata");
            if (!readValue(script, info, "", 0))
                return failed("damaged metadata");
            info.ok = true;
            return info;
        }
        // Tag header, data and the 4-byte size behind them: with 20 data bytes the next tag starts
        // 35 bytes on.
        at += 11 + size + 4;
    }
    return failed("no metadata");
}

FlvInfo readFlvFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return failed("cannot open file");
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return readFlv(bytes);
}
