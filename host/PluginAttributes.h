// The attribute names and values NPP_New receives, as the two C string arrays it reads. One set
// is immutable once made: the view replaces its set rather than changing it, so an NPP_New that
// holds the set it was given keeps reading it while the host sets new attributes from inside
// that call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PluginAttributes {
public:
    // Pairs keys with values index by index (as many pairs as both have) and appends a "src"
    // pair when a source is given. Either list empty: no attributes at all, not even "src".
    PluginAttributes(const std::vector<std::string>& keys, const std::vector<std::string>& values,
        const std::optional<std::string>& source);
    ~PluginAttributes();
    PluginAttributes(const PluginAttributes&) = delete;
    PluginAttributes& operator=(const PluginAttributes&) = delete;

    uint32_t count() const { return count_; }
    // count() entries each; null when there are none.
    char** names() const { return names_; }
    char** values() const { return values_; }

private:
    char** names_ = nullptr;
    char** values_ = nullptr;
    uint32_t count_ = 0;
};
