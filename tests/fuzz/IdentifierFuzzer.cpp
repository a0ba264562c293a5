// Names from arbitrary bytes: the strict UTF-8 check must agree with a decoder written the other
// way round (decode, then judge the code point), and every accepted name must come back whole.
#include "BrowserTable.h"
#include "host/IdentifierSet.h"
#include "host/UTF8.h"

#include <Vantorel/QZNetscapePlugin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Takes the length from the lead byte, builds the code point and only then judges it. E2 82 AC
// gives 0x2, then 0x82, then 0x20AC.
bool referenceValid(const std::string& text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        // Length 0 marks a byte that cannot start a character: a continuation byte, or F8 and
        // above.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0,
        // below 0x80, and is refused as overlong.
        const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Gets the raw bytes, zeros included; only its running without a crash is tested.
    QZNetscapePlugin::isNativeLibraryData(data, size);
    std::string name(reinterpret_cast<const char*>(data), size);
    // The identifier call takes a C string, so both checks must judge the same text up to the
    // first zero byte.
    name = name.substr(0, name.find('\0'));
    bool valid = UTF8::isValid(name);
    if (valid != referenceValid(name))
        std::abort();
    NPIdentifier identifier = browserTable().getstringidentifier(name.c_str());
    if ((identifier != nullptr) != valid)
        std::abort();
    if (identifier) {
        NPUTF8* copy = browserTable().utf8fromidentifier(identifier);
        // Asking again with the returned copy must give the same identifier, and that needs the
        // copy, so it is freed only afterwards.
        if (!copy || name != copy || browserTable().getstringidentifier(copy) != identifier)
            std::abort();
        browserTable().memfree(copy);
    }
    return 0;
}
