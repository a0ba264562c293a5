// The Flash view's setZoomRect wrapper into the fake Flash (per call: the plug-in's scriptable
// object from NPP_GetValue, the identifier, four host numbers converted to variants, hasMethod,
// invoke, the answer converted back, the object released), against NPN_Invoke on an object,
// identifier and variants made once. The limit's argument adds back one per-call cost at a time:
// 1 the identifier, 2 that and building the variants, 3 those and the object from NPP_GetValue
// (released after the call), so the differences tell what each costs.
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZFlashView.h>
#include <Vantorel/QZNetscapePlugin.h>

#include "host/BrowserFunctions.h"

#include "PluginLog.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The fake logs every call: the log is emptied this often, on both sides alike.
constexpr int clearEvery = 4096;

struct WrapperBench {
    std::shared_ptr<NSWindow> window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 400, 300));
    std::shared_ptr<QZFlashView> view = QZFlashView::create(NSMakeRect(0, 0, 200, 100));
    PluginLog log{"FakeFlash"};
    NPNetscapeFuncs browser{};
    NPObject* object = nullptr;

    WrapperBench()
    {
        view->setPluginPackage(QZNetscapePlugin::create(std::string(VANTOREL_PLUGIN_DIR) + "/FakeFlash.plugin"));
        window->setContentView(view);
        view->start();
        fillBrowserFunctions(browser);
        object = scriptableObject();
    }

    static WrapperBench& shared()
    {
        static WrapperBench* bench = new WrapperBench;
        return *bench;
    }

    NPObject* scriptableObject()
    {
        NPObject* made = nullptr;
        view->instancePackage()->NPP_GetValue()(view->plugin(), NPPVpluginScriptableNPObject, &made);
        return made;
    }

    static void fill(NPVariant (&arguments)[4])
    {
        for (int i = 0; i < 4; ++i) {
            arguments[i].type = NPVariantType_Int32;
            arguments[i].value.intValue = i + 1;
        }
    }

    void clearNow(int& calls)
    {
        if (++calls == clearEvery) {
            log.clear();
            calls = 0;
        }
    }

    void invokeDirect(benchmark::State& state, int perCall)
    {
        NPIdentifier identifier = browser.getstringidentifier("SetZoomRect");
        NPVariant arguments[4];
        fill(arguments);
        int calls = 0;
        for (auto _ : state) {
            if (perCall >= 1)
                identifier = browser.getstringidentifier("SetZoomRect");
            if (perCall >= 2)
                fill(arguments);
            NPObject* target = perCall >= 3 ? scriptableObject() : object;
            NPVariant result;
            if (!target || !browser.invoke(view->plugin(), target, identifier, arguments, 4, &result))
                state.SkipWithError("the call failed");
            else
                browser.releasevariantvalue(&result);
            if (perCall >= 3 && target)
                browser.releaseobject(target);
            clearNow(calls);
        }
    }
};

void BM_FlashSetZoomRect(benchmark::State& state)
{
    WrapperBench& bench = WrapperBench::shared();
    int calls = 0;
    for (auto _ : state) {
        bench.view->setZoomRect(1, 2, 3, 4);
        bench.clearNow(calls);
    }
    if (!bench.view->isStarted())
        state.SkipWithError("the view stopped");
}
BENCHMARK(BM_FlashSetZoomRect);

void BM_FlashSetZoomRect_Limit(benchmark::State& state)
{
    WrapperBench::shared().invokeDirect(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_FlashSetZoomRect_Limit)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

} // namespace
