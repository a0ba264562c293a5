// Child windows: who holds whom, and what the presentation shows of a window with children laid
// over it at their screen frames.
#include <Vantorel/Cocoa/NSWindow.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Fills a window's whole backing store with one pixel value (premultiplied 0xAARRGGBB).
void fill(NSWindow& window, uint32_t pixel)
{
    cairo_surface_t* s = window.backingStore();
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < cairo_image_surface_get_height(s); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s));
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
            row[x] = pixel;
    }
    cairo_surface_mark_dirty(s);
}

struct Presentation {
    explicit Presentation(NSWindow& window) : surface(window.copyPresentation()) { }
    ~Presentation()
    {
        if (surface)
            cairo_surface_destroy(surface);
    }
    uint32_t at(int x, int y) const
    {
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface))[x];
    }
    cairo_surface_t* surface;
};

constexpr uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, halfGreen = 0x80008000;

// A borderless 100 x 80 parent at screen (50, 40); frames are in screen coordinates, y up.
class ChildWindowTest : public testing::Test {
protected:
    std::shared_ptr<NSWindow> window(const NSRect& frame, uint32_t pixel)
    {
        auto w = NSWindow::windowWithContentRectStyleMask(frame, NSBorderlessWindowMask);
        fill(*w, pixel);
        return w;
    }
    std::shared_ptr<NSWindow> parent = window(NSMakeRect(50, 40, 100, 80), NSWindow::backgroundPixel);
};

TEST_F(ChildWindowTest, AChildAboveIsShownAtItsScreenFrameOverTheParent)
{
    // 20 x 10 at 10 right of the parent's left and 5 above its bottom: rows 65 to 74 from the top.
    auto child = window(NSMakeRect(60, 45, 20, 10), red);
    parent->addChildWindowOrdered(child, NSWindowAbove);
    EXPECT_EQ(child->parentWindow(), parent.get());
    EXPECT_TRUE(child->isVisible());
    const Presentation shown(*parent);
    ASSERT_TRUE(shown.surface);
    struct Probe {
        int x, y;
        uint32_t expected;
    };
    for (const Probe& p : {Probe{10, 65, red}, Probe{29, 74, red}, Probe{9, 65, NSWindow::backgroundPixel},
             Probe{30, 70, NSWindow::backgroundPixel}, Probe{10, 64, NSWindow::backgroundPixel},
             Probe{10, 75, NSWindow::backgroundPixel}})
        EXPECT_EQ(shown.at(p.x, p.y), p.expected) << p.x << "," << p.y;
    // The parent's own pixels are left as they were.
    cairo_surface_flush(parent->backingStore());
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(parent->backingStore())
                  + 70 * cairo_image_surface_get_stride(parent->backingStore()) + 4 * 15),
        NSWindow::backgroundPixel);
}

TEST_F(ChildWindowTest, WhatIsShownOfAChildFollowsItsOrderingVisibilityAndOpacity)
{
    struct Case {
        const char* name;
        NSWindowOrderingMode place;
        bool orderedOut;
        bool opaque;
        uint32_t pixel;
        uint32_t shown;
    };
    // A translucent child over white: half green over white is 0xFF7FFF7F, give or take rounding.
    const Case cases[] = {
        {"above", NSWindowAbove, false, true, red, red},
        {"below, hidden by the parent", NSWindowBelow, false, true, red, NSWindow::backgroundPixel},
        {"ordered out", NSWindowAbove, true, true, red, NSWindow::backgroundPixel},
        {"opaque replaces", NSWindowAbove, false, true, halfGreen, halfGreen},
        {"not opaque blends", NSWindowAbove, false, false, halfGreen, 0xFF7FFF7F},
    };
    for (const Case& c : cases) {
        auto child = window(NSMakeRect(60, 45, 20, 10), c.pixel);
        child->setOpaque(c.opaque);
        parent->addChildWindowOrdered(child, c.place);
        if (c.orderedOut)
            child->orderOut();
        const Presentation shown(*parent);
        const uint32_t pixel = shown.at(15, 70);
        EXPECT_NEAR(double(pixel & 0xFF), double(c.shown & 0xFF), 1) << c.name;
        EXPECT_NEAR(double(pixel >> 8 & 0xFF), double(c.shown >> 8 & 0xFF), 1) << c.name;
        EXPECT_NEAR(double(pixel >> 16 & 0xFF), double(c.shown >> 16 & 0xFF), 1) << c.name;
        EXPECT_EQ(pixel >> 24, c.shown >> 24) << c.name;
        parent->removeChildWindow(child.get());
    }
}

