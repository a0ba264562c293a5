// Host values from arbitrary bytes: the string readers agree with each other (intValue is
// longLongValue saturated to 32 bits, boolValue follows the first significant character), a
// collection's description is UTF-8 on one line per element whatever the text held, and the text
// is a dictionary key that finds itself.
#include "platform/cocoa/UTF8Text.h"

#include <Vantorel/Cocoa/HostValue.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkReaders(const HostValue& text)
{
    const int64_t wide = text.longLongValue();
    const int32_t narrow = text.intValue();
    require(narrow == (wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : static_cast<int32_t>(wide)));
    const double real = text.doubleValue();
    require(!std::isnan(real));
    // A number the integer reader found has the decimal reader's sign, unless the decimal one
    // underflowed to zero ("1e-999").
    require(wide == 0 || real == 0 || (wide > 0) == (real > 0));
    if (wide != 0)
        require(text.boolValue());
    (void)text.floatValue();
}

void checkDescription(const HostValue& text)
{
    const HostValue array = HostValue::array({text, HostValue::numberWithInt(1)});
    const std::string description = array.description();
    require(UTF8Text::isValid(description));
    size_t lines = 0;
    for (char c : description) {
        require(c == '\n' || static_cast<unsigned char>(c) >= 0x20);
        lines += c == '\n';
    }
    require(lines == 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const HostValue text = HostValue::string(bytes);
    checkReaders(text);
    checkDescription(text);
    require(HostValue::stringWithUTF8Bytes(data, size).isNil() != UTF8Text::isValid(bytes));

    HostValue dictionary = HostValue::dictionary();
    require(dictionary.setObjectForKey(HostValue::numberWithInt(7), text));
    require(dictionary.objectForKey(HostValue::string(bytes)).intValue() == 7);
    return 0;
}
