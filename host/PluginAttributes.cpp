#include "host/PluginAttributes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Room for `count` entries and the appended "src" entry.
char** newStringArray(size_t count)
{
    return static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
}

void freeStringArray(char** strings, uint32_t count)
{
    if (!strings)
        return;
    for (uint32_t i = 0; i < count; ++i)
        std::free(strings[i]);
    std::free(strings);
}

} // namespace

PluginAttributes::PluginAttributes(const std::vector<std::string>& keys, const std::vector<std::string>& values,
    const std::optional<std::string>& source)
{
    if (keys.empty() || values.empty())
        return;
    // A key without a value ends the pairing; the complete pairs stay.
    const size_t pairs = std::min(keys.size(), values.size());
    names_ = newStringArray(pairs);
    values_ = newStringArray(pairs);
    if (!names_ || !values_) {
        freeStringArray(std::exchange(names_, nullptr), 0);
        freeStringArray(std::exchange(values_, nullptr), 0);
        return;
    }
    for (size_t i = 0; i < pairs; ++i) {
        names_[count_] = strdup(keys[i].c_str());
        values_[count_] = strdup(values[i].c_str());
        ++count_;
    }
    if (source) {
        names_[count_] = strdup("src");
        values_[count_] = strdup(source->c_str());
        ++count_;
    }
}

PluginAttributes::~PluginAttributes()
{
    freeStringArray(names_, count_);
    freeStringArray(values_, count_);
}
