// Text encodings of strings. Strings are UTF-8 std::string; these give their bytes in another
// encoding, through the C library's converters.
#pragma once

#include <Vantorel/Cocoa/NSData.h>

#include <memory>
#include <string_view>

using NSStringEncoding = unsigned long;

inline constexpr NSStringEncoding NSASCIIStringEncoding = 1;
inline constexpr NSStringEncoding NSUTF8StringEncoding = 4;
inline constexpr NSStringEncoding NSISOLatin1StringEncoding = 5;
inline constexpr NSStringEncoding NSMacOSRomanStringEncoding = 30;
inline constexpr NSStringEncoding NSUTF16LittleEndianStringEncoding = 0x94000100;
// Core Foundation's Mac Cyrillic (7) in Cocoa's numbering.
inline constexpr NSStringEncoding NSMacCyrillicStringEncoding = 0x80000007;

// The string's bytes in the encoding; null for an encoding not listed above, and, without lossy
// conversion, when a character has no form in the encoding or the string is not UTF-8. A lossy
// conversion writes '?' for each such character (or stray byte).
std::shared_ptr<NSData> NSStringDataUsingEncoding(std::string_view string, NSStringEncoding encoding,
    bool allowLossyConversion = false);
