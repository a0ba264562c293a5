// The body of a movie (everything after its 8 header bytes) as a forward-only byte source: the bytes
// as they stand, or for a compressed movie their inflated form, produced only as far as the reader
// goes. A body that inflates to nothing at all is read as it stands, as an in-place inflation would
// leave it; inflation stops after QZFlashStream::kMaxInflatedSize bytes, as that one does.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class SWFBodySource {
public:
    static constexpr size_t kMaxPutBack = 32;

    SWFBodySource(const uint8_t* bytes, size_t length, bool compressed);
    ~SWFBodySource();
    SWFBodySource(const SWFBodySource&) = delete;
    SWFBodySource& operator=(const SWFBodySource&) = delete;

    // Bytes delivered; fewer than n only at the end of the body.
    size_t read(uint8_t* dst, size_t n);
    // Bytes passed over; fewer than n only at the end of the body.
    uint64_t skip(uint64_t n);
    // Puts back the last n bytes read (n up to kMaxPutBack), to be read again next.
    void putBack(const uint8_t* bytes, size_t n);

private:
    bool fill();
    bool startInflating(const uint8_t* bytes, size_t length);

    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint8_t pending_[kMaxPutBack] = {};
    size_t pendingStart_ = 0;
    size_t pendingEnd_ = 0;

    z_stream z_{};
    bool inflating_ = false;
    bool finished_ = false;
    std::unique_ptr<uint8_t[]> window_;
    size_t request_ = 1024;
    uint64_t produced_ = 0;
};
