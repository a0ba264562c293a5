// What the plug-in view draws and the pictures it gives, checked by pixels: the host's background
// before a start, the update event on screen, the printed bitmap off screen, the print record the
// plug-in gets, and the snapshots with their fall-back to the window's pixels.
#include <Vantorel/Cocoa/NSBitmapImageRep.h>
#include <Vantorel/Cocoa/NSColor.h>
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/QZNetscapePluginView.h>

#include "ProbeHost.h"
#include "ProbePattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;
using namespace probepattern;

constexpr int viewWidth = 400, viewHeight = 200;
constexpr uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;

// Builds the image by drawing into it: the context from lockFocus is passed straight to cairo, and
// the paint must come before unlockFocus. cairo_paint takes no rectangle and fills the whole
// surface, so the result is one opaque colour at each size asked for.
std::shared_ptr<NSImage> solidImage(const NSSize& size, double r, double g, double b)
{
    auto image = NSImage::imageWithSize(size);
    CGContextRef context = image->lockFocus();
    cairo_set_source_rgb(context, r, g, b);
    cairo_paint(context);
    image->unlockFocus();
    return image;
}

// 32-bit premultiplied pixels (0xAARRGGBB words, top row first) behind a bitmap context.
struct Bitmap {
    // The pixels start at 0, so a pixel that no drawing touched reads as fully transparent. The
    // vector must exist before the body runs, because the bitmap context draws straight into its
    // storage, and it must not be resized afterwards.
    Bitmap(int width, int height) : width(width), pixels(size_t(width) * height, 0)
    {
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        // Rows are exactly width * 4 bytes with no padding, which is what lets at() index with y *
        // width + x.
        port = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, rgb, kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(rgb);
        context = NSGraphicsContext::graphicsContextWithGraphicsPortFlipped(port, false);
    }
    ~Bitmap() { CGContextRelease(port); }
    // A copy would hold a port that still draws into the first object's pixels, and both
    // destructors would release that port.
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }

    int width;
    std::vector<uint32_t> pixels;
    CGContextRef port;
    std::shared_ptr<NSGraphicsContext> context;
};

// A rep's pixel as 0xAARRGGBB, whichever byte order its format has.
uint32_t repPixel(const NSBitmapImageRep& rep, int x, int y)
{
    // Steps by bytesPerRow rather than width * 4, since a rep may pad its rows. Four bytes per
    // pixel are assumed.
    const unsigned char* p = rep.bitmapData() + y * rep.bytesPerRow() + x * 4;
    // Two layouts give the same word. Opaque blue is stored as FF 00 00 FF with alpha first and as
    // 00 00 FF FF with alpha last, and both come back as 0xFF0000FF.
    if (rep.bitmapFormat() & NSAlphaFirstBitmapFormat)
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// The first pixel of the rep that is not the pattern of that seed over the rep's size.
std::string patternMismatch(const NSBitmapImageRep& rep, int seed)
{
    // The expected pattern is worked out for the rep's own size, so this does not notice a picture
    // of the wrong size, and an empty rep has no pixel to differ. Callers that care about the size
    // check it separately.
    const int w = rep.pixelsWide(), h = rep.pixelsHigh();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t expected = pixel(colourAt(x, y, w, h, seed));
            if (repPixel(rep, x, y) != expected) {
                // The longest message fits: 20 fixed characters, two ints of up to 11 and two hex
                // words of 8 make 58, plus the terminator.
                char line[80];
                std::snprintf(line, sizeof line, "pixel (%d, %d) is %08X, not %08X", x, y, repPixel(rep, x, y), expected);
                return line;
            }
        }
    }
    // Empty means every pixel matched. Tests compare with "" so that a failure prints the first
    // differing pixel.
    return "";
}

