#include "flash/SWFBodySource.h"

#include <Vantorel/QZFlashStream.h>

#include <algorithm>
#include <cstring>

namespace {

// Output is asked for in steps that double from 1 KiB up to this size, so that a reader that stops
// at the first tags inflates little, and one that skips far does so in large steps.
constexpr size_t kWindow = 64 * 1024;

} // namespace

SWFBodySource::SWFBodySource(const uint8_t* bytes, size_t length, bool compressed)
{
    if (compressed && length > 0 && startInflating(bytes, length))
        return;
    next_ = bytes;
    end_ = bytes + length;
}

SWFBodySource::~SWFBodySource()
{
    if (inflating_)
        inflateEnd(&z_);
}

bool SWFBodySource::startInflating(const uint8_t* bytes, size_t length)
{
    z_.next_in = const_cast<Bytef*>(bytes);
    z_.avail_in = static_cast<uInt>(std::min<size_t>(length, UINT32_MAX));
    if (inflateInit(&z_) != Z_OK)
        return false;
    inflating_ = true;
    window_ = std::make_unique_for_overwrite<uint8_t[]>(kWindow);
    if (fill())
        return true;
    inflateEnd(&z_);
    inflating_ = false;
    window_.reset();
    return false;
}

bool SWFBodySource::fill()
{
    while (inflating_ && !finished_) {
        uint64_t room = QZFlashStream::kMaxInflatedSize - produced_;
        if (room == 0)
            break;
        size_t ask = static_cast<size_t>(std::min<uint64_t>(request_, room));
        z_.next_out = window_.get();
        z_.avail_out = static_cast<uInt>(ask);
        // Any result but Z_OK (the end, or damaged or truncated input) ends the body after what came.
        if (inflate(&z_, Z_NO_FLUSH) != Z_OK)
            finished_ = true;
        size_t got = ask - z_.avail_out;
        if (got > 0) {
            produced_ += got;
            next_ = window_.get();
            end_ = next_ + got;
            request_ = std::min(request_ * 2, kWindow);
            return true;
        }
    }
    finished_ = true;
    return false;
}

size_t SWFBodySource::read(uint8_t* dst, size_t n)
{
    size_t done = 0;
    while (done < n && pendingStart_ < pendingEnd_)
        dst[done++] = pending_[pendingStart_++];
    while (done < n && (next_ < end_ || fill())) {
        size_t take = std::min<size_t>(n - done, end_ - next_);
        std::memcpy(dst + done, next_, take);
        next_ += take;
        done += take;
    }
    return done;
}

uint64_t SWFBodySource::skip(uint64_t n)
{
    uint64_t done = 0;
    size_t fromPending = static_cast<size_t>(std::min<uint64_t>(n, pendingEnd_ - pendingStart_));
    pendingStart_ += fromPending;
    done += fromPending;
    while (done < n && (next_ < end_ || fill())) {
        size_t take = static_cast<size_t>(std::min<uint64_t>(n - done, end_ - next_));
        next_ += take;
        done += take;
    }
    return done;
}

void SWFBodySource::putBack(const uint8_t* bytes, size_t n)
{
    n = std::min(n, kMaxPutBack);
    std::memcpy(pending_, bytes, n);
    pendingStart_ = 0;
    pendingEnd_ = n;
}
