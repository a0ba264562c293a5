/*
 * Reads a bounded amount of a file and collects the top-level strings of a property list from it
 * through libplist. Failures end in an empty result, not an exception or error code.
 */
#include "platform/cocoa/InfoPlist.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>

namespace InfoPlist {

std::string readSmallFile(const std::string& path, size_t limit)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::string bytes(limit, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(limit));
    // Cuts the buffer to what was read; a file shorter than the limit would otherwise end in zero
    // bytes.
    bytes.resize(static_cast<size_t>(file.gcount()));
    return bytes;
}

std::map<std::string, std::string> strings(const std::string& path)
{
    std::map<std::string, std::string> strings;
    const std::string bytes = readSmallFile(path);
    plist_t root = nullptr;
    if (!bytes.empty())
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return strings;
    if (plist_get_node_type(root) == PLIST_DICT) {
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(root, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(root, iterator, &key, &item);
            // libplist signals the end of the dictionary with a null key.
            if (!key)
                break;
            if (plist_get_node_type(item) == PLIST_STRING) {
                uint64_t length = 0;
                const char* text = plist_get_string_ptr(item, &length);
                // The text belongs to the node, so it is copied before plist_free() releases the
                // tree.
                strings[key] = text ? std::string(text, length) : std::string();
            }
            free(key);
        }
        free(iterator);
    }
    plist_free(root);
    return strings;
}

} // namespace InfoPlist
