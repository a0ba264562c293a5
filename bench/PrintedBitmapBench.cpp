// The off-screen branch of drawing a plug-in view: a 1920 x 1080 printed bitmap (A, R, G, B, as the
// print bitmap is made) drawn upright into the bounds of a bitmap context of the same size, against
// memcpy of the frame.
#include "host/PrintRecord.h"

#include "Canvas.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr size_t kFrameBytes = size_t(4) * kWidth * kHeight;

void BM_PrintedBitmapIntoContext(benchmark::State& state)
{
    auto bitmap = PrintRecord::makePrintBitmap({kWidth, kHeight});
    if (!bitmap)
        return state.SkipWithError("no bitmap");
    for (size_t i = 0; i < kFrameBytes; i += 4) {
        unsigned char* pixel = bitmap->bitmapData() + i;
        pixel[0] = 0xFF; // opaque, as a plug-in that fills its frame prints
        pixel[1] = static_cast<unsigned char>(i);
        pixel[2] = static_cast<unsigned char>(i >> 8);
        pixel[3] = static_cast<unsigned char>(i >> 16);
    }
    Canvas context(kWidth, kHeight);
    for (auto _ : state) {
        cairo_save(context.context());
        cairo_translate(context.context(), 0, kHeight);
        cairo_scale(context.context(), 1, -1);
        bitmap->drawInRect(context.context(), NSMakeRect(0, 0, kWidth, kHeight));
        cairo_restore(context.context());
        cairo_surface_flush(context.surface());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void BM_PrintedBitmapIntoContext_Limit(benchmark::State& state)
{
    std::vector<unsigned char> from(kFrameBytes, 0x5A), to(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kFrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

} // namespace

BENCHMARK(BM_PrintedBitmapIntoContext)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintedBitmapIntoContext_Limit)->Unit(benchmark::kMillisecond);
