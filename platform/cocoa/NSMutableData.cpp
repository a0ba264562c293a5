/*
 * Builds growable byte buffers. The factories start from the empty object that data() creates, and
 * appendBytesLength copies content onto the end of bytes_.
 */
#include <Vantorel/Cocoa/NSMutableData.h>

std::shared_ptr<NSMutableData> NSMutableData::data()
{
    return std::shared_ptr<NSMutableData>(new NSMutableData);
}

std::shared_ptr<NSMutableData> NSMutableData::dataWithCapacity(size_t capacity)
{
    auto data = NSMutableData::data();
    // This reserves room only; the buffer still has length zero.
    data->bytes_.reserve(capacity);
    return data;
}

std::shared_ptr<NSMutableData> NSMutableData::dataWithData(const NSData& source)
{
    return dataWithBytesLength(source.bytes(), source.length());
}

std::shared_ptr<NSMutableData> NSMutableData::dataWithBytesLength(const void* bytes, size_t length)
{
    auto data = NSMutableData::data();
    data->appendBytesLength(bytes, length);
    return data;
}

void NSMutableData::appendBytesLength(const void* bytes, size_t length)
{
    // With a zero length the pointer is not touched, so it may be null.
    if (!length)
        return;
    const auto* begin = static_cast<const uint8_t*>(bytes);
    bytes_.insert(bytes_.end(), begin, begin + length);
}