// A borderless 400 x 200 window whose content view is the probe's view.
class PrintingTest : public testing::Test {
protected:
    explicit PrintingTest(const std::string& bundle = "Probe") : host(bundle) {}
    // The current graphics context is static state that outlives the fixture, so it is cleared to
    // keep one test's context from being current in the next.
    void TearDown() override { NSGraphicsContext::setCurrentContext(nullptr); }

    // Makes the view the window's content view and then empties the log, so that a test sees only
    // the calls that come after placement. The view is not started here; tests that need a running
    // plug-in call start() themselves.
    std::shared_ptr<QZNetscapePluginView> placed(const ProbeHost::Attributes& attributes)
    {
        auto view = host.makeView(attributes, false);
        window->setContentView(view);
        host.log.clear();
        return view;
    }

    uint32_t windowPixel(int x, int y) const
    {
        cairo_surface_t* s = window->backingStore();
        // Cairo may still hold drawing that has not reached the image's memory, so the flush has
        // to come before the read.
        cairo_surface_flush(s);
        // The stride is in bytes, so the row offset is added to the byte pointer first; only then
        // is the row read as 32-bit words and indexed by x.
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
    }

    // Declared before the window so that it is destroyed after it: views held by the window go
    // away while their host still exists.
    ProbeHost host;
    std::shared_ptr<NSWindow> window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, viewWidth, viewHeight));
};

// ---- drawRect's branches

struct BranchCase {
    // Becomes the test name's suffix, so it must be unique in the list and made of letters and
    // digits.
    const char* name;
    bool started;
    bool colour;
    bool image;
    bool toScreen;
    uint32_t corner;    // at (15, 15), outside the image
    uint32_t centre;    // at (200, 100), inside the image
    size_t updates;     // update events sent
    size_t prints;      // NPP_Print calls
};

// The two meanings of "nothing drawn": on screen the window's own background shows through, while
// an off-screen bitmap keeps its initial 0.
constexpr uint32_t white = NSWindow::backgroundPixel, nothing = 0;
// The sample points (15, 15) and (200, 100) fall in cells (1, 1) and (20, 10), ten pixels to a
// cell. Update and print use different seeds, so the colour alone tells which of the two painted a
// point.
const uint32_t screenCell = pixel(cellColour(1, 1)), printCell = pixel(cellColour(1, 1, printSeed));
const uint32_t screenCentre = pixel(cellColour(20, 10)), printCentre = pixel(cellColour(20, 10, printSeed));

class DrawRectBranchTest : public PrintingTest, public testing::WithParamInterface<BranchCase> {};

TEST_P(DrawRectBranchTest, DrawsWhatTheViewsStateAsksFor)
{
    const BranchCase& c = GetParam();
    auto view = placed({{"paint", "updates"}});
    if (c.colour)
        view->setBackgroundColor(NSColor::colorWithDeviceRedGreenBlueAlpha(1, 0, 0, 1));
    if (c.image)
        view->setBackgroundImage(solidImage(NSMakeSize(100, 50), 0, 0, 1));
    if (c.started) {
        ASSERT_TRUE(view->start());
    }
    // Starting the plug-in logs calls of its own; clearing here leaves only what the drawing pass
    // causes.
    host.log.clear();
    uint32_t corner, centre;
    // Both branches set both samples. On screen they are read from the window's backing store; off
    // screen they are read while the bitmap is still in scope, because its memory ends with the
    // block.
    if (c.toScreen) {
        window->display();
        corner = windowPixel(15, 15);
        centre = windowPixel(200, 100);
    } else {
        Bitmap bitmap(viewWidth, viewHeight);
        view->displayRectIgnoringOpacityInContext(view->bounds(), bitmap.context);
        corner = bitmap.at(15, 15);
        centre = bitmap.at(200, 100);
    }
    // The stream adds the value in hex, as gtest prints integers in decimal and colours are hard
    // to read that way.
    EXPECT_EQ(corner, c.corner) << std::hex << corner;
    EXPECT_EQ(centre, c.centre) << std::hex << centre;
    EXPECT_EQ(host.count("NPP_HandleEvent what=6"), c.updates);
    EXPECT_EQ(host.count("NPP_Print"), c.prints);
}

