#include "host/PluginAttributeList.h"

#include <Vantorel/Cocoa/NSLog.h>

#include "platform/cocoa/Assertions.h"

#include <algorithm>
#include <utility>

void PluginAttributeList::append(std::string name, std::string value)
{
    keys_.push_back(std::move(name));
    values_.push_back(std::move(value));
}

bool PluginAttributeList::mergeHostAttributes(const std::vector<std::string>& hostKeys,
                                              const std::vector<std::string>& hostValues)
{
    if (hostKeys.size() != hostValues.size()) {
        NSLog("[embedKeys count] != [embedValues count]");
        return false;
    }
    for (size_t i = 0; i < hostKeys.size(); ++i) {
        const auto found = std::find(keys_.begin(), keys_.end(), hostKeys[i]);
        if (found != keys_.end()) {
            values_.erase(values_.begin() + (found - keys_.begin()));
            keys_.erase(found);
        }
        append(hostKeys[i], hostValues[i]);
    }
    VANTOREL_ASSERT(keys_.size() == values_.size(), "an attribute list pairs every name with a value");
    return true;
}
