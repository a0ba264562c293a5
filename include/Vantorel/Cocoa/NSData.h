// An immutable run of bytes. nil data is a null shared_ptr; empty data has length 0.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NSData : public NSObject {
public:
    static std::shared_ptr<NSData> data();
    static std::shared_ptr<NSData> dataWithBytesLength(const void* bytes, size_t length);
    static std::shared_ptr<NSData> dataWithString(std::string_view bytes);
    // The whole content of a regular file; null when it cannot be read.
    static std::shared_ptr<NSData> dataWithContentsOfFile(const std::string& path);

    const uint8_t* bytes() const { return bytes_.data(); }
    size_t length() const { return bytes_.size(); }
    // The bytes as text, for tests and header parsing; no encoding is implied.
    std::string_view stringView() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

    bool isEqualToData(const NSData& other) const { return bytes_ == other.bytes_; }
    // The bytes in [location, location + length), clamped to the data.
    std::shared_ptr<NSData> subdataWithRange(size_t location, size_t length) const;

protected:
    NSData() = default;
    explicit NSData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) { }

    std::vector<uint8_t> bytes_;
};
