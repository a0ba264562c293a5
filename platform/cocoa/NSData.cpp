#include <Vantorel/Cocoa/NSData.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace {

bool readWholeFile(int fd, std::vector<uint8_t>& bytes)
{
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    bytes.reserve(static_cast<size_t>(status.st_size));
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

} // namespace

std::shared_ptr<NSData> NSData::data()
{
    return std::shared_ptr<NSData>(new NSData);
}

std::shared_ptr<NSData> NSData::dataWithBytesLength(const void* bytes, size_t length)
{
    const auto* begin = static_cast<const uint8_t*>(bytes);
    return std::shared_ptr<NSData>(new NSData(length ? std::vector<uint8_t>(begin, begin + length) : std::vector<uint8_t>()));
}

std::shared_ptr<NSData> NSData::dataWithString(std::string_view bytes)
{
    return dataWithBytesLength(bytes.data(), bytes.size());
}

std::shared_ptr<NSData> NSData::dataWithContentsOfFile(const std::string& path)
{
    // Non-blocking, so that opening a FIFO cannot hang the main thread; readWholeFile then
    // refuses anything but a regular file, as a device or FIFO may never end.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    std::vector<uint8_t> bytes;
    bool ok = false;
    try {
        ok = readWholeFile(fd, bytes);
    } catch (const std::bad_alloc&) {
        // A file larger than memory reads as one that cannot be read.
    }
    close(fd);
    return ok ? std::shared_ptr<NSData>(new NSData(std::move(bytes))) : nullptr;
}

std::shared_ptr<NSData> NSData::subdataWithRange(size_t location, size_t length) const
{
    if (location >= bytes_.size())
        return data();
    length = std::min(length, bytes_.size() - location);
    return dataWithBytesLength(bytes_.data() + location, length);
}
