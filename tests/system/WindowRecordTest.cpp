// Carbon window records over a host's backing store, as a plug-in reaches them: through the
// 32-bit message of an event, the window's port and its update region.
#include <Vantorel/System/CarbonEvents.h>
#include <Vantorel/System/MacWindows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A 20 x 12 buffer whose window port lies below a 4-pixel title bar and 2 pixels in.
class WindowRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        const Rect content{4, 2, 12, 20};
        window = VNLCreateWindowRecord(pixels.data(), 20, 12, 20 * 4, &content);
        ASSERT_NE(window, nullptr);
        GetPort(&previous);
    }
    void TearDown() override
    {
        SetPort(previous);
        VNLDisposeWindowRecord(window);
    }

    uint32_t pixel(int x, int y) const { return pixels[size_t(y) * 20 + x]; }

    Rect updateBounds()
    {
        RgnHandle update = NewRgn();
        EXPECT_EQ(VNLCopyWindowUpdateRegion(window, update), noErr);
        Rect r;
        GetRegionBounds(update, &r);
        DisposeRgn(update);
        return r;
    }

    std::vector<uint32_t> pixels = std::vector<uint32_t>(20 * 12, 0);
    WindowRef window = nullptr;
    GrafPtr previous = nullptr;
};

bool operator==(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST_F(WindowRecordTest, TheReferenceSurvivesAThirtyTwoBitEventMessage)
{
    const uint32_t message = uint32_t(reinterpret_cast<uintptr_t>(window));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(window), uintptr_t(message));
    EXPECT_GT(int32_t(message), 0);
    const WindowRef fromMessage = reinterpret_cast<WindowRef>(uintptr_t(message));
    EXPECT_EQ(GetWindowPort(fromMessage), GetWindowPort(window));
    EXPECT_NE(GetWindowPort(fromMessage), nullptr);
}

TEST_F(WindowRecordTest, ThePortCoversTheContentOfTheBackingStore)
{
    CGrafPtr port = GetWindowPort(window);
    Rect r;
    EXPECT_TRUE(*GetPortBounds(port, &r) == (Rect{0, 0, 8, 18}));
    PixMapHandle map = GetPortPixMap(port);
    EXPECT_EQ(GetPixBaseAddr(map), reinterpret_cast<Ptr>(pixels.data()));
    EXPECT_EQ(GetPixRowBytes(map), 80);
    EXPECT_TRUE(*GetPixBounds(map, &r) == (Rect{-4, -2, 8, 18}));
    SetPort(port);
    ForeColor(redColor);
    const Rect all{-100, -100, 100, 100};
    PaintRect(&all);
    // Local (0, 0) is pixel (2, 4); nothing lands in the title bar or left of the content.
    EXPECT_EQ(pixel(2, 4), 0xFFFF0000u);
    EXPECT_EQ(pixel(19, 11), 0xFFFF0000u);
    EXPECT_EQ(pixel(1, 4), 0u);
    EXPECT_EQ(pixel(2, 3), 0u);
}

TEST_F(WindowRecordTest, MovePortToAndPortSizePlaceThePortInThePixels)
{
    SetPort(GetWindowPort(window));
    MovePortTo(5, 6);
    PortSize(3, 2);
    Rect r;
    EXPECT_TRUE(*GetPortBounds(GetWindowPort(window), &r) == (Rect{0, 0, 2, 3}));
    EXPECT_TRUE(*GetPixBounds(GetPortPixMap(GetWindowPort(window)), &r) == (Rect{-6, -5, 6, 15}));
    ForeColor(greenColor);
    const Rect all{-100, -100, 100, 100};
    PaintRect(&all);
    // The visible region still covers the old port rectangle; the port rectangle limits.
    EXPECT_EQ(pixel(5, 6), 0xFF00FF00u);
    EXPECT_EQ(pixel(7, 7), 0xFF00FF00u);
    EXPECT_EQ(pixel(8, 6), 0u);
    EXPECT_EQ(pixel(5, 8), 0u);
}

TEST_F(WindowRecordTest, UpdateRegionIsKeptInPixelsOfTheBuffer)
{
    SetPort(GetWindowPort(window));
    RgnHandle region = NewRgn();
    SetRectRgn(region, 1, 1, 5, 3);
    EXPECT_EQ(InvalWindowRgn(window, region), noErr);
    EXPECT_TRUE(updateBounds() == (Rect{5, 3, 7, 7}));
    // The same pixels named after the origin moved.
    SetOrigin(10, 10);
    SetRectRgn(region, 11, 11, 13, 13);
    EXPECT_EQ(ValidWindowRgn(window, region), noErr);
    EXPECT_TRUE(updateBounds() == (Rect{5, 5, 7, 7}));
    SetRectRgn(region, -100, -100, 100, 100);
    EXPECT_EQ(ValidWindowRgn(window, region), noErr);
    EXPECT_TRUE(updateBounds() == (Rect{0, 0, 0, 0}));
    DisposeRgn(region);
    EXPECT_EQ(InvalWindowRgn(window, region), paramErr);
}

