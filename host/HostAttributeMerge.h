// The merge of a host's own attributes into the attribute list a concrete view builds for its
// plug-in (the Flash and Silverlight views share it). A host name replaces a built-in attribute
// of exactly the same name (case-sensitive) and moves it to the end; a name the host gives twice
// keeps its last value.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace HostAttributeMerge {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Appends the host's pairs to the list. Keys and values of different counts are logged
// ("[embedKeys count] != [embedValues count]") and none of them is used: answers NO then.
bool mergeInto(Pairs& attributes, const std::vector<std::string>& hostKeys, const std::vector<std::string>& hostValues);

// The names and the values, index by index, as the plug-in view takes them.
std::pair<std::vector<std::string>, std::vector<std::string>> split(const Pairs& attributes);

} // namespace HostAttributeMerge
