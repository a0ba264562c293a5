// MIME types by file extension, for loads that carry no type of their own (file: URLs, HTTP
// responses without Content-Type).
#pragma once

#include <string>
#include <string_view>

namespace MIMETypeTable {

// The type for the extension of the last path component, case ignored;
// "application/octet-stream" when the extension is unknown or missing.
std::string typeForPath(std::string_view path);

// Content-Type field value split into the lower-case type and its charset parameter (empty when
// none).
void parseContentType(std::string_view value, std::string& type, std::string& charset);

} // namespace MIMETypeTable
