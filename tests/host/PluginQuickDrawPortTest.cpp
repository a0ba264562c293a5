// The QuickDraw port lent around an event: the window's port moved and clipped to the view, an
// off-screen world over a bitmap being drawn into, and what the restore puts back, also when
// set-ups nest or the window goes during the call.
#include <Vantorel/Cocoa/NSGraphicsContext.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/System/MacWindows.h>

#include "host/PluginQuickDrawPort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The order is top, left, bottom, right, as in Rect: "0,0,40,60" is 60 wide and 40 high.
std::string text(const Rect& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," + std::to_string(r.right);
}

// The accessor is passed in, so the same code reads the clip and the visible region. Only the
// bounding box is compared; gaps inside a region do not show.
std::string regionText(CGrafPtr port, RgnHandle (*read)(CGrafPtr, RgnHandle))
{
    RgnHandle region = NewRgn();
    read(port, region);
    Rect r;
    GetRegionBounds(region, &r);
    DisposeRgn(region);
    return text(r);
}

// The box is in pixels of the backing store, title bar included, not in the port's local
// coordinates. An empty region reads "0,0,0,0".
std::string updateRegion(WindowRef window)
{
    RgnHandle region = NewRgn();
    VNLCopyWindowUpdateRegion(window, region);
    Rect r;
    GetRegionBounds(region, &r);
    DisposeRgn(region);
    return text(r);
}

CGrafPtr currentPort()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

TEST(PluginQuickDrawPortFormats, BitmapInfoAndBitsPerPixelChooseTheWorldFormat)
{
    // A stated byte order decides alone: 16Little gives the 555 format even at 32 bits per pixel.
    // Only the default order looks at the depth, where 16 and 32 have a format and 24 and 8 do
    // not. 0 means there is no format for the bitmap, as for the last two orders.
    const struct {
        CGBitmapInfo info;
        size_t bitsPerPixel;
        uint32_t format;
    } cases[] = {
        {kCGBitmapByteOrderDefault | kCGImageAlphaNoneSkipFirst, 16, k16LE555PixelFormat},
        {kCGBitmapByteOrderDefault | kCGImageAlphaPremultipliedFirst, 32, k32BGRAPixelFormat},
        {kCGBitmapByteOrderDefault, 24, 0},
        {kCGBitmapByteOrderDefault, 8, 0},
        {kCGBitmapByteOrder16Little, 32, k16LE555PixelFormat},
        {kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst, 16, k32BGRAPixelFormat},
        {kCGBitmapByteOrder16Big, 8, k16BE555PixelFormat},
        {kCGBitmapByteOrder32Big | kCGImageAlphaPremultipliedFirst, 32, k32ARGBPixelFormat},
        {0x5000, 32, 0},
        {0x7000, 32, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PluginQuickDrawPort::pixelFormatForBitmap(c.info, c.bitsPerPixel), c.format)
            << "info " << std::hex << c.info << " bits " << std::dec << c.bitsPerPixel;
}

// A titled 60 x 40 window; the view lies at (10, 5) of the port, 30 x 20, clipped to its left 20
// columns by the clip rectangle of the window record.
class QuickDrawLendingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Read before anything else, because TearDown and the restore checks compare with the port
        // that was current at the start.
        GetPort(&before);
        lending.windowRef = window->windowRef();
        lending.backingStore = window->backingStore();
        lending.viewInPort = NSMakeRect(10, 5, 30, 20);
        lending.bounds = NSMakeRect(0, 0, 30, 20);
        // The order is top, left, bottom, right in port coordinates: x 10 to 30, y 5 to 25. Seen
        // from the view's corner at (10, 5) that is 0 to 20 both ways.
        record.clipRect = NPRect{5, 10, 25, 30};
    }
    void TearDown() override { SetPort(before); }

    // Coordinates count from the top left of the backing store, where 22 rows of title bar come
    // first: content point (10, 5) is pixel (10, 27). The flush brings pending cairo drawing into
    // memory, and the stride is in bytes, so the row is added before the cast.
    uint32_t pixel(int x, int y) const
    {
        cairo_surface_t* s = window->backingStore();
        cairo_surface_flush(s);
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
    }

    // This reference keeps the window alive, and a test drops it to let the window go during a
    // loan.
    std::shared_ptr<NSWindow> window = NSWindow::windowWithContentRectStyleMask(NSMakeRect(0, 0, 60, 40), NSTitledWindowMask);
    PluginQuickDrawPort ports;
    PluginQuickDrawPort::Lending lending;
    NPWindow record{};
    // setUp fills this in and points record.window at it, so it must live as long as the loan.
    NP_Port port{};
    GrafPtr before = nullptr;
};

