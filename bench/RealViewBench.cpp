// A RealPlayer wrapper that answers an integer (position: the plug-in's scriptable object asked
// for, hasMethod, invoke, conversion to a host value, release) against NPN_Invoke through the
// browser table of the same method on a cached object with a cached identifier and result variant,
// on one running view with the fake RealPlayer. The fake logs every call; both sides clear its
// log at the same pace.
#include "BrowserTable.h"
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZRealView.h>
#include <Vantorel/QZVNLPreferences.h>

#include "host/BrowserFunctions.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <dlfcn.h>
#include <fstream>
#include <memory>
#include <string>

namespace {

struct RealViewBench {
    std::shared_ptr<NSWindow> window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 400, 300));
    std::shared_ptr<QZRealView> view;
    int (*control)(const char*) = nullptr;

    RealViewBench()
    {
        QZVNLPreferences::sharedPreferences()->setRealPlayerPluginPath(std::string(VANTOREL_PLUGIN_DIR) +
                                                                       "/FakeRealPlayer.plugin");
        view = QZRealView::create(NSMakeRect(0, 0, 200, 100));
        window->setContentView(view);
        const std::string media = "/tmp/vantorel-bench-clip.rm";
        std::ofstream(media) << "fake RealMedia bytes";
        view->loadMovieAtPath(media);
        void* fake = ::dlopen(view->pluginPackage()->executablePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
        control = fake ? reinterpret_cast<int (*)(const char*)>(::dlsym(fake, "TP_Control")) : nullptr;
        view->setPosition(1234);
    }

    void clearLogNowAndThen(uint64_t iteration) const
    {
        if (control && iteration % 1024 == 0)
            control("clear");
    }

    static RealViewBench& shared()
    {
        static RealViewBench* bench = new RealViewBench;
        return *bench;
    }
};

void BM_RealViewPosition(benchmark::State& state)
{
    RealViewBench& bench = RealViewBench::shared();
    if (bench.view->position() != 1234)
        state.SkipWithError("the fake RealPlayer does not run");
    uint64_t iteration = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.view->position());
        bench.clearLogNowAndThen(++iteration);
    }
}
BENCHMARK(BM_RealViewPosition);

void BM_RealViewPosition_Limit(benchmark::State& state)
{
    RealViewBench& bench = RealViewBench::shared();
    NPObject* object = bench.view->createPluginScriptableObject();
    const NPIdentifier method = browserTable().getstringidentifier("GetPosition");
    const NPP instance = bench.view->plugin();
    if (!object)
        state.SkipWithError("the fake RealPlayer gives no scriptable object");
    NPNetscapeFuncs browser{};
    fillBrowserFunctions(browser);
    NPVariant result{};
    if (object && (!browser.invoke(instance, object, method, nullptr, 0, &result) || result.type != NPVariantType_Int32
                      || result.value.intValue != 1234))
        state.SkipWithError("NPN_Invoke does not reach the fake RealPlayer");
    uint64_t iteration = 0;
    for (auto _ : state) {
        browser.invoke(instance, object, method, nullptr, 0, &result);
        benchmark::DoNotOptimize(result.value.intValue);
        browserTable().releasevariantvalue(&result);
        bench.clearLogNowAndThen(++iteration);
    }
    if (object)
        browserTable().releaseobject(object);
}
BENCHMARK(BM_RealViewPosition_Limit);

} // namespace
