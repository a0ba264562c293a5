#include "host/HostAttributeMerge.h"

#include <Vantorel/Cocoa/NSLog.h>

#include <algorithm>

namespace HostAttributeMerge {

bool mergeInto(Pairs& attributes, const std::vector<std::string>& hostKeys, const std::vector<std::string>& hostValues)
{
    if (hostKeys.size() != hostValues.size()) {
        NSLog("[embedKeys count] != [embedValues count]");
        return false;
    }
    for (size_t index = 0; index < hostKeys.size(); ++index) {
        const std::string& key = hostKeys[index];
        // Only the first equal name goes: the list never holds a name twice once the host's
        // earlier pairs went through here, and built-in lists hold none twice.
        const auto found = std::find_if(attributes.begin(), attributes.end(),
            [&key](const auto& pair) { return pair.first == key; });
        if (found != attributes.end())
            attributes.erase(found);
        attributes.emplace_back(key, hostValues[index]);
    }
    return true;
}

std::pair<std::vector<std::string>, std::vector<std::string>> split(const Pairs& attributes)
{
    std::pair<std::vector<std::string>, std::vector<std::string>> lists;
    lists.first.reserve(attributes.size());
    lists.second.reserve(attributes.size());
    for (const auto& [key, value] : attributes) {
        lists.first.push_back(key);
        lists.second.push_back(value);
    }
    return lists;
}

} // namespace HostAttributeMerge
