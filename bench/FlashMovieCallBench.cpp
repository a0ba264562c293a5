// A movie's FSCommand: NPN_Invoke of "_DoFSCommand" with two string arguments on the window object
// of a running Flash view (the fake Flash), through the catch-all, the view's routing and the
// delegate, whose string answer goes back to the movie; against NPN_Invoke of a plain native
// function of the same window with the same arguments answering a string.
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZFlashView.h>
#include <Vantorel/QZNetscapePlugin.h>

#include "host/BrowserFunctions.h"
#include "script/ScriptGlobal.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct FlashCallBench {
    std::shared_ptr<NSWindow> window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 400, 300));
    std::shared_ptr<QZFlashView> view = QZFlashView::create(NSMakeRect(0, 0, 200, 100));
    QZFlashViewDelegate delegate;
    NPNetscapeFuncs browser{};
    NPObject* windowObject = nullptr;
    NPVariant arguments[2]{};

    FlashCallBench()
    {
        view->setPluginPackage(QZNetscapePlugin::create(std::string(VANTOREL_PLUGIN_DIR) + "/FakeFlash.plugin"));
        delegate.flashViewInvokeFSCommandWithArguments = [](QZFlashView&, const HostValue& command, const HostValue&) {
            return command;
        };
        view->setDelegate(&delegate);
        window->setContentView(view);
        view->start();
        fillBrowserFunctions(browser);
        browser.getvalue(view->plugin(), NPNVWindowNPObject, &windowObject);
        JSContext* cx = view->context();
        const ScriptGlobal::Entry entry(*view->scriptGlobal());
        JS::RootedObject global(cx, view->globalObject());
        JS_DefineFunction(cx, global, "plain", [](JSContext*, unsigned argc, JS::Value* vp) {
            JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
            args.rval().set(args.get(0));
            return true;
        }, 2, 0);
        arguments[0].type = arguments[1].type = NPVariantType_String;
        arguments[0].value.stringValue = {"quit", 4};
        arguments[1].value.stringValue = {"now", 3};
    }

    static FlashCallBench& shared()
    {
        static FlashCallBench* bench = new FlashCallBench;
        return *bench;
    }

    void invoke(benchmark::State& state, const char* name)
    {
        const NPIdentifier identifier = browser.getstringidentifier(name);
        for (auto _ : state) {
            NPVariant result;
            if (!browser.invoke(view->plugin(), windowObject, identifier, arguments, 2, &result)
                || result.type != NPVariantType_String)
                state.SkipWithError("the call gave no string");
            browser.releasevariantvalue(&result);
        }
    }
};

void BM_FlashFSCommand(benchmark::State& state)
{
    FlashCallBench::shared().invoke(state, "_DoFSCommand");
}
BENCHMARK(BM_FlashFSCommand);

void BM_FlashFSCommand_Limit(benchmark::State& state)
{
    FlashCallBench::shared().invoke(state, "plain");
}
BENCHMARK(BM_FlashFSCommand_Limit);

} // namespace
