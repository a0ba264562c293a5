// The Flash view's zoom on a started 550 x 400 view of a 550 x 400 movie: what each operation
// stores, sends to the plug-in and tells the delegate; refused percentages; stopped views and
// views without a superview; the enclosing scroll view; delegates that drop the view; the
// whole-frame snapshot's zoom switching and its redraw before the capture.
#include "FlashZoomHost.h"

#include <Vantorel/Cocoa/NSClipView.h>
#include <Vantorel/Cocoa/NSImage.h>
#include <Vantorel/Cocoa/NSScrollView.h>

#include <gmock/gmock.h>

#include <functional>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Each row gets a fresh host, so a change that needs an earlier state, such as fitting after a
// zoom, has to make that state itself.
struct ZoomCase {
    const char* what;
    std::function<void(QZFlashView&)> change;
    // top left bottom right; empty: as the fit state (0 0 8000 11000) and nothing sent.
    const char* rect;
};

// Rectangles are in twips, 20 to the pixel, so the 550 x 400 frame is 11000 wide and 8000 high
// with its centre at 5500, 4000. Zooming in keeps 0.7 of each side around that centre: 8000
// becomes 5600, giving 1200 to 6800. Zooming out takes 1.4 times each side: 11200, giving -1600 to
// 9600. 200 percent halves each side.
const ZoomCase zoomCases[] = {
    {"zoom in", [](QZFlashView& v) { v.zoomIn(); }, "1200 1650 6800 9350"},
    {"zoom out", [](QZFlashView& v) { v.zoomOut(); }, "-1600 -2200 9600 13200"},
    {"200 percent of the view", [](QZFlashView& v) { v.setZoomPercent(200); }, "2000 2750 6000 8250"},
    {"200 percent of the frame", [](QZFlashView& v) { v.setZoomPercentUseViewSize(200, false); }, "2000 2750 6000 8250"},
    {"the middle quarter", [](QZFlashView& v) { v.displayZoomRect(NSMakeRect(0.25, 0.25, 0.5, 0.5)); },
        "2000 2750 6000 8250"},
    {"one to one in a view of half the size",
        [](QZFlashView& v) {
            // 275 x 200 pixels are 5500 x 4000 twips. Centred on the frame that is 4000 - 2000 =
            // 2000 to 6000 down and 5500 - 2750 = 2750 to 8250 across.
            v.setFrameSize(NSMakeSize(275, 200));
            v.setOriginalSize(true);
        },
        "2000 2750 6000 8250"},
    {"fit after zooming in",
        [](QZFlashView& v) {
            // Without this first zoom the view would already be at the fit state, and a setFitSize
            // that did nothing would still match the stored rectangle.
            v.zoomIn();
            v.setFitSize();
        },
        "0 0 8000 11000"},
    {"original size NO fits",
        [](QZFlashView& v) {
            v.zoomIn();
            v.setOriginalSize(false);
        },
        "0 0 8000 11000"},
    {"a rectangle set", [](QZFlashView& v) { v.setCurrentRect(NPSignedRect::make(-5, -6, 7, 8)); }, "-5 -6 7 8"},
    {"updateCurrentRect shows the stored one", [](QZFlashView& v) { v.updateCurrentRect(); }, "0 0 8000 11000"},
    {"0 percent refused", [](QZFlashView& v) { v.setZoomPercent(0); }, ""},
    {"a negative percentage refused", [](QZFlashView& v) { v.setZoomPercent(-50); }, ""},
    {"a negative percentage of the frame refused", [](QZFlashView& v) { v.setZoomPercentUseViewSize(-1, false); }, ""},
};

// Turns a row's text into the expected plug-in call. The text runs top left bottom right while
// zoomCall takes left top right bottom, so the pairs are swapped here. The text must hold all four
// numbers, which is why the test calls this only for rows with a rectangle.
std::string zoomCallOf(const std::string& rect)
{
    int32_t top, left, bottom, right;
    std::sscanf(rect.c_str(), "%d %d %d %d", &top, &left, &bottom, &right);
    return zoomCall(left, top, right, bottom);
}

