// vantorel-play: loads one plug-in bundle the way a host does and reports what it found. Exits
// with 1 when the bundle is refused, 2 on a bad command line.
#include "PlayFLV.h"
#include "PlayFlash.h"
#include "PlayOptions.h"
#include "PlayScripting.h"
#include "PlayZoom.h"
#include "X11Window.h"

#include <Vantorel/Cocoa/NSBitmapImageRep.h>
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZFlashZoomPreview.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginView.h>
#include <Vantorel/QZScriptingPluginView.h>

#include <cairo.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* const flashType = "application/x-shockwave-flash";

// A test bundle of the project ("Probe", "FakeFlash") next to the build that made this program;
// the compiled-in folder when the program was moved.
std::string projectBundle(const std::string& name)
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto besideBuild = self.parent_path().parent_path().parent_path() / "plugins" / (name + ".plugin");
        if (std::filesystem::is_directory(besideBuild, error))
            return besideBuild.string();
    }
    return std::string(VANTOREL_PLUGIN_DIR) + "/" + name + ".plugin";
}

const char* yesNo(const void* entry)
{
    return entry ? "yes" : "no";
}

void reportEntryPoints(const QZNetscapePlugin& plugin)
{
    std::printf("entry points: NPP_New %s, NPP_Destroy %s, NPP_SetWindow %s, NPP_NewStream %s, "
                "NPP_WriteReady %s, NPP_Write %s, NPP_StreamAsFile %s, NPP_DestroyStream %s, "
                "NPP_HandleEvent %s, NPP_URLNotify %s, NPP_GetValue %s, NPP_SetValue %s, NPP_Print %s\n",
                yesNo(reinterpret_cast<void*>(plugin.NPP_New())), yesNo(reinterpret_cast<void*>(plugin.NPP_Destroy())),
                yesNo(reinterpret_cast<void*>(plugin.NPP_SetWindow())),
                yesNo(reinterpret_cast<void*>(plugin.NPP_NewStream())),
                yesNo(reinterpret_cast<void*>(plugin.NPP_WriteReady())), yesNo(reinterpret_cast<void*>(plugin.NPP_Write())),
                yesNo(reinterpret_cast<void*>(plugin.NPP_StreamAsFile())),
                yesNo(reinterpret_cast<void*>(plugin.NPP_DestroyStream())),
                yesNo(reinterpret_cast<void*>(plugin.NPP_HandleEvent())),
                yesNo(reinterpret_cast<void*>(plugin.NPP_URLNotify())),
                yesNo(reinterpret_cast<void*>(plugin.NPP_GetValue())),
                yesNo(reinterpret_cast<void*>(plugin.NPP_SetValue())), yesNo(reinterpret_cast<void*>(plugin.NPP_Print())));
    std::printf("local-security switches: %s\n",
                plugin.NP_DisableLocalSecurity() && plugin.NP_EnforceLocalSecurity() ? "both" : "not both");
}

// The checks run in order, so the step that failed tells how far the bundle got.
void reportChecks(const QZNetscapePlugin& plugin)
{
    using Failure = QZNetscapePlugin::LoadFailure;
    Failure failure = plugin.loadFailure();
    std::string type = plugin.packageType();
    std::printf("package type: %s\n", type.empty() ? "(none)" : ("\"" + type + "\"").c_str());
    std::string executable = plugin.executablePath();
    std::printf("executable: %s\n", executable.empty() ? "(none)" : executable.c_str());
    bool checked = failure == Failure::none || failure >= Failure::loaderRefused;
    bool refusedByCheck = failure == Failure::notNative || failure == Failure::codeFragment
        || failure == Failure::executableTooShort;
    std::printf("native check: %s\n", checked ? "passed" : refusedByCheck ? "refused" : "not reached");
}

std::string movieType(const PlayOptions& options)
{
    if (!options.MIMEType.empty())
        return options.MIMEType;
    const std::string extension = std::filesystem::path(options.moviePath).extension().string();
    if (extension == ".swf")
        return flashType;
    if (extension == ".flv")
        return "video/x-flv";
    return "application/octet-stream";
}

const char* modelName(NPDrawingModel model)
{
    switch (model) {
    case NPDrawingModelQuickDraw:
        return "QuickDraw";
    case NPDrawingModelCoreGraphics:
        return "CoreGraphics";
    case NPDrawingModelOpenGL:
        return "OpenGL";
    default:
        return "none";
    }
}

