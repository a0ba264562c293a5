// Any bytes make a movie header: the answer and values must match the literal read through one
// stream holding the whole (inflated) movie. The first input byte chooses how the rest is fed: as
// it stands, or with its body deflated (and perhaps cut short) so that the fuzzer reaches the
// inflated tag structure instead of only damaged zlib data.
#include <Vantorel/QZSWFHeaderReader.h>

#include "SWFHeaderReference.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> withDeflatedBody(const uint8_t* data, size_t size, uint8_t mode)
{
    std::vector<uint8_t> movie(data, data + 8);
    movie[0] = 'C';
    uLongf length = compressBound(size - 8);
    std::vector<uint8_t> body(length);
    if (compress2(body.data(), &length, data + 8, size - 8, (mode & 0x0F) % 10) != Z_OK)
        std::abort();
    body.resize(length);
    if (mode & 0x20)
        body.resize(body.size() * (mode >> 6) / 4); // cut to 0, 1/4, 2/4 or 3/4
    movie.insert(movie.end(), body.begin(), body.end());
    return movie;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t mode = data[0];
    std::vector<uint8_t> movie = (mode & 0x10) && size > 9 ? withDeflatedBody(data + 1, size - 1, mode)
                                                           : std::vector<uint8_t>(data + 1, data + size);
    auto header = QZSWFHeaderReader::read(movie.data(), movie.size());
    bool hasSignature = movie.size() >= 3 && movie[1] == 'W' && movie[2] == 'S';
    if (header.has_value() != hasSignature)
        std::abort();
    if (header != swfreference::readHeader(movie.data(), movie.size()))
        std::abort();
    if (header && !header->hasBackgroundTag && !(header->backgroundColor == QZSWFColor{1, 1, 1, 0}))
        std::abort();
    return 0;
}
