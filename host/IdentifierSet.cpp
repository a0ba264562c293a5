#include "host/IdentifierSet.h"

#include "host/UTF8.h"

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
    if (!UTF8::isValid(name))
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
