// The fake Flash plug-in's picture seen through the Flash view: the movie's frame from its header,
// zoomed and panned by the view's setZoomRect, checked pixel by pixel in the window's backing store
// against the picture's own function, in both drawing models.
#include "FlashPicture.h"
#include "FlashViewHost.h"
#include "SWFFixture.h"

#include <Vantorel/Cocoa/NSGraphicsContext.h>

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

using flashpicture::TwipsRect;

// The view is the content view of the host's untitled window: all 400 x 300 pixels of the backing store.
constexpr int viewWidth = 400, viewHeight = 300, viewTop = 0;
// A frame that does not start at 0, so that a reader ignoring the header's origin shows.
constexpr TwipsRect movieFrame{1000, -400, 5000, 1600};

struct ZoomCase {
    const char* what;
    std::optional<TwipsRect> zoom;
};

const ZoomCase zoomCases[] = {
    {"no zoom rectangle: the whole frame", std::nullopt},
    {"the whole frame", movieFrame},
    {"the top-left quarter", TwipsRect{1000, -400, 3000, 600}},
    {"a quarter panned to the middle", TwipsRect{2000, 100, 4000, 1100}},
    {"a quarter panned past the right edge", TwipsRect{4000, 600, 6000, 1600}},
};

uint32_t pixel(NSWindow& window, int x, int y)
{
    cairo_surface_t* s = window.backingStore();
    cairo_surface_flush(s);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
}

// The first pixel of the view that is not the picture's, or empty when all are.
std::string mismatch(NSWindow& window, const TwipsRect& frame, const std::optional<TwipsRect>& zoom)
{
    for (int y = 0; y < viewHeight; ++y) {
        for (int x = 0; x < viewWidth; ++x) {
            const uint32_t expected = probepattern::pixel(flashpicture::colourAt(x, y, viewWidth, viewHeight, frame, zoom));
            const uint32_t actual = pixel(window, x, viewTop + y);
            if (actual != expected) {
                char line[96];
                std::snprintf(line, sizeof line, "view pixel (%d, %d) is %08X, not %08X", x, y, actual, expected);
                return line;
            }
        }
    }
    return "";
}

class FlashPictureTest : public testing::TestWithParam<const char*> {
protected:
    void TearDown() override { NSGraphicsContext::setCurrentContext(nullptr); }

    void start(const swffixture::Bytes& movie)
    {
        host.view->setAttributeKeysAndValues({"drawing-model"}, {GetParam()});
        ASSERT_TRUE(host.load(movie));
    }

    FlashViewHost<> host;
};

TEST_P(FlashPictureTest, TheZoomRectangleIsStretchedOverTheWindow)
{
    start(swffixture::plainMovie(swffixture::frameWithRect(int16_t(movieFrame.left), int16_t(movieFrame.right),
                                                           int16_t(movieFrame.top), int16_t(movieFrame.bottom))));
    for (const ZoomCase& row : zoomCases) {
        SCOPED_TRACE(row.what);
        if (row.zoom)
            host.view->setZoomRect(row.zoom->left, row.zoom->top, row.zoom->right, row.zoom->bottom);
        host.window->display();
        EXPECT_EQ(mismatch(*host.window, movieFrame, row.zoom), "");
    }
}

// Zoom(0) forgets the rectangle, and an empty rectangle shows the whole frame too; the frame of a
// compressed movie is read from its inflated bytes.
TEST_P(FlashPictureTest, NoOrAnEmptyZoomRectangleShowsTheWholeFrame)
{
    start(swffixture::compressedMovie(swffixture::standardFrame()));
    const TwipsRect standard{0, 0, 11000, 8000};
    host.view->setZoomRect(0, 0, 2000, 1000);
    host.view->zoom(0);
    host.window->display();
    EXPECT_EQ(mismatch(*host.window, standard, std::nullopt), "");
    host.view->setZoomRect(3000, 3000, 3000, 1000);
    host.window->display();
    EXPECT_EQ(mismatch(*host.window, standard, std::nullopt), "");
}

INSTANTIATE_TEST_SUITE_P(DrawingModels, FlashPictureTest, testing::Values("0", "1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "0" ? "QuickDraw" : "CoreGraphics";
                         });

} // namespace
