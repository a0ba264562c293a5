#include "host/WebPluginDataExtras.h"

#include "host/WebNSDataExtrasInternal.h"

#include <algorithm>
#include <optional>
#include <string>

namespace WebPluginDataExtras {

namespace {

constexpr uint8_t LF = '\n';
constexpr uint8_t CR = '\r';

using Bytes = std::span<const uint8_t>;

// A found position at or past NSNotFound could not be told from "none"; only a buffer of 2 GiB or
// more can have one, and it is answered as having no blank line (the whole buffer is then body).
size_t answer(size_t position)
{
    return position < NSNotFound ? position : NSNotFound;
}

std::string latin1ToUTF8(Bytes bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const uint8_t b : bytes) {
        if (b < 0x80) {
            text.push_back(static_cast<char>(b));
        } else {
            text.push_back(static_cast<char>(0xC0 | (b >> 6)));
            text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return text;
}

bool isSpaceOrTab(uint8_t b)
{
    return b == ' ' || b == '\t';
}

struct Line {
    Bytes text;
    size_t next; // where the following line starts
};

// The line starting at `start`, or none when no line end follows it in the data. A carriage return
// that is the data's last byte is not taken as a line end: a line feed may still belong to it.
std::optional<Line> lineAt(Bytes data, size_t start)
{
    const auto end = std::find_if(data.begin() + start, data.end(), [](uint8_t b) { return b == LF || b == CR; });
    if (end == data.end())
        return std::nullopt;
    const size_t at = static_cast<size_t>(end - data.begin());
    size_t next = at + 1;
    if (data[at] == CR) {
        if (next == data.size())
            return std::nullopt;
        if (data[next] == LF)
            ++next;
    }
    return Line{data.subspan(start, at - start), next};
}

void addField(HTTPHeaderFields& fields, std::string name, std::string value)
{
    const auto [slot, inserted] = fields.try_emplace(std::move(name));
    if (inserted)
        slot->second = std::move(value);
    else
        slot->second.append(", ").append(value);
}

} // namespace

bool _web_startsWithBlankLine(Bytes data)
{
    return !data.empty() && data[0] == LF;
}

size_t _web_locationAfterFirstBlankLine(Bytes data)
{
    // Every blank line that lies wholly inside the data is found, one that ends the data (header
    // lines and no body) included; no read goes past the end.
    const auto byteAt = [data](size_t i, uint8_t b) { return i < data.size() && data[i] == b; };
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] == LF && data[i + 1] == LF)
            return answer(i + 2);
        if (data[i] == CR && data[i + 1] == LF) {
            const size_t j = i + 2;
            if (j == 2)
                return 2;
            if (byteAt(j, LF))
                return answer(j + 1);
            if (byteAt(j, CR) && byteAt(j + 1, LF))
                return answer(j + 2);
            i = j; // the loop's step moves on to j + 1
        }
    }
    return NSNotFound;
}

HTTPHeaderFields _webkit_parseRFC822HeaderFields(Bytes data)
{
    HTTPHeaderFields fields;
    std::optional<std::string> previous;
    size_t start = 0;
    while (const std::optional<Line> line = lineAt(data, start)) {
        start = line->next;
        const Bytes text = line->text;
        if (text.empty())
            break;
        if (isSpaceOrTab(text[0])) {
            if (previous)
                fields[*previous].append(latin1ToUTF8(text));
            continue;
        }
        const auto colon = std::find(text.begin(), text.end(), ':');
        if (colon == text.end())
            continue;
        const auto valueStart = std::find_if_not(colon + 1, text.end(), isSpaceOrTab);
        std::string name = WebNSDataExtrasInternal::_web_capitalizeRFC822HeaderFieldName(
            latin1ToUTF8(Bytes(text.begin(), colon)));
        addField(fields, name, latin1ToUTF8(Bytes(valueStart, text.end())));
        previous = std::move(name);
    }
    return fields;
}

} // namespace WebPluginDataExtras
