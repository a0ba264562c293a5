// Percent-escapes of URL text, shared by the URL class and the data: URL decoder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace PercentEncoding {

// Decodes every %XX escape. Strictly, a '%' without two hex digits makes the text undecodable;
// otherwise such a '%' stays as it is.
std::optional<std::string> decodedStrictly(std::string_view text);
std::string decoded(std::string_view text);

} // namespace PercentEncoding
