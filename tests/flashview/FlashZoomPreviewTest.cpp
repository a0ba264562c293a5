// The zoom preview beside a started Flash view: the fitted picture, the visible rectangle from
// the twips rectangles, refreshes and their timer, the update speed, the click animation and
// dragging with the fractions they send; pictures of no size; a dropped preview; and the drawing
// read back by pixels from the window's y-down backing store after its display pass.
#include "FlashZoomHost.h"

#include <Vantorel/Cocoa/NSBezierPath.h>
#include <Vantorel/Cocoa/NSColor.h>
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/QZFlashZoomPreview.h>

#include <cairo.h>
#include <gmock/gmock.h>

#include <cmath>

namespace {

std::string text(const NSRect& r)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%g %g %g %g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return buffer;
}

// A picture of the size, its top half red and its bottom half blue (image coordinates, y up).
std::shared_ptr<NSImage> twoColourPicture(NSSize size)
{
    auto image = NSImage::imageWithSize(size);
    if (CGContextRef context = size.width > 0 && size.height > 0 ? image->lockFocus() : nullptr) {
        NSColor::blueColor()->set(context);
        NSBezierPath::fillRect(context, NSMakeRect(0, 0, size.width, size.height / 2));
        NSColor::redColor()->set(context);
        NSBezierPath::fillRect(context, NSMakeRect(0, size.height / 2, size.width, size.height / 2));
        image->unlockFocus();
    }
    return image;
}

// A 200 x 160 preview of the 550 x 400 movie whose snapshots are pictures of snapshotSize.
struct PreviewHost : FlashZoomHost {
    explicit PreviewHost(NSSize snapshotSize = NSMakeSize(200, 160), bool start = true)
        : FlashZoomHost(start)
    {
        preview = QZFlashZoomPreview::create(NSMakeRect(560, 0, 200, 160));
        container->addSubview(preview);
        preview->setFlashView(view);
        preview->setSnapshotSource([this, snapshotSize](QZFlashView&) {
            ++snapshots;
            return nilSnapshots ? nullptr : twoColourPicture(snapshotSize);
        });
        previewDelegate.flashZoomPreviewDidChangeZoomRectTo = [this](QZFlashZoomPreview&, const NSRect& fractions) {
            told.push_back(text(fractions));
        };
        preview->setDelegate(&previewDelegate);
    }
    ~PreviewHost()
    {
        if (preview)
            preview->stop();
    }

    // The window drawn by its display pass; the preview's pixels are read from its backing store.
    void drawAndDrop() { window->display(); }

    // A pixel of the preview (its coordinates, y up) in the window's backing store (y down).
    uint32_t pixel(double x, double y) const
    {
        const NSPoint inWindow = preview->convertPointToView(NSMakePoint(x, y), nullptr);
        cairo_surface_t* surface = window->backingStore();
        const int row = static_cast<int>(window->frame().size.height - inWindow.y);
        const unsigned char* data = cairo_image_surface_get_data(surface) + row * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t*>(data)[static_cast<int>(inWindow.x)];
    }

    std::shared_ptr<NSEvent> at(NSEventType type, NSPoint inPreview) const
    {
        return NSEvent::mouseEventWithType(type, preview->convertPointToView(inPreview, nullptr), 0, 0, window.get());
    }

    std::shared_ptr<QZFlashZoomPreview> preview;
    QZFlashZoomPreviewDelegate previewDelegate;
    std::vector<std::string> told;
    int snapshots = 0;
    bool nilSnapshots = false;
};