// A plug-in that keeps a log for its host (the project's probe does, as TP_Log) has it printed.
void printPluginLog(const QZNetscapePlugin& plugin)
{
    void* handle = ::dlopen(plugin.executablePath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return;
    auto log = reinterpret_cast<const char* (*)()>(::dlsym(handle, "TP_Log"));
    if (log && log()) {
        // Null events come every 0.02 s: counted, not listed.
        std::printf("plug-in log:\n");
        std::string text = log();
        size_t nullEvents = 0;
        for (size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(at, end - at);
            if (line.rfind("NPP_HandleEvent what=0 ", 0) == 0)
                ++nullEvents;
            else
                std::printf("  %s\n", line.c_str());
        }
        std::printf("null events: %zu\n", nullEvents);
    }
    ::dlclose(handle);
}

// What the window shows (its backing store with its child windows over it, such as an OpenGL
// plug-in's) as a PNG file; false with a message when it cannot be written.
bool writeWindowPNG(NSWindow& window, const std::string& path)
{
    cairo_surface_t* pixels = window.copyPresentation();
    const cairo_status_t status = pixels ? cairo_surface_write_to_png(pixels, path.c_str()) : CAIRO_STATUS_NULL_POINTER;
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "vantorel-play: cannot write %s: %s\n", path.c_str(), cairo_status_to_string(status));
        if (pixels)
            cairo_surface_destroy(pixels);
        return false;
    }
    std::printf("window picture: %s (%dx%d)\n", path.c_str(), cairo_image_surface_get_width(pixels),
                cairo_image_surface_get_height(pixels));
    cairo_surface_destroy(pixels);
    return true;
}

// The plug-in view's snapshot as a PNG file; false with a message when there is none.
bool writeSnapshot(QZNetscapePluginView& view, const std::string& path)
{
    const std::shared_ptr<NSImage> picture = view.snapshot();
    const std::shared_ptr<NSBitmapImageRep> rep
        = picture && !picture->representations().empty() ? picture->representations()[0] : nullptr;
    const std::shared_ptr<NSData> png = rep ? rep->representationUsingType(NSPNGFileType) : nullptr;
    FILE* file = png ? std::fopen(path.c_str(), "wb") : nullptr;
    const bool written = file && std::fwrite(png->bytes(), 1, png->length(), file) == png->length();
    if (file && std::fclose(file) != 0)
        return false;
    if (!written) {
        std::fprintf(stderr, "vantorel-play: cannot write the snapshot %s: %s\n", path.c_str(),
                     png ? "the file cannot be written" : "the view gives no picture");
        return false;
    }
    std::printf("snapshot: %s (%dx%d)\n", path.c_str(), rep->pixelsWide(), rep->pixelsHigh());
    return true;
}

// Runs the movie for its time: in the X window when one is shown, else on the run loop alone.
// NO when the X server went away meanwhile.
bool runMovie(double seconds, NSWindow& window, X11Window* shown)
{
    if (!shown) {
        NSRunLoop::currentRunLoop().runForTimeInterval(seconds);
        return true;
    }
    window.display();
    shown->present();
    std::printf("x11 window: 0x%lx\n", static_cast<unsigned long>(shown->id()));
    std::fflush(stdout);
    shown->run(seconds);
    if (shown->lost()) {
        std::fprintf(stderr, "vantorel-play: the X server went away\n");
        return false;
    }
    return true;
}

// Every plug-in plays in a scripting view, so that it has a window object; Flash movies in a
// Flash view.
struct MovieView {
    QZNetscapePluginViewDelegate delegate;
    PlayFlash flash;
    std::shared_ptr<QZScriptingPluginView> view;
    std::shared_ptr<QZFlashView> flashView;

    MovieView(const PlayOptions& options, const std::shared_ptr<QZNetscapePlugin>& plugin)
    {
        // Inside the content with a margin, so that a picture shows where the view ends.
        const NSRect frame = NSMakeRect(20, 20, 600, 440);
        if (!options.flvPath.empty() || movieType(options) == flashType) {
            view = flashView = flash.makeView(frame, plugin, options.attributes);
            return;
        }
        std::vector<std::string> keys, values;
        for (const auto& [key, value] : options.attributes) {
            keys.push_back(key);
            values.push_back(value);
        }
        view = QZScriptingPluginView::create(frame, plugin, movieType(options), keys, values);
        delegate.userAgentStringForNetscapeView = [](QZNetscapePluginView&) {
            return std::optional<std::string>("vantorel-play/" VANTOREL_VERSION);
        };
        view->setDelegate(&delegate);
    }
};

// The zoom preview to the right of the movie view, its top level with the view's; the window
// grows by its width and a margin.
constexpr double previewSide = 200, previewMargin = 20;

std::shared_ptr<QZFlashZoomPreview> addPreview(NSView& content, const std::shared_ptr<QZFlashView>& flashView)
{
    const NSRect movie = flashView->frame();
    auto preview = QZFlashZoomPreview::create(
        NSMakeRect(NSMaxX(movie) + previewMargin, NSMaxY(movie) - previewSide, previewSide, previewSide));
    if (preview) {
        preview->setFlashView(flashView);
        content.addSubview(preview);
    }
    return preview;
}