TEST_F(ChildWindowTest, GrandchildrenAreShownOverTheirParentChild)
{
    auto child = window(NSMakeRect(60, 45, 40, 30), red);
    auto grandchild = window(NSMakeRect(70, 50, 5, 5), blue);
    child->addChildWindowOrdered(grandchild, NSWindowAbove);
    parent->addChildWindowOrdered(child, NSWindowAbove);
    const Presentation shown(*parent);
    EXPECT_EQ(shown.at(12, 60), red);
    // The grandchild's top row is 80 - (50 + 5 - 40) = 65 rows below the parent's top.
    EXPECT_EQ(shown.at(20, 65), blue);
    EXPECT_EQ(shown.at(24, 69), blue);
    EXPECT_EQ(shown.at(25, 69), red);
}

TEST_F(ChildWindowTest, AttachingDetachingAndReparentingKeepOneParent)
{
    auto other = window(NSMakeRect(0, 0, 30, 30), NSWindow::backgroundPixel);
    auto child = window(NSMakeRect(60, 45, 20, 10), red);
    parent->addChildWindowOrdered(child, NSWindowAbove);
    other->addChildWindowOrdered(child, NSWindowAbove);
    EXPECT_EQ(child->parentWindow(), other.get());
    EXPECT_TRUE(parent->childWindows().empty());
    ASSERT_EQ(other->childWindows().size(), 1u);

    // Refused: a window as its own child or its ancestor's child, NSWindowOut, null.
    child->addChildWindowOrdered(child, NSWindowAbove);
    child->addChildWindowOrdered(other, NSWindowAbove);
    other->addChildWindowOrdered(parent, NSWindowOut);
    other->addChildWindowOrdered(nullptr, NSWindowAbove);
    EXPECT_TRUE(child->childWindows().empty());
    EXPECT_EQ(other->parentWindow(), nullptr);
    EXPECT_EQ(other->childWindows().size(), 1u);

    // Removing a window that is not its child does nothing; removing the child keeps it shown.
    parent->removeChildWindow(child.get());
    EXPECT_EQ(child->parentWindow(), other.get());
    other->removeChildWindow(child.get());
    EXPECT_EQ(child->parentWindow(), nullptr);
    EXPECT_TRUE(child->isVisible());
}

TEST_F(ChildWindowTest, AParentHoldsItsChildrenAndLetsGoWhenItGoes)
{
    auto child = window(NSMakeRect(60, 45, 20, 10), red);
    const std::weak_ptr<NSWindow> held = child;
    parent->addChildWindowOrdered(child, NSWindowAbove);
    child.reset();
    ASSERT_FALSE(held.expired());
    auto kept = held.lock();
    parent.reset();
    EXPECT_EQ(kept->parentWindow(), nullptr);
    // The last reference to a detached child may be the parent's list.
    auto another = window(NSMakeRect(0, 0, 100, 80), NSWindow::backgroundPixel);
    another->addChildWindowOrdered(kept, NSWindowAbove);
    const std::weak_ptr<NSWindow> last = std::exchange(kept, nullptr);
    another->removeChildWindow(last.lock().get());
    EXPECT_TRUE(last.expired());
}

TEST_F(ChildWindowTest, SettingTheFrameMovesAndResizesTheChildsPixels)
{
    auto child = window(NSMakeRect(60, 45, 20, 10), red);
    parent->addChildWindowOrdered(child, NSWindowAbove);
    child->setFrameDisplay(NSMakeRect(100, 100, 30, 15), false);
    EXPECT_EQ(cairo_image_surface_get_width(child->backingStore()), 30);
    // A new backing store starts as the window's background.
    const Presentation shown(*parent);
    EXPECT_EQ(shown.at(50, 5), NSWindow::backgroundPixel);
    EXPECT_EQ(shown.at(15, 70), NSWindow::backgroundPixel);
}

TEST_F(ChildWindowTest, ScreenUpdatesStayDisabledUntilThePresentationFlushes)
{
    parent->setIgnoresMouseEvents(true);
    EXPECT_TRUE(parent->ignoresMouseEvents());
    EXPECT_TRUE(parent->isOpaque());
    parent->disableScreenUpdatesUntilFlush();
    EXPECT_TRUE(parent->screenUpdatesDisabled());
    const Presentation shown(*parent);
    EXPECT_FALSE(parent->screenUpdatesDisabled());
}

} // namespace
