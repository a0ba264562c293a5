// description(): Cocoa's text of a value. Collections are written as old-style property-list text,
// four spaces per level, nested collections opening on their parent's indentation:
//
//     (                     {
//         1,                    a =     (
//         "b c",                    1
//             (                 );
//             2             }
//         )
//     )
//
// (the left column's nested array opens at eight spaces, its elements at eight, its end at four).
//
// Strings stand bare at the top and inside collections when they consist of letters, digits and
// "_$+/:.-" only; otherwise they are quoted, with \" \\ \n \t \r escaped and every other character
// outside printable ASCII written as \Uxxxx (UTF-16 units, so a character past U+FFFF takes two).
// Text that is not UTF-8 writes each bad byte as \Uxx. A collection met again inside itself is
// written "(...)" or "{...}"; one nested deeper than maximumNestingDepth likewise.
#include <Vantorel/Cocoa/HostValue.h>

#include "platform/cocoa/HostValueStorage.h"
#include "platform/cocoa/UTF8Text.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

bool isBareCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

void appendUnit(std::string& out, uint32_t unit)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\U%04" PRIx32, unit & 0xFFFF);
    out += buffer;
}

void appendEscaped(std::string& out, char32_t c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    default: break;
    }
    if (c >= 0x20 && c < 0x7F) {
        out += static_cast<char>(c);
    } else if (c > 0xFFFF) {
        appendUnit(out, 0xD800 + ((c - 0x10000) >> 10));
        appendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        appendUnit(out, c);
    }
}

void appendQuotedIfNeeded(std::string& out, std::string_view text)
{
    if (!text.empty() && std::all_of(text.begin(), text.end(), isBareCharacter)) {
        out += text;
        return;
    }
    out += '"';
    while (!text.empty()) {
        char32_t c;
        if (UTF8Text::decodeNext(text, c)) {
            appendEscaped(out, c);
        } else {
            appendUnit(out, static_cast<uint8_t>(text[0]));
            text.remove_prefix(1);
        }
    }
    out += '"';
}

std::string numberDescription(const HostValue& number)
{
    char buffer[40];
    switch (number.numberKind()) {
    case HostValue::NumberKind::Float:
        std::snprintf(buffer, sizeof buffer, "%.7g", number.doubleValue());
        break;
    case HostValue::NumberKind::Double:
        std::snprintf(buffer, sizeof buffer, "%.16g", number.doubleValue());
        break;
    default:
        std::snprintf(buffer, sizeof buffer, "%" PRId64, number.longLongValue());
        break;
    }
    return buffer;
}

std::string dataDescription(const NSData& data)
{
    std::string out = "<";
    static constexpr char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < data.length(); ++i) {
        if (i && i % 4 == 0)
            out += ' ';
        out += hex[data.bytes()[i] >> 4];
        out += hex[data.bytes()[i] & 0xF];
    }
    return out + ">";
}

class DescriptionWriter {
public:
    std::string text;

    void write(const HostValue& value, size_t level, bool nested)
    {
        switch (value.type()) {
        case HostValue::Type::Array:
        case HostValue::Type::Dictionary:
            writeCollection(value, level);
            return;
        case HostValue::Type::String:
            if (nested)
                appendQuotedIfNeeded(text, value.UTF8String());
            else
                text += value.UTF8String();
            return;
        case HostValue::Type::Null:
            text += nested ? "\"<null>\"" : "<null>";
            return;
        default:
            text += value.description();
            return;
        }
    }

private:
    void indent(size_t level) { text.append(4 * level, ' '); }

    void writeCollection(const HostValue& value, size_t level)
    {
        const bool isArray = value.isArray();
        indent(level);
        const bool seen = std::any_of(path_.begin(), path_.end(),
            [&](const HostValue& open) { return open.isIdenticalTo(value); });
        if (seen || path_.size() >= HostValue::maximumNestingDepth) {
            text += isArray ? "(...)" : "{...}";
            return;
        }
        path_.push_back(value);
        text += isArray ? "(\n" : "{\n";
        if (isArray)
            writeElements(value, level + 1);
        else
            writeEntries(value, level + 1);
        indent(level);
        text += isArray ? ")" : "}";
        path_.pop_back();
    }

    void writeElements(const HostValue& array, size_t level)
    {
        for (size_t i = 0; i < array.count(); ++i) {
            // A nested collection indents its opening once more: Cocoa's layout.
            indent(level);
            write(array.objectAtIndex(i), level, true);
            text += i + 1 < array.count() ? ",\n" : "\n";
        }
    }

    void writeEntries(const HostValue& dictionary, size_t level)
    {
        std::vector<HostValue> keys = dictionary.allKeys();
        // Cocoa lists string keys in order; other keys in no promised order (here: insertion).
        if (std::all_of(keys.begin(), keys.end(), [](const HostValue& key) { return key.isString(); })) {
            std::sort(keys.begin(), keys.end(),
                [](const HostValue& a, const HostValue& b) { return a.UTF8String() < b.UTF8String(); });
        }
        for (const HostValue& key : keys) {
            indent(level);
            if (key.isArray() || key.isDictionary())
                text += key.description();
            else
                write(key, level, true);
            text += " = ";
            const HostValue value = dictionary.objectForKey(key);
            write(value, (value.isArray() || value.isDictionary()) ? level : 0, true);
            text += ";\n";
        }
    }

    std::vector<HostValue> path_;
};

} // namespace

std::string HostValue::description() const
{
    switch (type_) {
    case Type::Nil:
        return "(null)";
    case Type::Null:
        return "<null>";
    case Type::Number:
        return numberDescription(*this);
    case Type::String:
        return UTF8String();
    case Type::Data:
        return dataDescription(*dataValue());
    default: {
        DescriptionWriter writer;
        writer.write(*this, 0, false);
        return std::move(writer.text);
    }
    }
}
