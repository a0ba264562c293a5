// The example host with its window on a real X server (Xvfb, started here): the X window and the
// snapshot file must hold the probe's pattern pixel for pixel, X clicks and keys must reach the
// plug-in, the host must keep its zoom keys and show its zoom preview, and a server that goes away
// must end the host with a clear message. Skipped without Xvfb.
#include "FlashPicture.h"
#include "ProbePattern.h"
#include "TestPaths.h"

// Before Xlib, whose macros (None, Bool, Status) would rewrite its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace probepattern;
using Clock = std::chrono::steady_clock;

// The view of vantorel-play: 600 x 440 at (20, 20) of a 640 x 480 content under a 22-pixel title
// bar, so its top-left corner is pixel (20, 42) of the X window.
constexpr int viewLeft = 20, viewTop = 42, viewWidth = 600, viewHeight = 440;

std::optional<std::string> findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (size_t at = 0, end; at <= folders.size(); at = end + 1) {
        end = folders.find(':', at);
        if (end == std::string::npos)
            end = folders.size();
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(at, end - at)) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

// A child process whose standard output and error the test reads.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {})
    {
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> environment(extraEnvironment);
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e);
        std::vector<char*> envp;
        for (const std::string& e : environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Child()
    {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        if (out_ >= 0)
            ::close(out_);
        if (err_ >= 0)
            ::close(err_);
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Reads standard output until a line starts with prefix; the rest of that line, or nullopt at
    // the end of the output or after the time-out.
    std::optional<std::string> waitForLine(const std::string& prefix, double seconds = 20)
    {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            for (size_t at; (at = pending_.find('\n')) != std::string::npos;) {
                const std::string line = pending_.substr(0, at);
                output_ += pending_.substr(0, at + 1);
                pending_.erase(0, at + 1);
                if (line.rfind(prefix, 0) == 0)
                    return line.substr(prefix.size());
            }
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            if (left <= 0 || !readSome(out_, pending_, left))
                return std::nullopt;
        }
    }
    // Waits for the end; the exit code (128 + signal for a signal).
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return *status_;
    }
    // All of standard output / error once the child has ended.
    std::string output()
    {
        while (readSome(out_, pending_, 10000)) {
        }
        return output_ + pending_;
    }
    std::string errors()
    {
        std::string text;
        while (readSome(err_, text, 10000)) {
        }
        return text;
    }

private:
    static bool readSome(int fd, std::string& into, int milliseconds)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, milliseconds) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        into.append(buffer, size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::optional<int> status_;
    std::string pending_, output_;
};

// An Xvfb of its own, on the first free display.
class Xvfb {
public:
    Xvfb()
    {
        const std::optional<std::string> program = findProgram("Xvfb");
        if (!program)
            return;
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        server_.emplace(std::vector<std::string>{*program, "-displayfd", std::to_string(fds[1]), "-screen", "0",
            "1024x768x24", "-nolisten", "tcp", "-noreset"});
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }

    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }
    void kill() { ::kill(server_->pid(), SIGTERM), server_->wait(); }

private:
    std::optional<Child> server_;
    std::string display_;
};

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

class ShownWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!xvfb.running())
            GTEST_SKIP() << "Xvfb is not installed";
        if (::access(testpaths::binaryFile("examples/play/vantorel-play").c_str(), X_OK) != 0)
            GTEST_SKIP() << "the example host is not built";
        XSetErrorHandler(ignoreErrors);
        display = XOpenDisplay(xvfb.display().c_str());
        ASSERT_TRUE(display);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

    // attributes: more of the probe's, as "name=value" words.
    Child play(const std::string& model, double seconds, const std::string& snapshot,
        const std::vector<std::string>& attributes = {})
    {
        std::vector<std::string> arguments{testpaths::binaryFile("examples/play/vantorel-play"), "--show", "--plugin",
            testpaths::pluginBundle("Probe"), "--time", std::to_string(seconds), "--attr", "paint=updates", "--attr",
            "drawing-model=" + model};
        for (const std::string& attribute : attributes)
            arguments.insert(arguments.end(), {"--attr", attribute});
        if (!snapshot.empty())
            arguments.insert(arguments.end(), {"--snapshot", snapshot});
        arguments.push_back(testpaths::sourceFile("examples/movies/probe-movie.swf"));
        return Child(arguments, {"DISPLAY=" + xvfb.display()});
    }

    // The first pixel of the X window that is not the pattern inside the view; empty when all match.
    std::string windowMismatch(Window window, const std::string& pngPath)
    {
        XImage* image = XGetImage(display, window, 0, 0, 640, 502, AllPlanes, ZPixmap);
        if (!image)
            return "no image of the window";
        cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 502);
        std::string mismatch;
        for (int y = 0; y < 502; ++y) {
            for (int x = 0; x < 640; ++x) {
                const uint32_t p = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
                reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(copy) + y * cairo_image_surface_get_stride(copy))[x] = p;
                const bool inView = x >= viewLeft && x < viewLeft + viewWidth && y >= viewTop && y < viewTop + viewHeight;
                if (inView && mismatch.empty()) {
                    const uint32_t expected = pixel(colourAt(x - viewLeft, y - viewTop, viewWidth, viewHeight)) & 0xFFFFFF;
                    if (p != expected) {
                        char line[96];
                        std::snprintf(line, sizeof line, "window pixel (%d, %d) is %06X, not %06X", x, y, p, expected);
                        mismatch = line;
                    }
                }
            }
        }
        XDestroyImage(image);
        cairo_surface_mark_dirty(copy);
        cairo_surface_write_to_png(copy, pngPath.c_str());
        cairo_surface_destroy(copy);
        return mismatch;
    }

    // Retries for a while: the host's picture reaches the server on its own connection.
    std::string windowMismatchSoon(Window window, const std::string& pngPath)
    {
        std::string mismatch;
        for (int attempt = 0; attempt < 40; ++attempt) {
            mismatch = windowMismatch(window, pngPath);
            if (mismatch.empty())
                break;
            ::usleep(50000);
        }
        return mismatch;
    }

    // vantorel-xinput's words, sent to the window.
    int input(Window window, const std::vector<std::string>& words)
    {
        std::vector<std::string> arguments{testpaths::binaryFile("examples/play/vantorel-xinput"), "--window",
            std::to_string(window)};
        arguments.insert(arguments.end(), words.begin(), words.end());
        Child tool(arguments, {"DISPLAY=" + xvfb.display()});
        return tool.wait();
    }

    Xvfb xvfb;
    Display* display = nullptr;
};

std::string patternMismatchInPNG(const std::string& path, int seed)
{
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return "no PNG at " + path;
    }
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    std::string mismatch = w == viewWidth && h == viewHeight ? "" : "size " + std::to_string(w) + "x" + std::to_string(h);
    for (int y = 0; y < h && mismatch.empty(); ++y) {
        for (int x = 0; x < w && mismatch.empty(); ++x) {
            const uint32_t p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png))[x];
            if (p != pixel(colourAt(x, y, w, h, seed))) {
                char line[96];
                std::snprintf(line, sizeof line, "snapshot pixel (%d, %d) is %08X", x, y, p);
                mismatch = line;
            }
        }
    }
    cairo_surface_destroy(png);
    return mismatch;
}

// The drawing models, and OpenGL's two forms: windowed, in a child window the X window must show
// over the view, and windowless, composited into the view by its drawRect.
struct ModelCase {
    const char* name;
    const char* model;
    std::vector<std::string> attributes;
};

// Test lists name the case, not the bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShownModelTest : public ShownWindowTest, public testing::WithParamInterface<ModelCase> {};