TEST_F(QuickDrawLendingTest, TheWindowPortIsMovedAndClippedToTheViewUntilTheRestore)
{
    CGrafPtr windowPort = GetWindowPort(window->windowRef());
    auto state = ports.setUp(lending, record, port);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(port.port, windowPort);
    // The offsets are negative because the port's origin moves until the view's corner (10, 5) is
    // local (0, 0). The bounds 0,0,40,60 become -5,-10,35,50 in the same way.
    EXPECT_EQ(port.portx, -10);
    EXPECT_EQ(port.porty, -5);
    EXPECT_EQ(record.window, &port);
    EXPECT_EQ(currentPort(), windowPort);
    Rect r;
    EXPECT_EQ(text(*GetPortBounds(windowPort, &r)), "-5,-10,35,50");
    EXPECT_EQ(regionText(windowPort, GetPortClipRegion), "0,0,20,20");
    // Not an update: the visible region and the update region stay.
    EXPECT_EQ(regionText(windowPort, GetPortVisibleRegion), "-5,-10,35,50");
    // Without forUpdate nothing is marked invalid, so an event does not look like a repaint to the
    // plug-in.
    EXPECT_EQ(updateRegion(window->windowRef()), "0,0,0,0");
    // The plug-in paints its whole view: only the clipped part lands, below the title bar.
    ForeColor(redColor);
    const Rect all{0, 0, 20, 30};
    PaintRect(&all);
    // The first and last painted pixels, (10, 27) and (29, 46), are the corners of the 20 x 20
    // clip. The next two checks look one column outside it on either side.
    EXPECT_EQ(pixel(10, 22 + 5), 0xFFFF0000u);
    EXPECT_EQ(pixel(29, 22 + 24), 0xFFFF0000u);
    EXPECT_EQ(pixel(30, 22 + 5), NSWindow::backgroundPixel);
    EXPECT_EQ(pixel(9, 22 + 5), NSWindow::backgroundPixel);

    ports.restore(*state);
    EXPECT_EQ(text(*GetPortBounds(windowPort, &r)), "0,0,40,60");
    // The clip region is back to the widest range 16-bit coordinates allow, not narrowed to the
    // window.
    EXPECT_EQ(regionText(windowPort, GetPortClipRegion), "-32768,-32768,32767,32767");
    EXPECT_EQ(currentPort(), before);
    // The restore clears the saved region's handle, so the state does not keep a region it has
    // already given back.
    EXPECT_EQ(state->clipRegion, nullptr);
}

TEST_F(QuickDrawLendingTest, AnUpdateClipsToTheRectanglesBeingDrawnAndMarksThemInvalidMeanwhile)
{
    lending.forUpdate = true;
    // The two filled rectangles span 2 to 6 by 3 to 8 and 15 to 25 by 10 to 20. The empty one
    // between them has to be skipped: counted in, it would pull the common box out to (0, 0).
    lending.rectsBeingDrawn = {NSMakeRect(2, 3, 4, 5), NSMakeRect(0, 0, 0, 0), NSMakeRect(15, 10, 10, 10)};
    CGrafPtr windowPort = GetWindowPort(window->windowRef());
    auto state = ports.setUp(lending, record, port);
    ASSERT_NE(state, nullptr);
    // (2..25, 3..20) cut to the clip rectangle's (0..20, 0..20).
    EXPECT_EQ(regionText(windowPort, GetPortClipRegion), "3,2,20,20");
    EXPECT_EQ(regionText(windowPort, GetPortVisibleRegion), "3,2,20,20");
    // In pixels of the backing store: the port's local (2, 3) is pixel (12, 22 + 8).
    EXPECT_EQ(updateRegion(window->windowRef()), "30,12,47,30");
    // The restore must take the invalid mark away again and open the visible region to the whole
    // content, or the window would seem to need another update.
    ports.restore(*state);
    EXPECT_EQ(updateRegion(window->windowRef()), "0,0,0,0");
    EXPECT_EQ(regionText(windowPort, GetPortVisibleRegion), "0,0,40,60");
}

TEST_F(QuickDrawLendingTest, AnUpdateWithOnlyEmptyRectanglesDrawsNothing)
{
    lending.forUpdate = true;
    // An update whose rectangles are all empty must clip to nothing. Falling back to the clip
    // rectangle, as for other events, would let the plug-in paint outside the update.
    lending.rectsBeingDrawn = {NSMakeRect(4, 4, 0, 0), NSMakeRect(1, 1, 0, 0)};
    auto state = ports.setUp(lending, record, port);
    EXPECT_EQ(regionText(port.port, GetPortClipRegion), "0,0,0,0");
    ForeColor(redColor);
    const Rect all{0, 0, 20, 30};
    PaintRect(&all);
    EXPECT_EQ(pixel(12, 30), NSWindow::backgroundPixel);
    ports.restore(*state);
}

