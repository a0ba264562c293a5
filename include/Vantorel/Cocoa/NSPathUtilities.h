// Path helpers of the string class, for POSIX paths held in std::string.
#pragma once

#include <string>

// The absolute path with every symbolic link in it resolved and "." and ".." taken out. The
// components from the first one that does not exist on are kept as they are (with "." and ".."
// applied by name), so a path that does not exist yet resolves as far as it exists. A relative
// path, and a path whose links loop or nest too deep, are answered unchanged.
std::string NSStringByResolvingSymlinksInPath(const std::string& path);
