// Small FLV files for tests: the header, an onMetaData script tag with the numbers asked for, and a
// few empty video tags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace flvfixture {

struct Metadata {
    std::optional<double> duration;
    std::optional<double> width;
    std::optional<double> height;
};

std::vector<uint8_t> file(const Metadata& metadata, int videoTags = 3);
// Writes the bytes; false when the file cannot be written.
bool write(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace flvfixture
