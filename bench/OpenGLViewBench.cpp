// A windowless OpenGL plug-in's 1920 x 1080 picture drawn into its window by the view: one display
// pass of the view (the update event with its set-up, the context made current and the viewport
// set, then the conversion, the image and the composite), the plug-in having rendered once, against
// memcpy of the frame.
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginView.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr size_t kFrameBytes = size_t(4) * kWidth * kHeight;

void BM_WindowlessOpenGLViewDisplay(benchmark::State& state)
{
    auto package = QZNetscapePlugin::create(std::string(VANTOREL_PLUGIN_DIR) + "/Probe.plugin");
    auto window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, kWidth, kHeight));
    window->setContentView(NSView::viewWithFrame(NSZeroRect));
    auto view = QZNetscapePluginView::create(NSMakeRect(0, 0, kWidth, kHeight), package, "application/x-probe",
        {"quiet-events", "drawing-model", "paint", "gl-render", "new-calls"}, {"", "2", "updates", "once", "setvalue:3:0"});
    window->contentView()->addSubview(view);
    if (!view || !view->start())
        return state.SkipWithError("the probe did not start");
    window->display();
    if (!view->_getAGLOffscreenBuffer(nullptr, nullptr, nullptr))
        return state.SkipWithError("no windowless context");
    for (auto _ : state) {
        view->setNeedsDisplay(true);
        window->displayIfNeeded();
        cairo_surface_flush(window->backingStore());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
    view->stop();
}

void BM_WindowlessOpenGLViewDisplay_Limit(benchmark::State& state)
{
    std::vector<unsigned char> rendered(kFrameBytes, 0x7F), shown(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(shown.data(), rendered.data(), kFrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

} // namespace

BENCHMARK(BM_WindowlessOpenGLViewDisplay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowlessOpenGLViewDisplay_Limit)->Unit(benchmark::kMillisecond);