TEST_P(ShownModelTest, TheWindowAndTheSnapshotShowThePatternAndClicksAndKeysReachThePlugIn)
{
    const std::string base = testpaths::binaryFile(std::string("shown-") + GetParam().name);
    Child host = play(GetParam().model, 3, base + "-snapshot.png", GetParam().attributes);
    ASSERT_TRUE(host.started());
    const std::optional<std::string> id = host.waitForLine("x11 window: ");
    ASSERT_TRUE(id) << host.errors();
    const Window window = Window(std::stoul(*id, nullptr, 16));
    EXPECT_EQ(windowMismatchSoon(window, base + "-window.png"), "");
    // A click in the view makes it the first responder; then "a" is typed.
    EXPECT_EQ(input(window, {"click", "100", "100", "type", "a"}), 0);
    EXPECT_EQ(host.wait(), 0) << host.errors();
    const std::string output = host.output();
    // Where 100, 100 of the X window is in the view: (80, 58); mouse-down is what 1, key-down 3.
    EXPECT_NE(output.find("NPP_HandleEvent what=1 "), std::string::npos) << output;
    EXPECT_NE(output.find("NPP_HandleEvent what=3 "), std::string::npos) << output;
    EXPECT_NE(output.find("key=0 char=0x61"), std::string::npos) << output;
    EXPECT_EQ(patternMismatchInPNG(base + "-snapshot.png", printSeed), "");
}

INSTANTIATE_TEST_SUITE_P(EveryModel, ShownModelTest,
    testing::Values(ModelCase{"QuickDraw", "0", {}}, ModelCase{"CoreGraphics", "1", {}},
        ModelCase{"OpenGLWindowed", "2", {}}, ModelCase{"OpenGLWindowless", "2", {"new-calls=setvalue:3:0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShownWindowTest, AServerThatGoesAwayEndsTheHostWithAMessage)
{
    Child host = play("1", 20, "");
    ASSERT_TRUE(host.waitForLine("x11 window: ")) << host.errors();
    XCloseDisplay(display);
    display = nullptr;
    xvfb.kill();
    EXPECT_EQ(host.wait(), 3);
    EXPECT_NE(host.errors().find("vantorel-play: the X server went away"), std::string::npos);
}

// The w x h pixels at (x, y) of a PNG as 0xRRGGBB, row by row; empty without the file or when
// they do not lie inside it.
std::vector<uint32_t> pngPixels(const std::string& path, int x, int y, int w, int h)
{
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    std::vector<uint32_t> pixels;
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS && x >= 0 && y >= 0
        && x + w <= cairo_image_surface_get_width(png) && y + h <= cairo_image_surface_get_height(png)) {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                pixels.push_back(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png)
                                     + row * cairo_image_surface_get_stride(png))[column] & 0xFFFFFF);
    }
    cairo_surface_destroy(png);
    return pixels;
}

// Whether each channel of p is within 4 of the colour's, or, shaded, of half the colour and half
// the preview's grey (0.5).
bool matches(uint32_t p, probepattern::Colour colour, bool shaded)
{
    const int channels[] = {colour.red, colour.green, colour.blue};
    for (int i = 0; i < 3; ++i) {
        const int expected = shaded ? (channels[i] + 0x80) / 2 : channels[i];
        if (std::abs(int((p >> (16 - 8 * i)) & 0xFF) - expected) > 4)
            return false;
    }
    return true;
}

// The last rectangle the plug-in was given through "SetZoomRect", as the log writes its
// arguments; empty when it was given none.
std::string lastZoomRect(const std::string& output)
{
    const std::string call = "NPO_Invoke SetZoomRect(";
    const size_t at = output.rfind(call);
    if (at == std::string::npos)
        return "";
    const size_t from = at + call.size();
    return output.substr(from, output.find(')', from) - from);
}

// The host's zoom keys and dragging on the shipped movie (an 11000 x 8000-twip frame in the
// 600 x 440 view): each row's X input, the rectangle the plug-in is last given, and whether keys
// and presses still reach the plug-in.
// Whether the log holds an NPP_HandleEvent line of the event kind (the fake Flash writes the
// kind alone, the probe more after it).
bool pluginGotEvent(const std::string& output, int what)
{
    const std::string line = "NPP_HandleEvent what=" + std::to_string(what);
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) {
        const size_t end = at + line.size();
        if (end == output.size() || output[end] == ' ' || output[end] == '\n')
            return true;
    }
    return false;
}