// Both started cases also set a red colour and a blue image, so a background painted over the
// plug-in's drawing would show at the sample points.
INSTANTIATE_TEST_SUITE_P(Cases, DrawRectBranchTest,
    testing::Values(
        BranchCase{"NotStartedColourAndImage", false, true, true, true, red, blue, 0, 0},
        BranchCase{"NotStartedColourOnly", false, true, false, true, red, red, 0, 0},
        BranchCase{"NotStartedImageOnly", false, false, true, true, white, blue, 0, 0},
        BranchCase{"NotStartedNothingSet", false, false, false, true, white, white, 0, 0},
        BranchCase{"NotStartedOffScreen", false, true, true, false, red, blue, 0, 0},
        BranchCase{"NotStartedOffScreenNothingSet", false, false, false, false, nothing, nothing, 0, 0},
        BranchCase{"StartedOnScreenPaintsNoBackground", true, true, true, true, screenCell, screenCentre, 1, 0},
        BranchCase{"StartedOffScreenDrawsThePrint", true, true, true, false, printCell, printCentre, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The background image's rectangle, found in the pixels

struct ImageRectCase {
    NSSize image;
    NSRect drawn; // empty: nothing drawn
};

TEST_F(PrintingTest, TheBackgroundImageLandsInItsRectangleCutToTheView)
{
    // The image is centred: 100 x 50 lands at ((400 - 100) / 2, (200 - 50) / 2) = (150, 75). An
    // image taller than the view loses the excess height from its width before it is centred: 300
    // x 250 is 50 too tall, so its width is 250 and its left edge (400 - 250) / 2 = 75. By the
    // same rule 100 x 300 comes to width 0 and 50 x 400 to -150.
    const ImageRectCase cases[] = {
        {{100, 50}, {{150, 75}, {100, 50}}},
        {{600, 100}, {{0, 50}, {400, 100}}},   // (-100, 50, 600, 100) cut to the view
        {{300, 250}, {{75, 0}, {250, 200}}},
        {{100, 300}, NSZeroRect},              // width 0
        {{50, 400}, NSZeroRect},               // width -150: nothing, not a mirrored image
    };
    auto view = placed({});
    for (const ImageRectCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.image.width) + " x " + std::to_string(c.image.height));
        view->setBackgroundColor(NSColor::colorWithDeviceRedGreenBlueAlpha(1, 0, 0, 1));
        view->setBackgroundImage(solidImage(c.image, 0, 0, 1));
        window->display();
        // The bounding box of the blue pixels starts inside out, left at 400 and right at 0, so if
        // no blue is found left < right stays false and the result is the zero rectangle.
        int left = viewWidth, top = viewHeight, right = 0, bottom = 0;
        for (int y = 0; y < viewHeight; ++y) {
            for (int x = 0; x < viewWidth; ++x) {
                const uint32_t p = windowPixel(x, y);
                // Only the two exact colours are accepted, so a blended edge or a pixel left
                // unpainted fails at once instead of shifting the measured box.
                ASSERT_TRUE(p == blue || p == red) << x << "," << y << ": " << std::hex << p;
                if (p == blue) {
                    left = std::min(left, x), top = std::min(top, y);
                    // Right and bottom are one past the last blue pixel: columns 150 to 249 give
                    // 150 and 250, hence a width of 100.
                    right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
                }
            }
        }
        const NSRect found = left < right ? NSMakeRect(left, top, right - left, bottom - top) : NSZeroRect;
        EXPECT_TRUE(found == c.drawn) << found.origin.x << "," << found.origin.y << " " << found.size.width
                                                  << "x" << found.size.height;
    }
}

// ---- The print record and the printed bitmap

struct ModelCase {
    const char* name;
    const char* model;
};

class PrintModelTest : public PrintingTest, public testing::WithParamInterface<ModelCase> {};

TEST_P(PrintModelTest, ThePlugInPrintsItsPatternAtTheWindowRecordsSizeIntoAPortAtTheOrigin)
{
    auto view = placed({{"drawing-model", GetParam().model}, {"paint", "updates"}});
    ASSERT_TRUE(view->start());
    // The on-screen pass comes first because a CoreGraphics view has its window record filled by
    // an update; the print is then expected to carry that record's size.
    window->display();
    host.log.clear();
    const std::shared_ptr<NSImage> picture = view->snapshot();
    ASSERT_TRUE(picture);
    EXPECT_THAT(host.lines({"NPP_Print"}),
        testing::ElementsAre(HasSubstr("mode=1 window=0x")));
    // The clip is listed as top, left, bottom, right, so a 400 x 200 view reads 0,0,200,400 with
    // the height before the width.
    EXPECT_THAT(host.lines({"NPP_Print"})[0],
        HasSubstr("port=platformPrint portx=0 porty=0 x=0 y=0 width=400 height=200 clip=0,0,200,400 type=2"));
    EXPECT_EQ(picture->size(), NSMakeSize(viewWidth, viewHeight));
    // An assertion rather than an expectation, because the next line takes element 0.
    ASSERT_EQ(picture->representations().size(), 1u);
    const NSBitmapImageRep& rep = *picture->representations()[0];
    // Equality, not a bit test: alpha comes first and no other format flag may be set.
    EXPECT_EQ(rep.bitmapFormat(), unsigned(NSAlphaFirstBitmapFormat));
    // The print seed shows that the picture came from NPP_Print and is not a copy of the window,
    // which shows the pattern of the other seed.
    EXPECT_EQ(patternMismatch(rep, printSeed), "");
}

// A view cut by the window still prints whole, from the origin.
TEST_P(PrintModelTest, APartlyHiddenViewPrintsItsWholeSize)
{
    auto content = NSView::viewWithFrame(NSZeroRect);
    window->setContentView(content);
    auto view = host.makeView({{"drawing-model", GetParam().model}}, false);
    // Only 150 x 70 of the view lies inside the window. A record or clip taken from the visible
    // part would therefore differ from the 200 x 100 expected below.
    view->setFrame(NSMakeRect(-50, -30, 200, 100));
    content->addSubview(view);
    ASSERT_TRUE(view->start());
    window->display();
    host.log.clear();
    const std::shared_ptr<NSImage> picture = view->snapshot();
    ASSERT_TRUE(picture);
    EXPECT_THAT(host.lines({"NPP_Print"}).at(0), HasSubstr(" x=0 y=0 width=200 height=100 clip=0,0,100,200 type=2"));
    EXPECT_EQ(patternMismatch(*picture->representations()[0], printSeed), "");
}

INSTANTIATE_TEST_SUITE_P(BothModels, PrintModelTest,
    testing::Values(ModelCase{"QuickDraw", "0"}, ModelCase{"CoreGraphics", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A CoreGraphics view gets its window record only from an update: one never drawn on screen has a
// 0 x 0 record, and is asked to print at its own size instead of answering a blank picture.
TEST_F(PrintingTest, ACoreGraphicsViewNeverDrawnOnScreenPrintsAtItsBoundsSize)
{
    auto view = placed({{"drawing-model", "1"}});
    ASSERT_TRUE(view->start());
    // The precondition of the test: if the record already had a size, the print would not show
    // where the fall-back size comes from.
    ASSERT_EQ(view->npWindow().width, 0u);
    const std::shared_ptr<NSImage> picture = view->snapshot();
    ASSERT_TRUE(picture);
    EXPECT_THAT(host.lines({"NPP_Print"}).at(0), HasSubstr(" width=400 height=200 clip=0,0,200,400 type=2"));
    EXPECT_EQ(patternMismatch(*picture->representations()[0], printSeed), "");
}

// Whatever the plug-in leaves unpainted is transparent, never earlier contents of the memory;
// painting beyond the port changes nothing in it.
TEST_F(PrintingTest, APrintThatPaintsNothingInsideThePortGivesTransparentPixels)
{
    for (const char* print : {"nothing", "outside"}) {
        SCOPED_TRACE(print);
        auto view = placed({{"print", print}});
        ASSERT_TRUE(view->start());
        // Garbage-filled memory freed just before, for an allocator to hand back.
        { std::vector<uint32_t> garbage(viewWidth * viewHeight, 0xDEADBEEF); }
        const std::shared_ptr<NSImage> picture = view->snapshot();
        ASSERT_TRUE(picture);
        const NSBitmapImageRep& rep = *picture->representations()[0];
        for (int y = 0; y < rep.pixelsHigh(); ++y)
            for (int x = 0; x < rep.pixelsWide(); ++x)
                ASSERT_EQ(repPixel(rep, x, y), 0u) << x << "," << y;
        view->stop();
    }
}

// A stop asked for during the print waits for it to return; the picture is still given.
TEST_F(PrintingTest, AStopDuringThePrintEndsTheInstanceAfterItAndKeepsThePicture)
{
    auto view = placed({{"print-calls", "useragent"}});
    ASSERT_TRUE(view->start());
    bool startedDuringPrint = false;
    // Runs inside NPP_Print. stop() returns with the view still started, which the flag records;
    // since it begins as false, a callback that never runs fails the test too.
    host.onUserAgent = [&](QZNetscapePluginView& v) {
        v.stop();
        startedDuringPrint = v.isStarted();
    };
    const std::shared_ptr<NSImage> picture = view->snapshot();
    EXPECT_TRUE(startedDuringPrint);
    // By the time snapshot() returns, the postponed stop has been carried out, and the log below
    // shows the destroy after the print.
    EXPECT_FALSE(view->isStarted());
    ASSERT_TRUE(picture);
    EXPECT_EQ(patternMismatch(*picture->representations()[0], printSeed), "");
    EXPECT_THAT(host.lines({"NPP_Print", "NPP_Destroy"}), testing::ElementsAre(HasSubstr("NPP_Print"), HasSubstr("NPP_Destroy")));
}

// A redraw the plug-in forces from inside a print during a drawing pass waits for the next pass.
TEST_F(PrintingTest, ARedrawForcedDuringAnOffScreenPrintWaitsForTheNextPass)
{
    auto view = placed({{"print-calls", "forceredraw"}});
    ASSERT_TRUE(view->start());
    // Drawing once first leaves the view with nothing pending, so needsDisplay() further down can
    // only be due to the redraw forced in the print.
    window->display();
    host.log.clear();
    Bitmap bitmap(viewWidth, viewHeight);
    view->displayRectIgnoringOpacityInContext(view->bounds(), bitmap.context);
    EXPECT_EQ(host.count("NPP_Print"), 1u);
    EXPECT_EQ(host.count("NPP_HandleEvent what=6"), 0u);
    EXPECT_EQ(bitmap.at(15, 15), printCell);
    EXPECT_TRUE(view->needsDisplay());
    // The log has not been cleared since the print, so a count of 1 here, after 0 above, is the
    // single update event of this later pass.
    window->displayIfNeeded();
    EXPECT_EQ(host.count("NPP_HandleEvent what=6"), 1u);
}

// ---- Snapshots: the fall-back to the window's pixels, and the answers when there is none

class SnapshotFallbackTest : public PrintingTest {
protected:
    // Uses the other probe bundle, the one whose plug-in has no NPP_Print.
    SnapshotFallbackTest() : PrintingTest("ProbeNoPrint") {}
};

TEST_F(SnapshotFallbackTest, APlugInWithoutPrintGivesWhatTheWindowShows)
{
    auto view = placed({{"paint", "updates"}});
    ASSERT_TRUE(view->start());
    // The picture is copied from the window, so the plug-in must have painted there first.
    window->display();
    host.log.clear();
    const std::shared_ptr<NSImage> picture = view->snapshot();
    ASSERT_TRUE(picture);
    // The snapshot reuses pixels already on the window; it does not ask the plug-in to paint
    // again.
    EXPECT_EQ(host.count("NPP_"), 0u);
    EXPECT_EQ(patternMismatch(*picture->representations()[0], 0), "");
    // Printing it draws nothing for the plug-in.
    Bitmap bitmap(viewWidth, viewHeight);
    view->displayRectIgnoringOpacityInContext(view->bounds(), bitmap.context);
    EXPECT_EQ(bitmap.at(15, 15), nothing);
}

TEST_F(SnapshotFallbackTest, APartOfTheViewComesFromItsPlaceInTheWindow)
{
    auto view = placed({{"paint", "updates"}});
    ASSERT_TRUE(view->start());
    window->display();
    const std::shared_ptr<NSImage> part = view->snapshotFromRect(NSMakeRect(30, 20, 40, 10));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->size(), NSMakeSize(40, 10));
    const NSBitmapImageRep& rep = *part->representations()[0];
    ASSERT_EQ(rep.pixelsWide(), 40);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(repPixel(rep, x, y), pixel(colourAt(30 + x, 20 + y, viewWidth, viewHeight))) << x << "," << y;
}

TEST_F(PrintingTest, ASnapshotWithoutAPictureToGiveIsNullAndCallsNoPlugInCode)
{
    struct Case {
        const char* name;
        void (*prepare)(NSWindow& window, QZNetscapePluginView& view);
        bool expectPicture;
    };
    const Case cases[] = {
        {"never started: the window's pixels", [](NSWindow&, QZNetscapePluginView&) {}, true},
        {"no window", [](NSWindow& w, QZNetscapePluginView&) { w.setContentView(NSView::viewWithFrame(NSZeroRect)); }, false},
        {"miniaturised", [](NSWindow& w, QZNetscapePluginView&) { w.miniaturize(); }, false},
        {"hidden", [](NSWindow&, QZNetscapePluginView& v) { v.setHidden(true); }, false},
        {"no size", [](NSWindow&, QZNetscapePluginView& v) { v.setFrame(NSMakeRect(0, 0, 0, 0)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh window, since the preparations change state, such as
        // miniaturising, that would carry over into the next one.
        window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, viewWidth, viewHeight));
        auto view = placed({});
        c.prepare(*window, *view);
        host.log.clear();
        const std::shared_ptr<NSImage> picture = view->snapshot();
        EXPECT_EQ(picture != nullptr, c.expectPicture);
        if (picture) {
            // The view has neither colour nor image and was not started, so the window's
            // background is what its pixels show.
            EXPECT_EQ(repPixel(*picture->representations()[0], 5, 5), white);
        }
        EXPECT_EQ(host.count("NPP_"), 0u);
    }
}

} // namespace

// ---- The OpenGL contexts' hooks: the windowless picture and the child window's reshape

class GLHookView : public QZNetscapePluginView {
public:
    // Two-step construction: the object is given to its shared pointer before the init method
    // runs. Keys and values are parallel lists, where the value at an index belongs to the key at
    // the same index.
    static std::shared_ptr<GLHookView> make(ProbeHost& host, const std::vector<std::string>& keys,
        const std::vector<std::string>& values)
    {
        auto view = adopt(new GLHookView);
        view->initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(NSMakeRect(0, 0, 50, 50),
            host.package, "application/x-probe", keys, values, false);
        view->setDelegate(&host.delegate);
        return view;
    }

    // Every dirty rectangle the picture hook was asked for, in order; it stays empty when the view
    // does not composite.
    std::vector<NSRect> asked;
    int reshapes = 0;
    // Returned by the hook as it stands; null until a test sets it.
    std::shared_ptr<NSImage> picture;

protected:
    std::shared_ptr<NSImage> _aglOffscreenImageForDrawingInRect(const NSRect& dirtyRect) override
    {
        asked.push_back(dirtyRect);
        return picture;
    }
    void _reshapeAGLWindow() override { ++reshapes; }
};

struct GLCase {
    const char* name;
    const char* windowBool; // NPPVpluginWindowBool as the plug-in sets it
    bool composited;
};

class GLCompositeTest : public PrintingTest, public testing::WithParamInterface<GLCase> {};

// The picture of the bounds' size, red in its top half and blue in its bottom half (image
// coordinates go up), lands upright under the dirty rectangle only.
TEST_P(GLCompositeTest, OnlyAWindowlessPlugInsPictureIsCompositedUprightUnderTheDirtyRectangle)
{
    // The second pair makes the plug-in set variable 3, NPPVpluginWindowBool, while it is being
    // created: "setvalue:3:0" for windowless, "setvalue:3:1" for windowed.
    auto view = GLHookView::make(host, {"drawing-model", "new-calls"}, {"2", std::string("setvalue:3:") + GetParam().windowBool});
    window->setContentView(view);
    ASSERT_TRUE(view->start());
    window->display();
    // The first display may already have called the hook, with no picture to give; clearing leaves
    // only the call for the dirty rectangle.
    view->asked.clear();
    view->picture = NSImage::imageWithSize(NSMakeSize(viewWidth, viewHeight));
    CGContextRef context = view->picture->lockFocus();
    cairo_set_source_rgb(context, 0, 0, 1);
    cairo_paint(context);
    cairo_set_source_rgb(context, 1, 0, 0);
    // With y going up, the rectangle from y = 100 to 200 is the image's top half. The dirty area
    // covers window rows 20 to 59, also in the top half, so it must come out red; an upside-down
    // picture would make it blue.
    cairo_rectangle(context, 0, viewHeight / 2, viewWidth, viewHeight / 2);
    cairo_fill(context);
    view->picture->unlockFocus();
    const NSRect dirty = NSMakeRect(10, 20, 30, 40);
    view->setNeedsDisplayInRect(dirty);
    window->displayIfNeeded();
    if (!GetParam().composited) {
        EXPECT_TRUE(view->asked.empty());
        // (20, 30) lies inside the dirty rectangle, where a composited picture would be red.
        EXPECT_NE(windowPixel(20, 30), red);
        return;
    }
    ASSERT_EQ(view->asked.size(), 1u);
    EXPECT_TRUE(view->asked[0] == dirty);
    for (int y = 0; y < viewHeight; y += 5) {
        for (int x = 0; x < viewWidth; x += 5) {
            // The dirty rectangle covers x 10 to 39 and y 20 to 59. Steps of 5 land on 10 and 20,
            // the first pixels inside, and on 40 and 60, the first ones outside, so drawing past
            // the right or bottom edge is caught.
            const bool inside = x >= 10 && x < 40 && y >= 20 && y < 60;
            ASSERT_EQ(windowPixel(x, y) == red, inside) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WindowTypes, GLCompositeTest,
    testing::Values(GLCase{"Windowless", "0", true}, GLCase{"Windowed", "1", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrintingTest, AMoveReshapesTheOpenGLWindowOnlyWhileTheViewIsInAWindow)
{
    auto view = GLHookView::make(host, {"drawing-model"}, {"2"});
    auto content = NSView::viewWithFrame(NSZeroRect);
    window->setContentView(content);
    content->addSubview(view);
    ASSERT_TRUE(view->start());
    // Placing and starting the view may reshape too, so the test counts from here.
    const int before = view->reshapes;
    view->setFrame(NSMakeRect(10, 10, 100, 50));
    EXPECT_EQ(view->reshapes, before + 1);
    view->removeFromSuperview();
    view->setFrame(NSMakeRect(20, 20, 100, 50));
    // Still one above the start: neither the removal nor the move made outside a window reached
    // the hook.
    EXPECT_EQ(view->reshapes, before + 1);
}
