// URL text from the network and from plug-ins: parsing, resolution against a base, the parts
// read back, and data: URL decoding must hold up against any bytes.
#include <Vantorel/Cocoa/NSURL.h>

#include "platform/cocoa/DataURL.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const auto base = NSURL::URLWithString("http://host/a/b/c?q#f");
    if (auto url = NSURL::URLWithStringRelativeToURL(text, base)) {
        (void)url->path();
        (void)url->host();
        (void)url->port();
        (void)url->fileSystemPath();
        (void)url->URLByDeletingLastPathComponent();
    }
    if (auto url = NSURL::URLWithString(text)) {
        (void)url->path();
        (void)url->resourceSpecifier();
    }
    (void)DataURL::decode(text);
    return 0;
}
