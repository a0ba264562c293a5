#include "host/WebNSDataExtrasInternal.h"

#include <string_view>

namespace WebNSDataExtrasInternal {

namespace {

bool startsWord(std::string_view name, size_t i)
{
    return i == 0 || name[i - 1] == '-';
}

// Byte-wise on UTF-8 is the same as character-wise here: only ASCII bytes are changed or looked
// at, and no byte of a multi-byte sequence is ASCII.
char canonical(std::string_view name, size_t i)
{
    const char c = name[i];
    if (startsWord(name, i))
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string _web_capitalizeRFC822HeaderFieldName(std::string name, bool* changed)
{
    size_t i = 0;
    while (i < name.size() && canonical(name, i) == name[i])
        ++i;
    if (changed)
        *changed = i < name.size();
    // Later characters only look back at the original '-', which canonical() never rewrites.
    for (; i < name.size(); ++i)
        name[i] = canonical(name, i);
    return name;
}

} // namespace WebNSDataExtrasInternal