TEST_F(QuickDrawLendingTest, AnEmptyClipRectangleGivesAnEmptyClipRegion)
{
    // Left equals right and top equals bottom, so there is nothing to paint, yet the port is still
    // lent and has to be restored.
    record.clipRect = NPRect{5, 30, 5, 30};
    auto state = ports.setUp(lending, record, port);
    EXPECT_EQ(regionText(port.port, GetPortClipRegion), "0,0,0,0");
    ports.restore(*state);
}

TEST_F(QuickDrawLendingTest, NoWindowPortNoRecord)
{
    lending.windowRef = nullptr;
    // A null state means nothing was lent: the current port is untouched and there is nothing to
    // restore.
    EXPECT_EQ(ports.setUp(lending, record, port), nullptr);
    EXPECT_EQ(currentPort(), before);
}

TEST_F(QuickDrawLendingTest, FixWindowPortPlacesThePortOverTheContent)
{
    CGrafPtr windowPort = GetWindowPort(window->windowRef());
    // The port is first moved and shrunk on purpose, so that the right bounds below can only come
    // from fixWindowPort. No port is current for the call, and none may be current after it.
    SetPort(windowPort);
    MovePortTo(7, 7);
    PortSize(3, 3);
    SetPort(nullptr);
    // 62 is the window's full height, so 62 - 40 leaves 22 rows above the content and the pixel
    // map's top comes to -22. The fractions are dropped: 0.9 becomes 0 and 60.7 becomes 60.
    PluginQuickDrawPort::fixWindowPort(window->windowRef(), 62, NSMakeRect(0.9, 0, 60.7, 40));
    Rect r;
    EXPECT_EQ(text(*GetPortBounds(windowPort, &r)), "0,0,40,60");
    EXPECT_EQ(text(*GetPixBounds(GetPortPixMap(windowPort), &r)), "-22,0,40,60");
    EXPECT_EQ(currentPort(), nullptr);
}

// A bitmap context current, as when a view is drawn into memory.
class OffscreenLendingTest : public QuickDrawLendingTest {
protected:
    void SetUp() override
    {
        QuickDrawLendingTest::SetUp();
        CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
        // 16 pixels of 4 bytes make rows of 64 bytes, and memory holds exactly 8 of them. The
        // context keeps its own reference to the colour space, so this one can be released at
        // once.
        bitmap = CGBitmapContextCreate(memory.data(), 16, 8, 8, 64, rgb, kCGImageAlphaPremultipliedFirst);
        CGColorSpaceRelease(rgb);
        // The state is saved before the bitmap context becomes current, so that TearDown can bring
        // the earlier context back.
        NSGraphicsContext::saveGraphicsState();
        NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPortFlipped(bitmap, true));
    }
    // Undone in reverse order: the bitmap stops being current before it is released, and it is
    // released while its memory still exists.
    void TearDown() override
    {
        NSGraphicsContext::restoreGraphicsState();
        CGContextRelease(bitmap);
        QuickDrawLendingTest::TearDown();
    }

    std::vector<uint32_t> memory = std::vector<uint32_t>(16 * 8, 0);
    CGContextRef bitmap = nullptr;
};

TEST_F(OffscreenLendingTest, AWorldOverTheBitmapIsLentWithTheContextsGeometry)
{
    auto state = ports.setUp(lending, record, port);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(ports.offscreenGWorld(), nullptr);
    EXPECT_EQ(port.port, ports.offscreenGWorld());
    // The world draws straight into the bitmap's own memory, so what the plug-in paints needs no
    // copying back.
    EXPECT_EQ(GetPixBaseAddr(GetPortPixMap(port.port)), reinterpret_cast<Ptr>(memory.data()));
    EXPECT_EQ((*GetPortPixMap(port.port))->pixelFormat, uint32_t(k32BGRAPixelFormat));
    // Identity transform, bounds at (0, 0): ox 0, oy the bitmap height.
    EXPECT_EQ(port.portx, 0);
    EXPECT_EQ(port.porty, -8);
    // For a bitmap the record is rewritten too. The clip rectangle from SetUp is replaced by the
    // context's clip box, so its top goes from 5 to 8.
    EXPECT_EQ(record.x, 0);
    EXPECT_EQ(record.y, 0);
    // The clip box (0, 0, 16, 8) moved by (0, 8).
    EXPECT_EQ(record.clipRect.top, 8);
    EXPECT_EQ(record.clipRect.bottom, 16);
    EXPECT_EQ(record.clipRect.right, 16);
    EXPECT_EQ(currentPort(), ports.offscreenGWorld());
    ports.restore(*state);
    EXPECT_EQ(currentPort(), before);
    // The world stays until the next off-screen set-up replaces it.
    EXPECT_NE(GetPortPixMap(ports.offscreenGWorld()), nullptr);
}