TEST(FlashZoomPreview, PicturesAreFittedAndCentred)
{
    struct Case {
        NSSize snapshot, bounds;
        const char* fitted;
    };
    const Case cases[] = {
        {{400, 400}, {200, 100}, "50 0 100 100"},
        {{400, 100}, {200, 100}, "0 25 200 50"},
        {{50, 25}, {200, 100}, "0 0 200 100"}, // a small snapshot is enlarged
        {{0, 0}, {200, 100}, "0 0 0 0"},
        {{400, 0}, {200, 100}, "0 0 0 0"},
        {{400, 400}, {0, 100}, "0 0 0 0"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(text(QZFlashZoomPreview::fittedRect(row.snapshot, row.bounds)), row.fitted)
            << row.snapshot.width << "x" << row.snapshot.height;
}

TEST(FlashZoomPreview, TheVisiblePartComesFromTheTwipsRectanglesUpsideUp)
{
    const NSRect picture = NSMakeRect(0, 0, 200, 160);
    struct Case {
        const char* what;
        NPSignedRect original, current;
        const char* zoom;
    };
    const Case cases[] = {
        {"the middle quarter", NPSignedRect::make(0, 0, 8000, 11000), NPSignedRect::make(2000, 2750, 6000, 8250),
            "50 40 100 80"},
        {"a shifted frame", NPSignedRect::make(-100, -200, 7900, 10800), NPSignedRect::make(1900, 2550, 5900, 8050),
            "50 40 100 80"},
        // The top of the movie is the top of the picture: y grows up in the view.
        {"the top half", NPSignedRect::make(0, 0, 8000, 11000), NPSignedRect::make(0, 0, 4000, 11000), "0 80 200 80"},
        {"a frame without area", NPSignedRect::make(0, 0, 0, 11000), NPSignedRect::make(0, 0, 4000, 11000), ""},
    };
    for (const Case& row : cases) {
        const auto zoom = QZFlashZoomPreview::zoomRectFor(row.original, row.current, picture);
        EXPECT_EQ(zoom ? text(*zoom) : "", row.zoom) << row.what;
    }
}

TEST(FlashZoomPreview, OriginsAreKeptInsideThePicture)
{
    const NSRect picture = NSMakeRect(0, 0, 200, 160);
    struct Case {
        NSPoint origin;
        NSSize size;
        const char* clamped;
    };
    const Case cases[] = {
        {{180, 20}, {100, 80}, "100 20"}, // flush with the right edge
        {{20, 150}, {100, 80}, "20 80"},  // with the top edge
        {{-30, -5}, {100, 80}, "0 0"},
        {{50, 50}, {300, 300}, "0 0"}, // larger than the picture: left and bottom win
    };
    for (const Case& row : cases) {
        const NSPoint p = QZFlashZoomPreview::clampedOrigin(row.origin, row.size, picture);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g %g", p.x, p.y);
        EXPECT_EQ(std::string(buffer), row.clamped);
    }
}

TEST(FlashZoomPreview, RestartRefreshesAndStartsOnlyWithARunningFlashView)
{
    {
        SCOPED_TRACE("running");
        PreviewHost host(NSMakeSize(400, 100));
        host.preview->restart();
        EXPECT_TRUE(host.preview->isStarted());
        EXPECT_EQ(host.snapshots, 1);
        ASSERT_NE(host.preview->image(), nullptr);
        EXPECT_EQ(host.preview->image()->size().width, 200);
        EXPECT_EQ(text(host.preview->imageRect()), "0 55 200 50");
        host.preview->stop();
        EXPECT_FALSE(host.preview->isStarted());
        EXPECT_NE(host.preview->image(), nullptr) << "the picture stays";
        host.preview->restart();
        host.preview->stopAndClear();
        EXPECT_EQ(host.preview->image(), nullptr);
    }
    {
        SCOPED_TRACE("the Flash view's own whole-frame snapshot");
        PreviewHost host;
        host.preview->setSnapshotSource(nullptr);
        host.preview->restart();
        ASSERT_NE(host.preview->image(), nullptr);
        EXPECT_EQ(host.preview->imageRect().size.width, 200);
        EXPECT_NEAR(host.preview->imageRect().size.height, 400 / 2.75, 1e-9);
    }
    {
        SCOPED_TRACE("not started");
        PreviewHost host(NSMakeSize(200, 160), false);
        host.preview->restart();
        EXPECT_FALSE(host.preview->isStarted());
        EXPECT_EQ(host.snapshots, 0);
    }
    {
        SCOPED_TRACE("stopped later");
        PreviewHost host;
        host.preview->restart();
        host.view->stop();
        host.preview->updateTimerAction(nullptr);
        EXPECT_FALSE(host.preview->isStarted());
        EXPECT_NE(host.preview->image(), nullptr);
    }
}

TEST(FlashZoomPreview, TheTimerRefreshesUntilThePreviewStops)
{
    PreviewHost host;
    host.preview->setUpdateSpeed(1); // a twentieth of a second
    host.preview->restart();
    for (int slice = 0; slice < 100 && host.snapshots < 3; ++slice)
        NSRunLoop::currentRunLoop().runForTimeInterval(0.02);
    EXPECT_GE(host.snapshots, 3);
    host.preview->stop();
    const int before = host.snapshots;
    NSRunLoop::currentRunLoop().runForTimeInterval(0.12);
    EXPECT_EQ(host.snapshots, before);
}

TEST(FlashZoomPreview, PicturesOfNoSizeOrNoneLeaveThePreviewBlackAndMovesInert)
{
    for (bool nil : {false, true}) {
        SCOPED_TRACE(nil ? "no snapshot" : "a snapshot of no size");
        PreviewHost host(NSMakeSize(0, 0));
        host.nilSnapshots = nil;
        host.preview->restart();
        EXPECT_TRUE(host.preview->isStarted()) << "the refresh timer keeps running";
        EXPECT_EQ(host.preview->image(), nullptr);
        host.drawAndDrop();
        host.log.clear();
        host.preview->mouseDown(host.at(NSLeftMouseDown, NSMakePoint(0, 0)));
        host.preview->mouseDragged(host.at(NSLeftMouseDragged, NSMakePoint(10, 10)));
        EXPECT_THAT(host.told, testing::IsEmpty());
        EXPECT_EQ(rectText(host.view->currentRect()), "0 0 8000 11000");
    }
}

TEST(FlashZoomPreview, TheUpdateSpeedIsTwentiethsOfASecond)
{
    PreviewHost host;
    EXPECT_EQ(host.preview->updateSpeed(), 10);
    host.preview->restart();
    ASSERT_EQ(host.snapshots, 1);
    host.preview->setUpdateSpeed(10);
    EXPECT_EQ(host.snapshots, 1) << "the same interval restarts nothing";
    host.preview->setUpdateSpeed(20);
    EXPECT_EQ(host.preview->updateTimerInterval(), 1.0);
    EXPECT_EQ(host.preview->updateSpeed(), 20);
    EXPECT_EQ(host.snapshots, 2) << "a changed interval restarts the refresh";
    EXPECT_TRUE(host.preview->isStarted());
    // Zero would refresh at every pass of the run loop.
    for (int32_t refused : {0, -5}) {
        host.preview->setUpdateSpeed(refused);
        EXPECT_EQ(host.preview->updateTimerInterval(), 1.0) << refused;
    }
    EXPECT_EQ(host.snapshots, 2);
}

// A started preview showing the Flash view at 200 %: the picture fills (0, 0, 200, 160) and the
// visible part is (50, 40, 100, 80).
struct ZoomedPreview : PreviewHost {
    ZoomedPreview()
    {
        view->setZoomPercent(200);
        preview->restart();
        drawAndDrop();
        log.clear();
        shown.clear();
    }
};

TEST(FlashZoomPreview, DraggingMovesTheVisiblePartAndSendsFractions)
{
    ZoomedPreview host;
    ASSERT_EQ(text(host.preview->zoomRect()), "50 40 100 80");
    host.preview->mouseDown(host.at(NSLeftMouseDown, NSMakePoint(100, 80)));
    EXPECT_FALSE(host.preview->isAnimating()) << "a press inside the visible part only prepares a drag";
    host.preview->mouseDragged(host.at(NSLeftMouseDragged, NSMakePoint(110, 90)));
    EXPECT_EQ(text(host.preview->zoomRect()), "60 50 100 80");
    host.preview->mouseDragged(host.at(NSLeftMouseDragged, NSMakePoint(100, 80)));
    EXPECT_THAT(host.told, testing::ElementsAre("0.3 0.1875 0.5 0.5", "0.25 0.25 0.5 0.5"));
    EXPECT_EQ(rectText(host.view->currentRect()), "2000 2750 6000 8250");
    EXPECT_EQ(host.shown.back(), "2000 2750 6000 8250");
    // Far to the right the visible part stops flush with the picture's edge; outside the
    // picture a drag is ignored.
    host.preview->mouseDragged(host.at(NSLeftMouseDragged, NSMakePoint(199, 80)));
    EXPECT_EQ(text(host.preview->zoomRect()), "100 40 100 80");
    host.preview->mouseDragged(host.at(NSLeftMouseDragged, NSMakePoint(250, 80)));
    EXPECT_EQ(text(host.preview->zoomRect()), "100 40 100 80");
    EXPECT_EQ(host.told.size(), 3u);
}

TEST(FlashZoomPreview, AClickOutsideTheVisiblePartAnimatesTowardsIt)
{
    ZoomedPreview host;
    host.preview->mouseDown(host.at(NSLeftMouseDown, NSMakePoint(250, 80)));
    EXPECT_FALSE(host.preview->isAnimating()) << "beyond the picture";
    // Centred on (190, 80) the part would pass the right edge: its target is flush with it.
    host.preview->mouseDown(host.at(NSLeftMouseDown, NSMakePoint(190, 80)));
    ASSERT_TRUE(host.preview->isAnimating());
    for (int slice = 0; slice < 100 && host.told.empty(); ++slice)
        NSRunLoop::currentRunLoop().runForTimeInterval(0.01);
    ASSERT_FALSE(host.told.empty());
    // The first tick covers a fifth of the way from x 50 to x 100.
    EXPECT_EQ(host.told.front(), "0.3 0.25 0.5 0.5");
    EXPECT_EQ(text(host.preview->zoomRect()), "60 40 100 80");
    // A drag ends the animation.
    host.preview->mouseDragged(host.at(NSLeftMouseDragged, NSMakePoint(191, 80)));
    EXPECT_FALSE(host.preview->isAnimating());
}

TEST(FlashZoomPreview, APreviewTheHostDropsStopsItsTimers)
{
    ZoomedPreview host;
    host.preview->mouseDown(host.at(NSLeftMouseDown, NSMakePoint(190, 80)));
    std::weak_ptr<QZFlashZoomPreview> weak = host.preview;
    host.preview->removeFromSuperview();
    host.preview.reset();
    EXPECT_TRUE(weak.expired());
    NSRunLoop::currentRunLoop().runForTimeInterval(0.15);
    EXPECT_THAT(host.told, testing::IsEmpty());
}

TEST(FlashZoomPreview, TheDrawingIsUprightInTheWindow)
{
    PreviewHost host;
    host.window->display();
    EXPECT_EQ(host.pixel(100, 80), 0xFF000000u) << "black before the first refresh";

    // The Flash view shows the top half of the movie, whose picture is red on top.
    host.view->displayZoomRect(NSMakeRect(0, 0, 1, 0.5));
    host.preview->restart();
    host.window->display();
    EXPECT_EQ(host.pixel(100, 140), 0xFFFF0000u) << "the visible top half, clear and red";
    const uint32_t shaded = host.pixel(100, 20);
    EXPECT_NE(shaded, 0xFF0000FFu) << "the bottom half is shaded";
    EXPECT_GT(shaded & 0xFF, 0x7Fu) << "and blue under the grey";
    EXPECT_LT(shaded & 0xFF, 0xFFu);
    EXPECT_GT((shaded >> 16) & 0xFF, 0x20u);
}

} // namespace