TEST_F(WindowRecordTest, UnknownAndDisposedWindowsAnswerErrors)
{
    const Rect content{0, 0, 2, 2};
    std::vector<uint32_t> other(4);
    WindowRef closed = VNLCreateWindowRecord(other.data(), 2, 2, 8, &content);
    ASSERT_NE(closed, nullptr);
    EXPECT_NE(closed, window);
    SetPort(GetWindowPort(closed));
    VNLDisposeWindowRecord(closed);
    GrafPtr current;
    GetPort(&current);
    EXPECT_EQ(current, nullptr);
    RgnHandle region = NewRgn();
    for (WindowRef bad : {closed, reinterpret_cast<WindowRef>(uintptr_t(8)), static_cast<WindowRef>(nullptr)}) {
        EXPECT_EQ(GetWindowPort(bad), nullptr);
        EXPECT_EQ(InvalWindowRgn(bad, region), errInvalidWindowRef);
        EXPECT_EQ(ValidWindowRgn(bad, region), errInvalidWindowRef);
        EXPECT_EQ(VNLCopyWindowUpdateRegion(bad, region), errInvalidWindowRef);
        VNLDisposeWindowRecord(bad);
    }
    DisposeRgn(region);
    // A new window never gets the reference of a closed one.
    WindowRef next = VNLCreateWindowRecord(other.data(), 2, 2, 8, &content);
    EXPECT_NE(next, closed);
    VNLDisposeWindowRecord(next);
}

TEST_F(WindowRecordTest, AWindowsEventHandlersGoWithItsRecord)
{
    const Rect content{0, 0, 2, 2};
    std::vector<uint32_t> other(4);
    WindowRef closing = VNLCreateWindowRecord(other.data(), 2, 2, 8, &content);
    const EventTypeSpec rawKeyDown{kEventClassKeyboard, kEventRawKeyDown};
    EventHandlerRef handler = nullptr;
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(closing), [](EventHandlerCallRef, EventRef, void*) { return OSStatus(0); },
                  1, &rawKeyDown, nullptr, &handler),
        noErr);
    VNLDisposeWindowRecord(closing);
    EXPECT_EQ(RemoveEventHandler(handler), paramErr);
}

TEST_F(WindowRecordTest, BuffersAndContentRectanglesThatCannotBeUsedAreRefused)
{
    std::vector<uint32_t> memory(16);
    const Rect fits{0, 0, 4, 4};
    const Rect outside{0, 0, 5, 4};
    const Rect inverted{3, 0, 1, 4};
    const struct {
        const char* name;
        void* pixels;
        int32_t width, height, rowBytes;
        const Rect* content;
    } cases[] = {
        {"no pixels", nullptr, 4, 4, 16, &fits},
        {"no content", memory.data(), 4, 4, 16, nullptr},
        {"rows too short", memory.data(), 4, 4, 15, &fits},
        {"zero width", memory.data(), 0, 4, 16, &fits},
        {"too wide for QuickDraw", memory.data(), 40000, 1, 160000, &fits},
        {"content outside", memory.data(), 4, 4, 16, &outside},
        {"content inverted", memory.data(), 4, 4, 16, &inverted},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VNLCreateWindowRecord(c.pixels, c.width, c.height, c.rowBytes, c.content), nullptr) << c.name;
        EXPECT_EQ(VNLSetWindowRecordPixels(window, c.pixels, c.width, c.height, c.rowBytes, c.content), paramErr) << c.name;
    }
    EXPECT_EQ(GetPixBaseAddr(GetPortPixMap(GetWindowPort(window))), reinterpret_cast<Ptr>(pixels.data()));
}

TEST_F(WindowRecordTest, NewPixelsAfterAResizeKeepTheWindowsPortCurrent)
{
    SetPort(GetWindowPort(window));
    SetOrigin(7, 7);
    RgnHandle region = NewRgn();
    SetRectRgn(region, 7, 7, 9, 9);
    InvalWindowRgn(window, region);
    std::vector<uint32_t> larger(30 * 20, 0);
    const Rect content{0, 0, 20, 30};
    ASSERT_EQ(VNLSetWindowRecordPixels(window, larger.data(), 30, 20, 120, &content), noErr);
    GrafPtr current;
    GetPort(&current);
    EXPECT_EQ(current, GetWindowPort(window));
    Rect r;
    EXPECT_TRUE(*GetPortBounds(current, &r) == (Rect{0, 0, 20, 30}));
    EXPECT_TRUE(updateBounds() == (Rect{0, 0, 0, 0}));
    ForeColor(blueColor);
    const Rect corner{19, 29, 20, 30};
    PaintRect(&corner);
    EXPECT_EQ(larger.back(), 0xFF0000FFu);
    DisposeRgn(region);
}

} // namespace