TEST_F(OffscreenLendingTest, AFlippedTransformPutsTheViewsOriginAtTheTopRow)
{
    // Together the two calls map y to 8 - y, so the view's y 0 falls on the first row in memory.
    // That makes porty 0 where the plain transform gave -8.
    CGContextTranslateCTM(bitmap, 0, 8);
    CGContextScaleCTM(bitmap, 1, -1);
    auto state = ports.setUp(lending, record, port);
    EXPECT_EQ(port.porty, 0);
    ForeColor(blueColor);
    const Rect first{0, 0, 1, 1};
    PaintRect(&first);
    // A one-pixel rectangle at the local origin must land in the very first word of the bitmap.
    EXPECT_EQ(memory[0], 0xFF0000FFu);
    ports.restore(*state);
}

TEST_F(OffscreenLendingTest, AContextDrawingToTheScreenLendsTheWindowPort)
{
    // The kind of the current context decides what is lent. With the window's own context current,
    // the window port is used and no world is made.
    NSGraphicsContext::setCurrentContext(window->graphicsContext());
    auto state = ports.setUp(lending, record, port);
    EXPECT_EQ(port.port, GetWindowPort(window->windowRef()));
    EXPECT_EQ(ports.offscreenGWorld(), nullptr);
    ports.restore(*state);
}

TEST_F(OffscreenLendingTest, AnInnerSetUpNeitherDisposesTheOuterWorldNorRestoresToADeadOne)
{
    CGContextTranslateCTM(bitmap, 0, 8);
    CGContextScaleCTM(bitmap, 1, -1);
    auto outer = ports.setUp(lending, record, port);
    const GWorldPtr outerWorld = port.port;
    // The inner loan needs its own NP_Port, because port still describes the outer world. Both
    // set-ups write to the same record.
    NP_Port innerPort{};
    auto inner = ports.setUp(lending, record, innerPort);
    // The inner set-up makes a second world over the same bitmap. It may replace the outer one as
    // the view's world, but must not dispose of it while it is lent.
    ASSERT_NE(innerPort.port, outerWorld);
    // The outer call still draws into its world.
    ASSERT_NE(GetPortPixMap(outerWorld), nullptr);
    // The loans end in reverse order, each putting back the port that was current at its own
    // set-up: first the outer world, then the port from before the test.
    ports.restore(*inner);
    EXPECT_EQ(currentPort(), outerWorld);
    ForeColor(greenColor);
    const Rect r{0, 0, 1, 1};
    PaintRect(&r);
    EXPECT_EQ(memory[0], 0xFF00FF00u);
    ports.restore(*outer);
    EXPECT_EQ(currentPort(), before);
    // Replaced and no longer lent: gone now; the inner one is the view's world.
    EXPECT_EQ(GetPortPixMap(outerWorld), nullptr);
    EXPECT_EQ(ports.offscreenGWorld(), innerPort.port);
}

TEST_F(QuickDrawLendingTest, ARestoreAfterTheWindowWentPutsBackWhatNeedsNoWindow)
{
    char memory[16];
    const Rect bounds{0, 0, 2, 2};
    GWorldPtr previous = nullptr;
    // 2 x 2 pixels of 4 bytes fill the 16 bytes in rows of 8. Making this world current gives the
    // restore a port to return to that does not depend on the window.
    ASSERT_EQ(NewGWorldFromPtr(&previous, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0, memory, 8), noErr);
    SetGWorld(previous, nullptr);
    auto state = ports.setUp(lending, record, port);
    // The window goes while its port is lent, so the restore must leave the window's port alone.
    // It still puts back the previous world and clears what the state held.
    window.reset();
    ports.restore(*state);
    EXPECT_EQ(currentPort(), previous);
    EXPECT_EQ(state->clipRegion, nullptr);
    EXPECT_EQ(state->backingStore, nullptr);
    DisposeGWorld(previous);
}

TEST_F(QuickDrawLendingTest, APreviousWorldThePlugInDisposedOfIsNotMadeCurrentAgain)
{
    char memory[16];
    const Rect bounds{0, 0, 2, 2};
    GWorldPtr own = nullptr;
    ASSERT_EQ(NewGWorldFromPtr(&own, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0, memory, 8), noErr);
    SetGWorld(own, nullptr);
    auto state = ports.setUp(lending, record, port);
    // The world saved as the previous port dies during the loan, leaving a stale pointer in the
    // state. The restore has to notice that and leave no port current.
    DisposeGWorld(own);
    ports.restore(*state);
    EXPECT_EQ(currentPort(), nullptr);
}

} // namespace
