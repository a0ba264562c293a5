// Reading the POST buffer a plug-in hands over: where its header block ends and what fields the
// block holds. Every function reads only inside the span it is given.
#pragma once

#include <Vantorel/Cocoa/HTTPHeaderFields.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace WebPluginDataExtras {

// The "no such position" answer of _web_locationAfterFirstBlankLine: the largest signed 32-bit
// integer, as plug-ins and the framework's other 32-bit positions know it.
inline constexpr size_t NSNotFound = 2147483647;

// True when the data has at least one byte and the first is a line feed.
bool _web_startsWithBlankLine(std::span<const uint8_t> data);

// The index just after the first blank line (LF LF, CR LF LF, CR LF CR LF, or CR LF at the very
// start), or NSNotFound. Only start positions i with i + 4 < size are tried, so data of four bytes
// or fewer never has one, and neither has data whose blank line is among its last bytes.
size_t _web_locationAfterFirstBlankLine(std::span<const uint8_t> data);

// The header fields of an RFC 822 header block, names in canonical case. The bytes are read as
// ISO Latin-1; names and values are stored as UTF-8. Folded lines are joined to their field, a
// repeated name gets its values joined with ", ".
HTTPHeaderFields _webkit_parseRFC822HeaderFields(std::span<const uint8_t> data);

} // namespace WebPluginDataExtras
