/*
 * Maps a path's extension to a MIME type through a fixed table, and splits a Content-Type value
 * into type and charset. Both work on lower-cased copies, so letter case in the input does not
 * affect matching.
 */
#include "MIMETypeTable.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

struct Entry {
    std::string_view extension;
    std::string_view type;
};

// Searched from the top, first match wins. Extensions must be written in lower case and without
// the dot, or typeForPath() cannot match them.
constexpr Entry table[] = {
    {"swf", "application/x-shockwave-flash"},
    {"spl", "application/futuresplash"},
    {"flv", "video/x-flv"},
    {"f4v", "video/mp4"},
    {"mp4", "video/mp4"},
    {"m4v", "video/x-m4v"},
    {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},
    {"m4a", "audio/mp4"},
    {"wav", "audio/wav"},
    {"rm", "application/vnd.rn-realmedia"},
    {"ram", "audio/x-pn-realaudio"},
    {"rpm", "audio/x-pn-realaudio-plugin"},
    {"xap", "application/x-silverlight-app"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"txt", "text/plain"},
    {"css", "text/css"},
    {"js", "application/javascript"},
    {"json", "application/json"},
    {"xml", "text/xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"svg", "image/svg+xml"},
    {"pdf", "application/pdf"},
};

std::string lowered(std::string_view text)
{
    std::string out(text);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string MIMETypeTable::typeForPath(std::string_view path)
{
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Looking for the dot only in the last component keeps a directory name out of it:
    // "a.mp4/readme" has no extension, while "v1.2/Intro.SWF" yields "swf".
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string extension = lowered(name.substr(dot + 1));
        for (const Entry& entry : table) {
            if (entry.extension == extension)
                return std::string(entry.type);
        }
    }
    return "application/octet-stream";
}

void MIMETypeTable::parseContentType(std::string_view value, std::string& type, std::string& charset)
{
    charset.clear();
    const size_t semicolon = value.find(';');
    // Without a semicolon the position is npos and substr() takes the whole value.
    type = lowered(trimmed(value.substr(0, semicolon)));
    std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon + 1);
    while (!rest.empty()) {
        const size_t next = rest.find(';');
        const std::string_view parameter = trimmed(rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        const size_t equals = parameter.find('=');
        // Other parameters and those without "=" are skipped. If charset comes twice, the last one
        // wins.
        if (equals == std::string_view::npos || lowered(trimmed(parameter.substr(0, equals))) != "charset")
            continue;
        std::string_view name = trimmed(parameter.substr(equals + 1));
        // The size check keeps a lone quote from counting as both ends, where size() - 2 would
        // wrap around. Text/HTML; Charset="UTF-8" gives "text/html" and "UTF-8", the charset
        // keeping its case.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        charset = std::string(name);
    }
}
