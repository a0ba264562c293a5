// Field names of RFC 822 header blocks in the one spelling the framework stores them under.
#pragma once

#include <string>

namespace WebNSDataExtrasInternal {

// The name in canonical case: the first character and each character right after a '-' become
// upper case when they are a to z, every other A to Z becomes lower case, nothing else changes.
// A name that needs no change comes back as the very string passed in, not a copy; `changed`, when
// given, says which of the two happened.
std::string _web_capitalizeRFC822HeaderFieldName(std::string name, bool* changed = nullptr);

} // namespace WebNSDataExtrasInternal
