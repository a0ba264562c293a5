// The windowless OpenGL picture of a 1920 x 1080 view on its way into the window: the conversion
// of the rendered frame (B, G, R, A) into the separate image memory (A, R, G, B) alone, and the
// whole path drawRect takes (conversion, image over the converted memory, composite through the
// flipped matrix into a window-sized cairo surface), each against memcpy of the frame.
#include "host/GLOffscreenImage.h"

#include "Canvas.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr size_t kFrameBytes = size_t(4) * kWidth * kHeight;

struct Frames {
    Frames() : rendered(kFrameBytes), converted(static_cast<unsigned char*>(std::calloc(kFrameBytes, 1)))
    {
        // An opaque frame, as a plug-in that fills its view renders it (B, G, R, A).
        for (size_t i = 0; i < kFrameBytes; ++i)
            rendered[i] = i % 4 == 3 ? 0xFF : static_cast<unsigned char>(i * 7);
    }
    ~Frames() { std::free(converted); }
    std::vector<unsigned char> rendered;
    unsigned char* converted;
};

void copyFrame(benchmark::State& state)
{
    Frames frames;
    for (auto _ : state) {
        std::memcpy(frames.converted, frames.rendered.data(), kFrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void BM_ConvertBGRAToARGB(benchmark::State& state)
{
    Frames frames;
    for (auto _ : state) {
        if (!GLOffscreenImage::WebConvertBGRAToARGB(frames.rendered.data(), frames.converted, 4 * kWidth, {0, 0, kWidth, kHeight}))
            return state.SkipWithError("the conversion failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void BM_ConvertBGRAToARGB_Limit(benchmark::State& state)
{
    copyFrame(state);
}

void BM_OffscreenPictureIntoWindow(benchmark::State& state)
{
    Frames frames;
    Canvas window(kWidth, kHeight);
    const NSRect dirty = NSMakeRect(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        auto image = GLOffscreenImage::imageForDrawingInRect(frames.rendered.data(), frames.converted, kWidth, kHeight, dirty);
        if (!image)
            return state.SkipWithError("no image");
        cairo_save(window.context());
        cairo_translate(window.context(), 0, kHeight);
        cairo_scale(window.context(), 1, -1);
        const NSRect r = GLOffscreenImage::compositeRect(dirty, dirty);
        image->drawInRectFromRectOperationFraction(window.context(), r, r, NSCompositeSourceOver, 1.0);
        cairo_restore(window.context());
        cairo_surface_flush(window.surface());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void BM_OffscreenPictureIntoWindow_Limit(benchmark::State& state)
{
    copyFrame(state);
}

} // namespace

BENCHMARK(BM_ConvertBGRAToARGB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBGRAToARGB_Limit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenPictureIntoWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffscreenPictureIntoWindow_Limit)->Unit(benchmark::kMillisecond);
