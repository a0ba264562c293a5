// One pan step of a started Flash view with dragging on (the drag event, the geometry, displayRect
// and the "SetZoomRect" wrapper into the fake Flash) against a direct NPN_Invoke of "SetZoomRect"
// on the plug-in's object, cached with its four argument variants; and one zoom-preview refresh of
// a 1920 x 1080 snapshot into a 320 x 180 preview against one cairo scale-and-paint of the same
// pixels into a new surface of the preview's size.
#include <Vantorel/Cocoa/NSBitmapImageRep.h>
#include <Vantorel/Cocoa/NSEvent.h>
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZFlashView.h>
#include <Vantorel/QZFlashZoomPreview.h>
#include <Vantorel/QZNetscapePlugin.h>

#include "host/BrowserFunctions.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>

namespace {

struct ZoomBench {
    std::shared_ptr<NSWindow> window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 1000, 600));
    std::shared_ptr<NSView> container = NSView::viewWithFrame(NSMakeRect(0, 0, 1000, 600));
    std::shared_ptr<QZFlashView> view = QZFlashView::create(NSMakeRect(0, 0, 550, 400));
    NPNetscapeFuncs browser{};
    NPObject* pluginObject = nullptr;
    NPVariant zoomArguments[4]{};

    ZoomBench()
    {
        view->setPluginPackage(QZNetscapePlugin::create(std::string(VANTOREL_PLUGIN_DIR) + "/FakeFlash.plugin"));
        window->setContentView(container);
        container->addSubview(view);
        view->start();
        view->setOriginalRect(0, 0, 11000, 8000);
        fillBrowserFunctions(browser);
        view->pluginPackage()->NPP_GetValue()(view->plugin(), NPPVpluginScriptableNPObject, &pluginObject);
        const int32_t edges[4] = {0, 0, 11000, 8000};
        for (int index = 0; index < 4; ++index) {
            zoomArguments[index].type = NPVariantType_Int32;
            zoomArguments[index].value.intValue = edges[index];
        }
    }

    static ZoomBench& shared()
    {
        static ZoomBench* bench = new ZoomBench;
        return *bench;
    }
};

void BM_FlashPanStep(benchmark::State& state)
{
    ZoomBench& bench = ZoomBench::shared();
    QZFlashView& view = *bench.view;
    view.setCanDrag(true);
    view.setFitSize();
    NSWindow* window = bench.window.get();
    const NSPoint start = view.convertPointToView(NSMakePoint(100, 100), nullptr);
    const NSPoint moved = view.convertPointToView(NSMakePoint(101, 100), nullptr);
    view.mouseDown(NSEvent::mouseEventWithType(NSLeftMouseDown, start, 0, 0, window));
    // Back and forth by a pixel, so that every step pans and none reaches the limit.
    const std::shared_ptr<NSEvent> steps[2] = {NSEvent::mouseEventWithDelta(NSLeftMouseDragged, moved, 0, 0, window, 1, 0),
        NSEvent::mouseEventWithDelta(NSLeftMouseDragged, start, 0, 0, window, -1, 0)};
    size_t index = 0;
    for (auto _ : state) {
        view.mouseDragged(steps[index]);
        index ^= 1;
    }
    view.mouseUp(NSEvent::mouseEventWithType(NSLeftMouseUp, start, 0, 0, window));
    if (!view.isStarted() || view.currentRect().width() != 11000)
        state.SkipWithError("the pan did not run");
}
BENCHMARK(BM_FlashPanStep);

void BM_FlashPanStep_Limit(benchmark::State& state)
{
    ZoomBench& bench = ZoomBench::shared();
    const NPIdentifier name = bench.browser.getstringidentifier("SetZoomRect");
    for (auto _ : state) {
        NPVariant result;
        if (!bench.browser.invoke(bench.view->plugin(), bench.pluginObject, name, bench.zoomArguments, 4, &result))
            state.SkipWithError("the plug-in refused the call");
        bench.browser.releasevariantvalue(&result);
    }
}
BENCHMARK(BM_FlashPanStep_Limit);

// A 1920 x 1080 picture, in a cairo surface and as an image made from it.
struct Snapshot {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
    std::shared_ptr<NSImage> image = NSImage::imageWithSize(NSMakeSize(1920, 1080));

    Snapshot()
    {
        cairo_t* context = cairo_create(surface);
        cairo_set_source_rgb(context, 0.2, 0.4, 0.8);
        cairo_paint(context);
        cairo_destroy(context);
        image->addRepresentation(NSBitmapImageRep::imageRepWithSurfaceRect(surface, 0, 0, 1920, 1080));
    }

    static Snapshot& shared()
    {
        static Snapshot* snapshot = new Snapshot;
        return *snapshot;
    }
};

void BM_ZoomPreviewRefresh(benchmark::State& state)
{
    ZoomBench& bench = ZoomBench::shared();
    const std::shared_ptr<NSImage> picture = Snapshot::shared().image;
    std::shared_ptr<QZFlashZoomPreview> preview = QZFlashZoomPreview::create(NSMakeRect(560, 0, 320, 180));
    bench.container->addSubview(preview);
    preview->setFlashView(bench.view);
    preview->setSnapshotSource([picture](QZFlashView&) { return picture; });
    for (auto _ : state)
        preview->updateTimerAction(nullptr);
    if (!preview->image())
        state.SkipWithError("no picture");
    preview->removeFromSuperview();
}
BENCHMARK(BM_ZoomPreviewRefresh);

void BM_ZoomPreviewRefresh_Limit(benchmark::State& state)
{
    cairo_surface_t* picture = Snapshot::shared().surface;
    for (auto _ : state) {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 180);
        cairo_t* context = cairo_create(target);
        cairo_scale(context, 320.0 / 1920, 180.0 / 1080);
        cairo_set_source_surface(context, picture, 0, 0);
        cairo_paint(context);
        cairo_destroy(context);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
        cairo_surface_destroy(target);
    }
}
BENCHMARK(BM_ZoomPreviewRefresh_Limit);

} // namespace
