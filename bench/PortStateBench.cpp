// The surface lent around one event, against what lending costs at least. A CoreGraphics update
// of a 200 x 100 view inside a display pass with one rectangle being drawn (set-up with its clip,
// NPP_HandleEvent, restore) against cairo save, clip and restore plus a direct NPP_HandleEvent
// on the same context; a QuickDraw null event to a started quiet probe against a direct
// NPP_HandleEvent with the same record.
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginView.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A content view whose drawing runs the measured loop, so that the loop runs inside a display
// pass: the window's context current, one rectangle being drawn.
class LoopView : public NSView {
public:
    static std::shared_ptr<LoopView> make()
    {
        std::shared_ptr<LoopView> view(new LoopView);
        view->initWithFrame(NSZeroRect);
        return view;
    }
    void drawRect(const NSRect&) override
    {
        if (loop)
            loop();
    }
    std::function<void()> loop;
};

struct ProbeWindow {
    explicit ProbeWindow(const char* model)
    {
        package = QZNetscapePlugin::create(std::string(VANTOREL_PLUGIN_DIR) + "/Probe.plugin");
        window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 200, 100));
        content = LoopView::make();
        window->setContentView(content);
        view = QZNetscapePluginView::create(NSMakeRect(0, 0, 200, 100), package, "application/x-probe",
            {"quiet-events", "drawing-model"}, {"", model});
        content->addSubview(view);
        started = view && view->start();
        window->display();
    }
    // Runs the loop once inside a pass of the whole window.
    void inPass(std::function<void()> loop)
    {
        content->loop = std::move(loop);
        content->setNeedsDisplay(true);
        window->displayIfNeeded();
        content->loop = nullptr;
    }
    EventRecord event(EventKind what) const
    {
        EventRecord record;
        QZNetscapePluginView::getCarbonEvent(&record);
        record.what = what;
        return record;
    }

    std::shared_ptr<QZNetscapePlugin> package;
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<LoopView> content;
    std::shared_ptr<QZNetscapePluginView> view;
    bool started = false;
};

void BM_CoreGraphicsUpdate(benchmark::State& state)
{
    ProbeWindow probe("1");
    if (!probe.started)
        return state.SkipWithError("the probe did not start");
    EventRecord update = probe.event(updateEvt);
    probe.inPass([&] {
        for (auto _ : state)
            benchmark::DoNotOptimize(probe.view->sendEvent(&update));
    });
}

void BM_CoreGraphicsUpdate_Limit(benchmark::State& state)
{
    ProbeWindow probe("1");
    if (!probe.started)
        return state.SkipWithError("the probe did not start");
    EventRecord update = probe.event(updateEvt);
    NPP_HandleEventProcPtr handleEvent = probe.package->NPP_HandleEvent();
    probe.inPass([&] {
        cairo_t* context = NSGraphicsContext::currentContext()->graphicsPort();
        for (auto _ : state) {
            cairo_save(context);
            cairo_rectangle(context, 0, 0, 200, 100);
            cairo_clip(context);
            benchmark::DoNotOptimize(handleEvent(probe.view->plugin(), &update));
            cairo_restore(context);
        }
    });
}

void BM_QuickDrawNullEvent(benchmark::State& state)
{
    ProbeWindow probe("0");
    if (!probe.started)
        return state.SkipWithError("the probe did not start");
    EventRecord null = probe.event(nullEvent);
    for (auto _ : state)
        benchmark::DoNotOptimize(probe.view->sendEvent(&null));
}

void BM_QuickDrawNullEvent_Limit(benchmark::State& state)
{
    ProbeWindow probe("0");
    if (!probe.started)
        return state.SkipWithError("the probe did not start");
    EventRecord null = probe.event(nullEvent);
    NPP_HandleEventProcPtr handleEvent = probe.package->NPP_HandleEvent();
    for (auto _ : state)
        benchmark::DoNotOptimize(handleEvent(probe.view->plugin(), &null));
}

BENCHMARK(BM_CoreGraphicsUpdate);
BENCHMARK(BM_CoreGraphicsUpdate_Limit);
BENCHMARK(BM_QuickDrawNullEvent);
BENCHMARK(BM_QuickDrawNullEvent_Limit);

} // namespace
