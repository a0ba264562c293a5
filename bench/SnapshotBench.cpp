// The plug-in's picture of itself: snapshot() of a 1920 x 1080 CoreGraphics probe view that was
// never drawn on screen (so it prints at its bounds' size) and whose NPP_Print fills the whole
// print port with one rectangle, against what that picture costs at the least: zeroed memory of
// the same size and one fill of its pixels.
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginView.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int frameWidth = 1920, frameHeight = 1080;

void BM_Snapshot(benchmark::State& state)
{
    auto package = QZNetscapePlugin::create(std::string(VANTOREL_PLUGIN_DIR) + "/Probe.plugin");
    auto window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, frameWidth, frameHeight));
    auto view = QZNetscapePluginView::create(NSMakeRect(0, 0, frameWidth, frameHeight), package,
        "application/x-probe", {"drawing-model", "print"}, {"1", "fill"});
    window->setContentView(view);
    if (!view || !view->start()) {
        state.SkipWithError("the probe did not start");
        return;
    }
    for (auto _ : state) {
        std::shared_ptr<NSImage> picture = view->snapshot();
        benchmark::DoNotOptimize(picture.get());
        if (!picture || picture->representations().empty()) {
            state.SkipWithError("no picture");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * frameWidth * frameHeight * 4);
    view->stop();
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

void BM_Snapshot_Limit(benchmark::State& state)
{
    const size_t pixels = size_t(frameWidth) * frameHeight;
    for (auto _ : state) {
        auto* memory = static_cast<uint32_t*>(std::calloc(pixels, 4));
        std::fill(memory, memory + pixels, 0xFFC03030u);
        benchmark::DoNotOptimize(memory);
        benchmark::ClobberMemory();
        std::free(memory);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * frameWidth * frameHeight * 4);
}
BENCHMARK(BM_Snapshot_Limit)->Unit(benchmark::kMillisecond);

} // namespace
