// Reading a bundle's metadata files: Info.plist (XML or binary) and PkgInfo. Shared by the host's
// bundles and by NSBundle.
#pragma once

#include <map>
#include <string>

namespace InfoPlist {

// Metadata files are small; anything larger than this is not a bundle's Info.plist.
inline constexpr size_t maxInfoSize = 1 << 20;

// At most `limit` bytes of the file; nothing when it cannot be read.
std::string readSmallFile(const std::string& path, size_t limit = maxInfoSize);

// The top-level string entries of the property list at `path`; none when the file cannot be read,
// is no property list or its root is not a dictionary.
std::map<std::string, std::string> strings(const std::string& path);

} // namespace InfoPlist