struct ZoomCase {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> input;
    const char* lastRect;
    bool pluginGetsKeys, pluginGetsPresses;
};

void PrintTo(const ZoomCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShownZoomTest : public ShownWindowTest, public testing::WithParamInterface<ZoomCase> {
protected:
    // vantorel-play on the shipped movie with the options; the input is sent once the window shows.
    std::string playFlash(const std::vector<std::string>& options, const std::vector<std::string>& words, double seconds)
    {
        std::vector<std::string> arguments{testpaths::binaryFile("examples/play/vantorel-play"), "--show", "--time",
            std::to_string(seconds)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(testpaths::sourceFile("examples/movies/probe-movie.swf"));
        Child host(arguments, {"DISPLAY=" + xvfb.display()});
        EXPECT_TRUE(host.started());
        const std::optional<std::string> id = host.waitForLine("x11 window: ");
        EXPECT_TRUE(id) << host.errors();
        if (!id)
            return "";
        EXPECT_EQ(input(Window(std::stoul(*id, nullptr, 16)), words), 0);
        EXPECT_EQ(host.wait(), 0) << host.errors();
        return host.output();
    }
};

TEST_P(ShownZoomTest, TheHostTakesItsZoomKeysAndPansByDragging)
{
    const std::string output = playFlash(GetParam().options, GetParam().input, 1.5);
    EXPECT_EQ(lastZoomRect(output), GetParam().lastRect) << output;
    // Key down is event kind 3, key up 4, mouse down 1.
    EXPECT_EQ(pluginGotEvent(output, 3), GetParam().pluginGetsKeys) << output;
    EXPECT_EQ(pluginGotEvent(output, 4), GetParam().pluginGetsKeys) << output;
    EXPECT_EQ(pluginGotEvent(output, 1), GetParam().pluginGetsPresses) << output;
}

// Zooming in shows 70 % around the centre (1650, 1200 to 9350, 6800); an arrow moves a tenth of
// that (770 or 560 twips); one to one is 600 x 440 pixels of 20 twips around the centre. A drag of
// 50 pixels left and 20 up at 7700 / 600 twips a pixel shows 641 twips further right, 254 lower.
INSTANTIATE_TEST_SUITE_P(Keys, ShownZoomTest,
    testing::Values(ZoomCase{"plus", {}, {"key", "plus"}, "int:1650, int:1200, int:9350, int:6800", false, false},
        ZoomCase{"equalThenLeftAndDown", {}, {"key", "equal", "key", "Left", "key", "Down"},
            "int:880, int:1760, int:8580, int:7360", false, false},
        ZoomCase{"plusThenRightAndUp", {}, {"key", "plus", "key", "Right", "key", "Up"},
            "int:2420, int:640, int:10120, int:6240", false, false},
        ZoomCase{"plusThenMinus", {}, {"key", "plus", "key", "minus"}, "int:110, int:80, int:10890, int:7920", false,
            false},
        ZoomCase{"oneToOne", {}, {"key", "1"}, "int:-500, int:-400, int:11500, int:8400", false, false},
        ZoomCase{"plusThenFit", {}, {"key", "plus", "key", "0"}, "int:0, int:0, int:11000, int:8000", false, false},
        ZoomCase{"otherKeysReachThePlugIn", {}, {"click", "100", "100", "type", "a"}, "", true, true},
        ZoomCase{"dragPans", {"--drag"}, {"key", "plus", "drag", "300", "300", "250", "280"},
            "int:2291, int:1454, int:9991, int:7054", false, false},
        ZoomCase{"dragWithoutDragIsThePlugIns", {}, {"key", "plus", "drag", "300", "300", "250", "280"},
            "int:1650, int:1200, int:9350, int:6800", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With the zoom preview, 200 x 200 at (640, 20) of the content under the title bar: the movie's
// 11000 x 8000-twip frame fitted into it (a third of the view's 600 x 440 pixels: 200 x 146.7,
// black bands of 26.7 rows above and below), the part that the zoom hides shaded. Every preview
// pixel whose neighbourhood of the view's picture is one cell's colour is checked; the outline's
// rows and columns are left out.
TEST_F(ShownZoomTest, ThePreviewShowsTheWholeFrameWithWhatTheZoomHidesShaded)
{
    const std::string png = testpaths::binaryFile("shown-preview-window.png");
    std::filesystem::remove(png);
    const std::string output = playFlash({"--preview", "--window-png", png}, {"key", "plus"}, 3);
    EXPECT_NE(output.find("window picture: " + png + " (860x502)"), std::string::npos) << output;
    // The preview's snapshots show the plug-in the whole frame, then the zoom again.
    EXPECT_NE(output.find("SetZoomRect(int:0, int:0, int:11000, int:8000)"), std::string::npos) << output;
    EXPECT_EQ(lastZoomRect(output), "int:1650, int:1200, int:9350, int:6800") << output;

    constexpr int left = 640, top = 42, side = 200;
    constexpr double pictureTop = (side - 440 / 3.0) / 2;
    const flashpicture::TwipsRect frame{0, 0, 11000, 8000};
    // The zoomed part, 1650 to 9350 and 1200 to 6800 twips, in preview pixels.
    const double shownLeft = 30, shownRight = 170, shownTop = pictureTop + 22, shownBottom = pictureTop + 124.67;
    const auto near = [](double at, double edge) { return std::abs(at + 0.5 - edge) < 2; };
    // The cell colour of the view's picture under preview pixel (x, y) and a view pixel around it.
    const auto cellColour = [&](int x, int y) -> std::optional<probepattern::Colour> {
        const int viewX = 3 * x, viewY = int(std::floor(3 * (y - pictureTop)));
        const probepattern::Colour first = flashpicture::colourAt(viewX, viewY, 600, 440, frame, std::nullopt);
        for (int vy = viewY - 3; vy <= viewY + 5; ++vy)
            for (int vx = viewX - 3; vx <= viewX + 5; ++vx)
                if (vx < 0 || vy < 0 || vx >= 600 || vy >= 440
                    || probepattern::pixel(flashpicture::colourAt(vx, vy, 600, 440, frame, std::nullopt)) != probepattern::pixel(first))
                    return std::nullopt;
        return first;
    };
    const std::vector<uint32_t> preview = pngPixels(png, left, top, side, side);
    ASSERT_EQ(preview.size(), size_t(side * side)) << "no window picture";
    int black = 0, clear = 0, shaded = 0;
    std::string mismatch;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint32_t* p = &preview[size_t(y * side + x)];
            const bool band = y + 1 < pictureTop - 1 || y > side - pictureTop + 1;
            const std::optional<probepattern::Colour> colour = band ? std::nullopt : cellColour(x, y);
            const bool shown = x + 0.5 > shownLeft && x + 0.5 < shownRight && y + 0.5 > shownTop && y + 0.5 < shownBottom;
            const bool onOutline = near(x, shownLeft) || near(x, shownRight) || near(y, shownTop) || near(y, shownBottom)
                || near(y, pictureTop) || near(y, side - pictureTop) || x < 2 || x >= side - 2;
            bool ok = true;
            if (band)
                ok = *p == 0, ++black;
            else if (colour && !onOutline)
                ok = matches(*p, *colour, !shown), ++(shown ? clear : shaded);
            if (!ok && mismatch.empty()) {
                char line[96];
                std::snprintf(line, sizeof line, "preview pixel (%d, %d) is %06X", x, y, *p);
                mismatch = line;
            }
        }
    }
    EXPECT_EQ(mismatch, "");
    // Enough of each kind was seen for the check to mean something.
    EXPECT_GT(black, 8000);
    EXPECT_GT(clear, 500);
    EXPECT_GT(shaded, 500);
}

} // namespace
