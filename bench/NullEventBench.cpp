// The idle cost of null events: N started probe views (quiet, so nothing is logged) in one window,
// run by the real run loop for a fixed wall-clock time, against the same number of direct
// NPP_HandleEvent calls with a null record. Counters: the process's CPU time per wall-clock
// second of the run (cpu_share) and the null events each view received per second.
#include <Vantorel/Cocoa/NSDate.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSView.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginView.h>

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <time.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double runSeconds = 0.25;

double clockSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int probeEventCount()
{
    const std::string path = std::string(VANTOREL_PLUGIN_DIR) + "/Probe.plugin/Contents/MacOS/Probe";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle)
        return -1;
    auto* control = reinterpret_cast<int (*)(const char*)>(dlsym(handle, "TP_Control"));
    const int count = control ? control("event-count") : -1;
    dlclose(handle);
    return count;
}

struct ProbeWindow {
    explicit ProbeWindow(size_t count)
    {
        package = QZNetscapePlugin::create(std::string(VANTOREL_PLUGIN_DIR) + "/Probe.plugin");
        window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 800, 600));
        window->setContentView(NSView::viewWithFrame(NSZeroRect));
        for (size_t i = 0; i < count; ++i) {
            auto view = QZNetscapePluginView::create(NSMakeRect(double(i % 32) * 25, double(i / 32) * 25, 20, 20),
                package, "application/x-probe", {"quiet-events"}, {""});
            window->contentView()->addSubview(view);
            if (!view->start())
                return;
            views.push_back(view);
        }
        started = true;
    }
    ~ProbeWindow()
    {
        for (const auto& view : views)
            view->stop();
    }
    std::shared_ptr<QZNetscapePlugin> package;
    std::shared_ptr<NSWindow> window;
    std::vector<std::shared_ptr<QZNetscapePluginView>> views;
    bool started = false;
};

// Events per view and iteration measured by the real run, for the limit of the same size.
std::map<int64_t, double>& measuredEventsPerView()
{
    static std::map<int64_t, double> measured;
    return measured;
}

void BM_IdleNullEvents(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    ProbeWindow probes(count);
    if (!probes.started)
        return state.SkipWithError("a probe did not start");
    double cpu = 0, wall = 0;
    const int eventsBefore = probeEventCount();
    for (auto _ : state) {
        const double wallStart = clockSeconds(CLOCK_MONOTONIC), cpuStart = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        NSRunLoop::currentRunLoop().runUntilDate(NSDate::dateWithTimeIntervalSinceNow(runSeconds));
        wall += clockSeconds(CLOCK_MONOTONIC) - wallStart;
        cpu += clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    }
    const double events = probeEventCount() - eventsBefore;
    const double perViewAndIteration = events / double(count) / double(state.iterations());
    measuredEventsPerView()[state.range(0)] = perViewAndIteration;
    state.counters["cpu_share"] = wall > 0 ? cpu / wall : 0;
    state.counters["events_per_view_per_s"] = wall > 0 ? events / double(count) / wall : 0;
}
BENCHMARK(BM_IdleNullEvents)->Arg(1)->Arg(64)->Arg(512)->Iterations(4)->Unit(benchmark::kMillisecond);

// The limit: as many NPP_HandleEvent calls, straight into the plug-in, as the run made.
void BM_IdleNullEvents_Limit(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    ProbeWindow probes(count);
    if (!probes.started)
        return state.SkipWithError("a probe did not start");
    const auto handleEvent = probes.package->NPP_HandleEvent();
    const auto measured = measuredEventsPerView().find(state.range(0));
    const double perView = measured != measuredEventsPerView().end() ? measured->second : runSeconds / 0.02;
    const auto calls = static_cast<size_t>(perView + 0.5);
    for (auto _ : state) {
        for (size_t i = 0; i < calls; ++i) {
            for (const auto& view : probes.views) {
                EventRecord record{};
                QZNetscapePluginView::getCarbonEvent(&record);
                benchmark::DoNotOptimize(handleEvent(view->plugin(), &record));
            }
        }
    }
    state.counters["calls_per_view"] = double(calls);
}
BENCHMARK(BM_IdleNullEvents_Limit)->Arg(1)->Arg(64)->Arg(512)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