TEST(FlashZoom, EachChangeIsStoredThenSentAndToldLast)
{
    for (const ZoomCase& row : zoomCases) {
        SCOPED_TRACE(row.what);
        FlashZoomHost host;
        row.change(*host.view);
        // A refused change must leave the stored rectangle at the fit state, so an empty row still
        // has something to compare.
        const std::string expected = *row.rect ? row.rect : "0 0 8000 11000";
        EXPECT_EQ(rectText(host.view->currentRect()), expected);
        // The last call is the one shown: a row may make an earlier change first.
        if (*row.rect) {
            ASSERT_FALSE(host.sent().empty());
            EXPECT_EQ(host.sent().back(), zoomCallOf(expected));
            ASSERT_FALSE(host.shown.empty());
            EXPECT_EQ(host.shown.back(), expected);
            // Equal counts show that no zoom call went out without the delegate hearing of it,
            // also for rows that make two changes.
            EXPECT_EQ(host.shown.size(), host.sent().size());
        } else {
            EXPECT_THAT(host.sent(), IsEmpty());
            EXPECT_THAT(host.shown, IsEmpty());
        }
        // The frame and its limit never move.
        EXPECT_EQ(rectText(host.view->originalRect()), "0 0 8000 11000");
        EXPECT_EQ(rectText(host.view->maxRect()), "-14400 -14400 22400 25400");
    }
}

// The setter scales sides and the getter compares areas, so the two numbers differ: 200 percent
// halves both sides, leaving a quarter of the area, and reads 400. 50 percent doubles both sides
// and reads 25.
TEST(FlashZoom, PercentageReadsAsARatioOfAreas)
{
    FlashZoomHost host;
    EXPECT_EQ(host.view->zoomPercent(), 100);
    host.view->setZoomPercent(200);
    EXPECT_EQ(host.view->zoomPercent(), 400);
    EXPECT_EQ(host.view->zoomPercent(false), 400);
    // Returns to the whole frame, so that the 25 below comes from the 50 percent step alone.
    host.view->setFitSize();
    host.view->setZoomPercent(50);
    EXPECT_EQ(host.view->zoomPercent(), 25);
    // A view of no size has no area to compare.
    host.view->setFrameSize(NSMakeSize(0, 0));
    EXPECT_EQ(host.view->zoomPercent(), 100);
}

TEST(FlashZoom, RepeatedZoomOutEndsAtTheLimitAndStays)
{
    FlashZoomHost host;
    // At 1.4 times a step, five unlimited steps would take the height from 8000 to about 43000,
    // past the limit's 36800, so twenty steps also cover many calls made at the limit.
    for (int step = 0; step < 20; ++step)
        host.view->zoomOut();
    // The limit lies 14400 twips outside the frame on every side: 8000 + 14400 = 22400 and 11000 +
    // 14400 = 25400.
    EXPECT_EQ(rectText(host.view->currentRect()), "-14400 -14400 22400 25400");
    EXPECT_EQ(host.sent().back(), zoomCall(-14400, -14400, 25400, 22400));
}

TEST(FlashZoom, StoppedViewsAndViewsWithoutASuperviewOnlyStore)
{
    {
        SCOPED_TRACE("never started");
        FlashZoomHost host(false);
        // Sets the frame by hand, in the order left, top, right, bottom, so that zoomIn has the
        // usual 11000 x 8000 to shrink.
        host.view->setOriginalRect(0, 0, 11000, 8000);
        host.view->zoomIn();
        host.view->updateCurrentRect();
        EXPECT_EQ(rectText(host.view->currentRect()), "1200 1650 6800 9350");
        EXPECT_THAT(host.sent(), IsEmpty());
        EXPECT_THAT(host.shown, IsEmpty());
    }
    {
        SCOPED_TRACE("started, the window's content view");
        FlashViewHost<> host;
        ASSERT_TRUE(host.load(swffixture::plainMovie(swffixture::standardFrame())));
        ASSERT_EQ(host.view->superview(), nullptr);
        // Drops what loading the movie logged, so that the check below sees only calls caused by
        // zoomIn.
        host.log.clear();
        host.view->zoomIn();
        EXPECT_EQ(rectText(host.view->currentRect()), "1200 1650 6800 9350");
        EXPECT_THAT(host.log.lines("NPO_Invoke "), IsEmpty());
    }
}

TEST(FlashZoom, AnEnclosingScrollViewIsToldWithItsClipView)
{
    FlashZoomHost host;
    auto scrollView = NSScrollView::scrollViewWithFrame(NSMakeRect(0, 0, 600, 450));
    host.container->addSubview(scrollView);
    scrollView->setDocumentView(host.view);
    ASSERT_EQ(host.view->enclosingScrollView(), scrollView.get());
    ASSERT_TRUE(host.view->isStarted());
    host.view->zoomIn();
    // A second change in the other direction shows that the scroll view is told once for each
    // change.
    host.view->zoomOut();
    EXPECT_EQ(scrollView->reflectCount(), 2);
    EXPECT_EQ(scrollView->lastReflectedClipView(), scrollView->contentView());
}

