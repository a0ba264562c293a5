// The numeric readers. Numbers convert as C++ converts where that is defined; where C++ leaves it
// undefined (NaN or out-of-range floating values to integers, doubles past the float range) they
// saturate. Strings read their leading decimal number the way Cocoa's readers do.
#include <Vantorel/Cocoa/HostValue.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view skipWhiteSpace(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isWhiteSpace(text[i]))
        ++i;
    return text.substr(i);
}

template <class Integer>
Integer saturatingInteger(double value)
{
    if (std::isnan(value))
        return 0;
    // Both limits are powers of two, so the comparisons are exact.
    if (value >= -static_cast<double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::max();
    if (value <= static_cast<double>(std::numeric_limits<Integer>::min()))
        return std::numeric_limits<Integer>::min();
    return static_cast<Integer>(value);
}

float saturatingFloat(double value)
{
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// White space, an optional sign, the digits after it; no digits give 0, a value out of range the
// type's nearest end.
template <class Integer>
Integer leadingInteger(std::string_view text)
{
    text = skipWhiteSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    using Unsigned = std::make_unsigned_t<Integer>;
    const Unsigned limit = static_cast<Unsigned>(std::numeric_limits<Integer>::max()) + (negative ? 1u : 0u);
    Unsigned magnitude = 0;
    for (char c : text) {
        if (!isDigit(c))
            break;
        const Unsigned digit = static_cast<Unsigned>(c - '0');
        if (magnitude > (limit - digit) / 10)
            return negative ? std::numeric_limits<Integer>::min() : std::numeric_limits<Integer>::max();
        magnitude = magnitude * 10 + digit;
    }
    return negative ? static_cast<Integer>(Unsigned(0) - magnitude) : static_cast<Integer>(magnitude);
}

// The span of a decimal number at the start: sign, digits, an optional fraction, an optional
// exponent. Hexadecimal forms, "inf" and "nan" are no numbers here.
size_t decimalSpan(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// strtod in the C locale, whatever the host set: overflow gives ±HUGE_VAL, underflow 0.
double leadingDouble(std::string_view text)
{
    text = skipWhiteSpace(text);
    const size_t span = decimalSpan(text);
    if (span == 0)
        return 0.0;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string number(text.substr(0, span));
    return strtod_l(number.c_str(), nullptr, cLocale);
}

// YES for "Y", "y", "T", "t" or a digit 1 to 9 after white space, an optional sign and zeros.
bool leadingBool(std::string_view text)
{
    text = skipWhiteSpace(text);
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    while (!text.empty() && text[0] == '0')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const char c = text[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

} // namespace

bool HostValue::boolValue() const
{
    if (type_ == Type::String)
        return leadingBool(UTF8String());
    if (type_ != Type::Number)
        return false;
    switch (kind_) {
    case NumberKind::Bool:
        return number_.boolean;
    case NumberKind::Int:
    case NumberKind::LongLong:
        return number_.integer != 0;
    default:
        return number_.real != 0.0;
    }
}

int32_t HostValue::intValue() const
{
    if (type_ == Type::String)
        return leadingInteger<int32_t>(UTF8String());
    if (type_ == Type::Number && (kind_ == NumberKind::Float || kind_ == NumberKind::Double))
        return saturatingInteger<int32_t>(number_.real);
    // The low 32 bits, as Cocoa truncates.
    return static_cast<int32_t>(static_cast<uint32_t>(longLongValue()));
}

int64_t HostValue::longLongValue() const
{
    if (type_ == Type::String)
        return leadingInteger<int64_t>(UTF8String());
    if (type_ != Type::Number)
        return 0;
    switch (kind_) {
    case NumberKind::Bool:
        return number_.boolean ? 1 : 0;
    case NumberKind::Int:
    case NumberKind::LongLong:
        return number_.integer;
    default:
        return saturatingInteger<int64_t>(number_.real);
    }
}

double HostValue::doubleValue() const
{
    if (type_ == Type::String)
        return leadingDouble(UTF8String());
    if (type_ != Type::Number)
        return 0.0;
    switch (kind_) {
    case NumberKind::Bool:
        return number_.boolean ? 1.0 : 0.0;
    case NumberKind::Int:
    case NumberKind::LongLong:
        return static_cast<double>(number_.integer);
    default:
        return number_.real;
    }
}

float HostValue::floatValue() const
{
    return saturatingFloat(doubleValue());
}