// The host takes its zoom keys before the window hands them on; mouse drags pan with --drag.
void hostZoom(const PlayOptions& options, QZFlashView* flashView, X11Window* shown)
{
    if (!flashView)
        return;
    flashView->setCanDrag(options.drag);
    if (shown)
        shown->setKeyFilter([flashView](const NSEvent& event) { return PlayZoom::takeKey(*flashView, event); });
}

int playMovie(const PlayOptions& options, const std::shared_ptr<QZNetscapePlugin>& plugin)
{
    MovieView movie(options, plugin);
    const std::shared_ptr<QZScriptingPluginView>& view = movie.view;
    const bool withPreview = options.preview && movie.flashView;
    const double width = withPreview ? 640 + previewSide + previewMargin : 640;
    auto window = NSWindow::windowWithContentRectStyleMask(NSMakeRect(0, 0, width, 480), NSTitledWindowMask);
    window->setContentView(NSView::viewWithFrame(NSMakeRect(0, 0, width, 480)));
    window->contentView()->addSubview(view);
    const std::shared_ptr<QZFlashZoomPreview> preview
        = withPreview ? addPreview(*window->contentView(), movie.flashView) : nullptr;
    std::unique_ptr<X11Window> shown;
    if (options.show) {
        std::string error;
        // A server that goes away must end this program with a message, not a signal.
        std::signal(SIGPIPE, SIG_IGN);
        shown = X11Window::open(*window, error);
        if (!shown) {
            std::fprintf(stderr, "vantorel-play: cannot show the window: %s\n", error.c_str());
            return 1;
        }
    }
    hostZoom(options, movie.flashView.get(), shown.get());
    window->makeKeyAndOrderFront();
    bool loaded = false;
    if (!options.flvPath.empty() && movie.flashView) {
        std::printf("flv: %s\n", options.flvPath.c_str());
        loaded = PlayFLV(*movie.flashView).play(options.flvPath, options.seconds) == 0;
        std::printf("%s\n", PlayFlash::headerText(*movie.flashView).c_str());
    } else {
        std::printf("movie: %s (%s)\n", options.moviePath.c_str(), movieType(options).c_str());
        loaded = view->loadMovieAtPath(options.moviePath);
        std::printf("movie loaded: %s\n", loaded ? "yes" : "no");
        if (movie.flashView)
            std::printf("%s\n", PlayFlash::headerText(*movie.flashView).c_str());
        if (preview)
            preview->restart();
        if (!runMovie(options.seconds, *window, shown.get()))
            return 3;
    }
    window->display();
    if (shown)
        shown->present();
    const bool pictured = options.windowPNGPath.empty() || writeWindowPNG(*window, options.windowPNGPath);
    const bool snapped = options.snapshotPath.empty() || writeSnapshot(*view, options.snapshotPath);
    const NPWindow& record = view->npWindow();
    std::printf("instance: %s, drawing model %s, %s, window %ux%u at %d,%d type %d\n",
                view->isStarted() ? "running" : "not running", modelName(view->drawingModel()),
                view->isTransparent() ? "transparent" : "opaque", record.width, record.height, record.x, record.y,
                record.type);
    if (options.script)
        std::printf("%s\n", PlayScripting::evaluate(*view, *options.script).c_str());
    if (options.callName)
        std::printf("%s\n", PlayScripting::call(*view, *options.callName, options.callArguments).c_str());
    if (preview)
        preview->stop();
    window->close();
    shown.reset();
    printPluginLog(*plugin);
    return loaded && pictured && snapped ? 0 : 1;
}

int play(const PlayOptions& options)
{
    const bool flashMovie = !options.flvPath.empty() || (!options.moviePath.empty() && movieType(options) == flashType);
    std::string path = !options.bundlePath.empty() ? options.bundlePath : projectBundle(flashMovie ? "FakeFlash" : "Probe");
    std::printf("bundle: %s\n", path.c_str());
    auto plugin = QZNetscapePlugin::create(path);
    bool loaded = plugin->load();
    reportChecks(*plugin);
    if (!loaded) {
        std::fprintf(stderr, "vantorel-play: %s refused: %s\n", path.c_str(), plugin->loadFailureDescription().c_str());
        return 1;
    }
    reportEntryPoints(*plugin);
    std::printf("plug-in table: size %u, version %u\n", unsigned(plugin->pluginSize()), unsigned(plugin->pluginVersion()));
    std::printf("loaded\n");
    return options.moviePath.empty() && options.flvPath.empty() ? 0 : playMovie(options, plugin);
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    std::optional<PlayOptions> options = PlayOptions::parse({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "vantorel-play: %s\n%s", error.c_str(), PlayOptions::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(PlayOptions::usage(), stdout);
        return 0;
    }
    return play(*options);
}
