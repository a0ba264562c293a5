// An attribute list being built for a plug-in instance: names and values in order, as the concrete
// views make them before they hand them to setAttributeKeysAndValues. The Flash and Silverlight
// views merge the host's own attributes into theirs with mergeHostAttributes.
#pragma once

#include <string>
#include <vector>

class PluginAttributeList {
public:
    void append(std::string name, std::string value);

    // The host's names and values, in the host's order: each host name removes the first equal
    // name already in the list (exact, case-sensitive) with its value, then the host's pair is
    // appended. A host name thus replaces a built-in one and moves it to the end; a host name
    // given twice keeps its last value. Lists of different lengths are logged and nothing is
    // added: NO.
    bool mergeHostAttributes(const std::vector<std::string>& hostKeys, const std::vector<std::string>& hostValues);

    const std::vector<std::string>& keys() const { return keys_; }
    const std::vector<std::string>& values() const { return values_; }

private:
    std::vector<std::string> keys_;
    std::vector<std::string> values_;
};
