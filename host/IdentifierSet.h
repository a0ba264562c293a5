// The process-wide set of NPRuntime identifiers. An identifier is the address of its entry, so
// equal names (or equal numbers) give pointer-equal identifiers, and entries live as long as the
// process: plug-ins keep identifiers in their own statics and compare them by address.
#pragma once

#include <Vantorel/NPAPI.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

class IdentifierSet {
public:
    struct Entry {
        std::string name; // the UTF-8 name of a string entry
        int32_t number = 0; // the value of a number entry
        bool isString = false;
    };

    // The one set of the process, made on first use and never freed.
    static IdentifierSet& shared();

    // The entry of a name; null when the name is not valid UTF-8 (nothing is added then).
    NPIdentifier stringIdentifier(std::string_view name);
    // The entry of a number; found or added.
    NPIdentifier intIdentifier(int32_t number);

    static const Entry* entry(NPIdentifier identifier) { return static_cast<const Entry*>(identifier); }

    size_t stringCount() const { return strings_.size(); }
    size_t numberCount() const { return numbers_.size(); }


private:
    IdentifierSet() = default;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
        size_t operator()(const Entry& entry) const { return (*this)(std::string_view(entry.name)); }
    };
    struct NameEqual {
        using is_transparent = void;
        static std::string_view key(const Entry& entry) { return entry.name; }
        static std::string_view key(std::string_view name) { return name; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const { return key(a) == key(b); }
    };

    // Node-based containers: an entry never moves once added, whatever the set does later.
    std::unordered_set<Entry, NameHash, NameEqual> strings_;
    std::unordered_map<int32_t, Entry> numbers_;
};
