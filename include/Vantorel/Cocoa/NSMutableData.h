// A growable byte buffer.
#pragma once

#include <Vantorel/Cocoa/NSData.h>

class NSMutableData : public NSData {
public:
    static std::shared_ptr<NSMutableData> data();
    static std::shared_ptr<NSMutableData> dataWithCapacity(size_t capacity);
    static std::shared_ptr<NSMutableData> dataWithData(const NSData& data);
    static std::shared_ptr<NSMutableData> dataWithBytesLength(const void* bytes, size_t length);

    uint8_t* mutableBytes() { return bytes_.data(); }
    size_t capacity() const { return bytes_.capacity(); }

    void appendBytesLength(const void* bytes, size_t length);
    void appendData(const NSData& data) { appendBytesLength(data.bytes(), data.length()); }
    // New bytes are zero.
    void setLength(size_t length) { bytes_.resize(length); }

private:
    NSMutableData() = default;
};
