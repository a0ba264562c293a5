// The shared storage behind array and dictionary values.
#pragma once

#include <Vantorel/Cocoa/HostValue.h>

#include <unordered_map>
#include <utility>
#include <vector>

struct HostValue::ArrayStorage {
    std::vector<HostValue> elements;
};

struct HostValue::DictionaryStorage {
    // Insertion order, and where each key stands in it.
    std::vector<std::pair<HostValue, HostValue>> entries;
    std::unordered_map<HostValue, size_t, HostValueHash, HostValueEqual> index;
};
