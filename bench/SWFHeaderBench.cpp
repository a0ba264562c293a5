// The movie header read against one zlib uncompress of the same body, for a small and a large
// compressed movie whose SetBackgroundColor is the first tag; and the stream's whole-body Decompress
// against the same uncompress.
#include <Vantorel/QZFlashStream.h>
#include <Vantorel/QZSWFHeaderReader.h>

#include "SWFFixture.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <map>

namespace {

using swffixture::Bytes;

struct Movie {
    Bytes body;
    Bytes file;
};

// Frame fields, SetBackgroundColor, then one long tag of loosely compressible bytes filling the
// body to the asked size.
const Movie& movieOfSize(size_t bodySize)
{
    // Each size is built once and reused; map nodes stay put when others are added, so references
    // handed out earlier remain valid.
    static std::map<size_t, Movie> movies;
    auto found = movies.find(bodySize);
    if (found != movies.end())
        return found->second;
    Bytes body = swffixture::standardFrame();
    swffixture::append(body, swffixture::setBackgroundColor(0x33, 0x66, 0x99));
    // Six bytes are the long tag's header: two for code and short length, four for the real
    // length. bodySize must cover these and the bytes already in body, or the unsigned subtraction
    // wraps.
    size_t fill = bodySize - body.size() - 6;
    Bytes data(fill);
    uint32_t x = 1;
    for (auto& byte : data) {
        // The fixed seed gives the same bytes in each run: the first x is 1103527590, its upper
        // half 16838, and 16838 % 23 stores 2.
        x = x * 1103515245 + 12345;
        byte = static_cast<uint8_t>((x >> 16) % 23);
    }
    swffixture::append(body, swffixture::tag(87, data, true));
    Movie movie{body, swffixture::compressedMovie(body)};
    return movies.emplace(bodySize, std::move(movie)).first->second;
}

void BM_SWFHeaderRead(benchmark::State& state)
{
    const Movie& movie = movieOfSize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        auto header = QZSWFHeaderReader::read(movie.file.data(), movie.file.size());
        if (!header || !header->hasBackgroundTag)
            state.SkipWithError("header not read");
        benchmark::DoNotOptimize(header);
    }
}

void BM_SWFHeaderRead_Limit(benchmark::State& state)
{
    const Movie& movie = movieOfSize(static_cast<size_t>(state.range(0)));
    Bytes out(movie.body.size());
    for (auto _ : state) {
        // uncompress takes the room in out through length and overwrites it with the bytes
        // written, so it is set again on each pass.
        uLongf length = out.size();
        // Signature, version and length fill the first eight bytes uncompressed; the zlib stream
        // starts after them.
        if (uncompress(out.data(), &length, movie.file.data() + 8, movie.file.size() - 8) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_FlashStreamDecompress(benchmark::State& state)
{
    const Movie& movie = movieOfSize(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The stream is built and filled inside the loop, so its time counts too, while the limit
        // reuses one output buffer.
        QZFlashStream s;
        s.ReadFromBuffer(movie.file.data(), static_cast<uint32_t>(movie.file.size()));
        if (s.Decompress(8, 1024) != movie.body.size())
            state.SkipWithError("short inflate");
        benchmark::DoNotOptimize(s.GetBuffer());
    }
}

void BM_FlashStreamDecompress_Limit(benchmark::State& state)
{
    BM_SWFHeaderRead_Limit(state);
}

} // namespace

BENCHMARK(BM_SWFHeaderRead)->Arg(16 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SWFHeaderRead_Limit)->Arg(16 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlashStreamDecompress)->Arg(16 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlashStreamDecompress_Limit)->Arg(16 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
