#include "host/IdentifierSet.h"

IdentifierSet& IdentifierSet::shared()
{
    // Deliberately never destroyed: identifiers must stay valid while plug-in code still runs at
    // process exit (static destructors of plug-ins, late NPRuntime calls).
    static IdentifierSet* set = new IdentifierSet;
    return *set;
}

NPIdentifier IdentifierSet::stringIdentifier(std::string_view name)
{
    auto found = strings_.find(name);
    if (found != strings_.end())
        return const_cast<Entry*>(&*found);
    if (!isValidUTF8(name))
        return nullptr;
    auto [added, inserted] = strings_.insert(Entry{std::string(name), 0, true});
    (void)inserted;
    return const_cast<Entry*>(&*added);
}

NPIdentifier IdentifierSet::intIdentifier(int32_t number)
{
    auto [entry, inserted] = numbers_.try_emplace(number, Entry{std::string(), number, false});
    (void)inserted;
    return &entry->second;
}

namespace {

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0; // continuation bytes, the overlong leads C0 and C1, and F5..FF
}

// The allowed range of the second byte; it is what rules out overlongs, surrogates and
// code points above U+10FFFF.
bool secondByteAllowed(unsigned char lead, unsigned char second)
{
    switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return second >= 0x80 && second <= 0xBF;
    }
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool IdentifierSet::isValidUTF8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    for (size_t i = 0; i < size;) {
        int length = sequenceLength(bytes[i]);
        if (length == 0 || size - i < static_cast<size_t>(length))
            return false;
        if (length > 1 && !secondByteAllowed(bytes[i], bytes[i + 1]))
            return false;
        for (int k = 2; k < length; ++k) {
            if (!isContinuation(bytes[i + k]))
                return false;
        }
        i += length;
    }
    return true;
}