// The callback releases the host's pointer while zoomIn is still running on that same view, so the
// view has to stay alive until the call unwinds and must be gone afterwards.
TEST(FlashZoom, ADelegateThatDropsTheViewWhileToldEndsTheCallSafely)
{
    FlashZoomHost host;
    auto scrollView = NSScrollView::scrollViewWithFrame(NSMakeRect(0, 0, 600, 450));
    host.container->addSubview(scrollView);
    scrollView->setDocumentView(host.view);
    host.delegate.flashViewDidDisplayRect = [&host](QZFlashView& view, const NPSignedRect&) {
        view.stop();
        view.removeFromSuperview();
        // After this host.view is null, so the rest of the test may reach the view only through
        // the weak pointer.
        host.view.reset();
    };
    // Taken before the call, because host.view no longer leads to the view once the callback has
    // run.
    std::weak_ptr<QZFlashView> weak = host.view;
    host.view->zoomIn();
    EXPECT_TRUE(weak.expired());
    // The scroll view would be told after the delegate; a view that was stopped and removed in
    // between must not get that far.
    EXPECT_EQ(scrollView->reflectCount(), 0);
}

TEST(FlashZoom, TheWholeFrameSnapshotShowsTheFrameDrawsThenRestores)
{
    FlashZoomHost host;
    host.view->zoomIn();
    // Clears the records of the preparing zoom, so the lists below hold the snapshot's own calls.
    host.log.clear();
    host.shown.clear();
    const std::shared_ptr<NSImage> picture = host.view->snapshotOriginalSize();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->size().width, 550);
    EXPECT_EQ(picture->size().height, 400);
    // The order matters: the redraw must come after the switch to the whole frame, or the capture
    // would show the zoomed picture, and the restoring call must come last.
    EXPECT_THAT(host.sent(),
        ElementsAre(zoomCall(0, 0, 11000, 8000), "update", zoomCall(1650, 1200, 9350, 6800)));
    EXPECT_EQ(rectText(host.view->currentRect()), "1200 1650 6800 9350");
    // The switch is temporary, so the delegate is not told of it.
    EXPECT_THAT(host.shown, IsEmpty());
}

TEST(FlashZoom, AFailedCaptureStillRestoresTheZoom)
{
    FlashZoomHost host;
    host.view->zoomIn();
    // A miniaturized window makes the capture fail, which takes the snapshot down its null return
    // after the zoom has been switched.
    host.window->miniaturize();
    host.log.clear();
    EXPECT_EQ(host.view->snapshotOriginalSize(), nullptr);
    EXPECT_EQ(host.sent().back(), zoomCall(1650, 1200, 9350, 6800));
    EXPECT_EQ(rectText(host.view->currentRect()), "1200 1650 6800 9350");
}

// The stored rectangle is already the whole frame, so there is nothing to switch or restore, and
// no redraw is asked for either.
TEST(FlashZoom, TheWholeFrameSnapshotOfAnUnzoomedViewSendsNothing)
{
    FlashZoomHost host;
    host.view->snapshotOriginalSize();
    EXPECT_THAT(host.sent(), IsEmpty());
}

TEST(FlashZoom, CraftedFramesAndExtremePercentagesGiveLimitsOnTheView)
{
    FlashZoomHost host;
    // A frame near the header's reach: its width and every area pass the 32-bit range.
    host.view->setOriginalRect(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30);
    // 1 << 30 is 1073741824, and the 14400 margin is added on each side. The frame's width is
    // 2^31, one more than INT32_MAX, so widths need 64-bit arithmetic even though each edge fits.
    EXPECT_EQ(rectText(host.view->maxRect()), "-1073756224 -1073756224 1073756224 1073756224");
    host.view->zoomOut();
    // 1 percent asks for 100 times each side, far past the limit, so the result is the limit
    // itself.
    host.view->setZoomPercentUseViewSize(1, false);
    EXPECT_EQ(host.view->currentRect(), host.view->maxRect());
    // The frame's area against the limit's, both about 2^62 square twips.
    EXPECT_EQ(host.view->zoomPercent(false), 99);
    host.view->setOriginalRect(0, 0, 11000, 8000);
    host.view->setZoomPercent(300000);
    // So few twips remain on each side that the area ratio passes the 32-bit range; the reading is
    // held at INT32_MAX instead of wrapping.
    EXPECT_EQ(host.view->zoomPercent(), INT32_MAX);
    // A frame of no size: every step is defined and the percentage reads 100.
    host.view->setOriginalRect(0, 0, 0, 0);
    host.view->zoomIn();
    host.view->zoomOut();
    host.view->setOriginalSize(true);
    host.view->displayZoomRect(NSMakeRect(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(host.view->zoomPercent(false), 100);
    // One call for each of the seven zoom operations above; the setOriginalRect calls send
    // nothing.
    EXPECT_EQ(host.sent().size(), 7u);
}

} // namespace
