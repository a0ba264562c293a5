// QuickDraw as a plug-in uses it: worlds over its own memory, regions, the origin rules and solid
// drawing, checked pixel by pixel in the four pixel formats.
#include <Vantorel/System/QuickDraw.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A world over a buffer of its own, made current for the test's drawing.
class World {
public:
    // Each row gets 8 bytes more than its pixels need, and the whole buffer starts as 0xEE, so a
    // stray write past the row's end shows up. A world 6 pixels wide at 4 bytes has rows of 24 + 8
    // = 32 bytes.
    World(OSType format, int16_t width, int16_t height, int bytesPerPixel, Rect bounds = {})
        : width_(width), bytesPerPixel_(bytesPerPixel), rowBytes_(width * bytesPerPixel + 8),
          pixels_(size_t(rowBytes_) * height, 0xEE)
    {
        // A right edge of 0 counts as "no bounds given", so a rectangle passed in must end at some
        // other column. The default puts local (0, 0) on the first pixel; Rect lists top, left,
        // bottom, right, hence height before width.
        if (bounds.right == 0)
            bounds = Rect{0, 0, height, width};
        // The world draws straight into pixels_, so the vector must not be resized while the world
        // lives. A constructor can't return the error, so it is kept in status for the test to
        // assert on.
        status = NewGWorldFromPtr(&world, format, &bounds, nullptr, nullptr, 0, pixels_.data(), rowBytes_);
        // The current port has to be read before the switch; read afterwards it would be this
        // world itself, and the destructor would have nothing to go back to.
        GetGWorld(&previous, &device);
        SetGWorld(world, nullptr);
    }
    ~World()
    {
        // The earlier port comes back first, so the world being disposed is no longer the current
        // one. The pixels go last, because members are destroyed after this body has run.
        SetGWorld(previous, device);
        DisposeGWorld(world);
    }

    // The bytes of pixel (x, y) of the buffer as hex, "" past its end.
    std::string pixel(int x, int y) const
    {
        std::string text;
        for (int i = 0; i < bytesPerPixel_; ++i) {
            // Two hex digits and the terminating zero.
            char hex[3];
            // The step through uint8_t matters where char is signed: 0xEE would otherwise widen to
            // 0xFFFFFFEE and print as eight digits, cut to "FF".
            std::snprintf(hex, sizeof hex, "%02X", unsigned(uint8_t(pixels_[size_t(y) * rowBytes_ + x * bytesPerPixel_ + i])));
            text += hex;
        }
        return text;
    }
    // The row as one character per pixel: '.' untouched, 'x' written.
    std::string row(int y) const
    {
        std::string text;
        // A pixel counts as untouched only when all its bytes are still 0xEE, "EEEEEEEE" at 4
        // bytes. A test must therefore not draw in a colour made of 0xEE bytes, which would read
        // as '.'.
        for (int x = 0; x < width_; ++x)
            text += pixel(x, y) == std::string(size_t(bytesPerPixel_) * 2, 'E') ? '.' : 'x';
        return text;
    }
    // Bytes past the last pixel of each row stay as they were.
    bool paddingUntouched() const
    {
        // The walk covers just the tail of each row: at 6 pixels of 4 bytes that is bytes 24 to 31
        // of every 32.
        for (size_t y = 0; y * rowBytes_ < pixels_.size(); ++y) {
            for (int i = width_ * bytesPerPixel_; i < rowBytes_; ++i) {
                if (uint8_t(pixels_[y * rowBytes_ + i]) != 0xEE)
                    return false;
            }
        }
        return true;
    }

    QDErr status = noErr;
    GWorldPtr world = nullptr;

private:
    int width_;
    int bytesPerPixel_;
    // Must stay declared before pixels_: members are initialized in declaration order and the
    // buffer's size is computed from this value.
    int rowBytes_;
    std::vector<char> pixels_;
    CGrafPtr previous = nullptr;
    GDHandle device = nullptr;
};

Rect bounds(RgnHandle rgn)
{
    Rect r;
    GetRegionBounds(rgn, &r);
    return r;
}

// Turns a rectangle into one comparable string, so a failed check prints all four edges. The order
// is top, left, bottom, right, while rectRegion takes left, top, right, bottom: rectRegion(2, 0,
// 8, 3) has bounds "0,2,3,8".
std::string text(const Rect& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," + std::to_string(r.right);
}

// The caller owns the region and has to pass it to DisposeRgn.
RgnHandle rectRegion(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, left, top, right, bottom);
    return rgn;
}

struct FormatCase {
    const char* name;
    OSType format;
    int bytesPerPixel;
    const char* red;   // bytes of (0xFFFF, 0x8000, 0) in memory order
    const char* white;
};

class QuickDrawFormats : public testing::TestWithParam<FormatCase> { };

TEST_P(QuickDrawFormats, PaintAndEraseWriteTheColourInTheFormatsByteOrder)
{
    const FormatCase& c = GetParam();
    World w(c.format, 6, 4, c.bytesPerPixel);
    ASSERT_EQ(w.status, noErr);
    const RGBColor orange{0xFFFF, 0x8000, 0};
    RGBForeColor(&orange);
    BackColor(whiteColor);
    // Right and bottom edges are exclusive: this covers columns 1 to 3 of rows 1 and 2, six
    // pixels.
    const Rect paint{1, 1, 3, 4};
    PaintRect(&paint);
    // One pixel, (5, 0), filled with the background colour rather than the foreground one.
    const Rect erase{0, 5, 1, 6};
    EraseRect(&erase);
    EXPECT_EQ(w.pixel(1, 1), c.red);
    // The last pixel inside the painted rectangle, diagonally opposite the first.
    EXPECT_EQ(w.pixel(3, 2), c.red);
    EXPECT_EQ(w.pixel(5, 0), c.white);
    EXPECT_EQ(w.row(0), ".....x");
    EXPECT_EQ(w.row(1), ".xxx..");
    EXPECT_EQ(w.row(2), ".xxx..");
    EXPECT_EQ(w.row(3), "......");
    EXPECT_TRUE(w.paddingUntouched());
}

// The 32-bit cases keep the high byte of each 16-bit component, so 0x8000 becomes 80, and expect
// an alpha of FF. The two 555 cases hold the same value with its bytes swapped: 0x7E00 is "007E"
// low byte first and "7E00" high byte first.
INSTANTIATE_TEST_SUITE_P(AllFour, QuickDrawFormats,
    testing::Values(FormatCase{"BGRA", k32BGRAPixelFormat, 4, "0080FFFF", "FFFFFFFF"},
        FormatCase{"ARGB", k32ARGBPixelFormat, 4, "FFFF8000", "FFFFFFFF"},
        // 555: red 31, green 16, blue 0 = 0x7E00.
        FormatCase{"L555", k16LE555PixelFormat, 2, "007E", "FF7F"},
        FormatCase{"B555", k16BE555PixelFormat, 2, "7E00", "7FFF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QuickDrawWorlds, FormatsThatCannotBeDrawnAndBadArgumentsAreRefused)
{
    char buffer[64];
    const Rect good{0, 0, 2, 4};
    const Rect inverted{2, 0, 0, 4};
    // Each case has one thing wrong. Four pixels of 4 bytes need 16 bytes a row, so 15 is the
    // largest row size that must fail; 8 would fit four 2-byte pixels, which leaves only the sign
    // to refuse in the last case.
    const struct {
        const char* name;
        uint32_t format;
        const Rect* bounds;
        char* memory;
        long rowBytes;
        QDErr expected;
    } cases[] = {
        {"format 0", 0, &good, buffer, 16, cDepthErr},
        {"24 bits", 24, &good, buffer, 16, cDepthErr},
        {"8 bits indexed", 8, &good, buffer, 16, cDepthErr},
        {"'RGBA'", 0x52474241, &good, buffer, 16, cDepthErr},
        {"no bounds", k32BGRAPixelFormat, nullptr, buffer, 16, paramErr},
        {"no memory", k32BGRAPixelFormat, &good, nullptr, 16, paramErr},
        {"inverted bounds", k32BGRAPixelFormat, &inverted, buffer, 16, paramErr},
        {"rows too short", k32BGRAPixelFormat, &good, buffer, 15, paramErr},
        {"negative rows", k16LE555PixelFormat, &good, buffer, -8, paramErr},
    };
    for (const auto& c : cases) {
        // Starts as a non-null pointer, so the null found after the call proves that a refusal
        // clears the result.
        GWorldPtr world = reinterpret_cast<GWorldPtr>(&buffer);
        EXPECT_EQ(NewGWorldFromPtr(&world, c.format, c.bounds, nullptr, nullptr, 0, c.memory, c.rowBytes), c.expected)
            << c.name;
        EXPECT_EQ(world, nullptr) << c.name;
    }
    EXPECT_EQ(NewGWorldFromPtr(nullptr, k32BGRAPixelFormat, &good, nullptr, nullptr, 0, buffer, 16), paramErr);
}

TEST(QuickDrawWorlds, AWorldsPortAndPixelMapDescribeItsMemory)
{
    // The bounds start at column 20, row 10, and still measure 5 by 3 (25 - 20 and 13 - 10),
    // matching the buffer.
    World w(k32ARGBPixelFormat, 5, 3, 4, Rect{10, 20, 13, 25});
    ASSERT_EQ(w.status, noErr);
    Rect r;
    // GetPortBounds returns the pointer it was given, which is why the result can be dereferenced
    // in place.
    EXPECT_EQ(text(*GetPortBounds(w.world, &r)), "10,20,13,25");
    PixMapHandle map = GetPortPixMap(w.world);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(GetPixRowBytes(map), 5 * 4 + 8);
    EXPECT_EQ(GetPixDepth(map), 32);
    EXPECT_EQ(text(*GetPixBounds(map, &r)), "10,20,13,25");
    EXPECT_EQ((*map)->pixelFormat, uint32_t(k32ARGBPixelFormat));
    // Local (20, 10) is the first pixel.
    ForeColor(blueColor);
    const Rect first{10, 20, 11, 21};
    PaintRect(&first);
    // Memory order is alpha, red, green, blue: opaque, with only blue set.
    EXPECT_EQ(w.pixel(0, 0), "FF0000FF");
    EXPECT_EQ(GetPixBaseAddr(nullptr), nullptr);
}

TEST(QuickDrawDrawing, LandsOnlyInClipAndVisibleRegionAndPortRectangle)
{
    World w(k32BGRAPixelFormat, 10, 3, 4);
    // The clip allows columns 2 to 7 in all rows, the visible region columns 0 to 5 in rows 1 and
    // 2. What may be drawn is their overlap, columns 2 to 5 of rows 1 and 2.
    RgnHandle clip = rectRegion(2, 0, 8, 3);
    RgnHandle visible = rectRegion(0, 1, 6, 3);
    SetPortClipRegion(w.world, clip);
    SetPortVisibleRegion(w.world, visible);
    // Far outside the port and the pixel map on every side.
    const Rect everything{-1000, -1000, 1000, 1000};
    PaintRect(&everything);
    EXPECT_EQ(w.row(0), "..........");
    EXPECT_EQ(w.row(1), "..xxxx....");
    EXPECT_EQ(w.row(2), "..xxxx....");
    EXPECT_TRUE(w.paddingUntouched());
    // The port keeps copies: the plug-in's regions can change or go.
    SetRectRgn(clip, 0, 0, 0, 0);
    DisposeRgn(visible);
    // The getters copy into a region the caller supplies and hand it back, so one scratch region
    // serves both checks.
    RgnHandle copy = NewRgn();
    EXPECT_EQ(text(bounds(GetPortClipRegion(w.world, copy))), "0,2,3,8");
    EXPECT_EQ(text(bounds(GetPortVisibleRegion(w.world, copy))), "1,0,3,6");
    DisposeRgn(copy);
    DisposeRgn(clip);
}

TEST(QuickDrawDrawing, FrameRectDrawsAOnePixelBorderInside)
{
    World w(k16LE555PixelFormat, 6, 5, 2);
    // FrameRect draws with the pen, so its size is reset to one by one pixel first.
    PenNormal();
    ForeColor(redColor);
    const Rect frame{0, 1, 4, 5};
    FrameRect(&frame);
    // A rectangle one row high has the same row as top and bottom border, so the frame fills it
    // completely.
    const Rect thin{4, 0, 5, 6};
    FrameRect(&thin);
    EXPECT_EQ(w.row(0), ".xxxx.");
    EXPECT_EQ(w.row(1), ".x..x.");
    EXPECT_EQ(w.row(2), ".x..x.");
    EXPECT_EQ(w.row(3), ".xxxx.");
    EXPECT_EQ(w.row(4), "xxxxxx");
    EXPECT_EQ(w.pixel(1, 0), "007C");
}

TEST(QuickDrawDrawing, EmptyAndInvertedRectanglesDrawNothing)
{
    World w(k32BGRAPixelFormat, 4, 2, 4);
    // No height, no width, top below bottom, and left beyond right.
    const Rect rects[] = {{0, 0, 0, 4}, {0, 0, 2, 0}, {2, 0, 0, 4}, {0, 4, 2, 0}};
    for (const Rect& r : rects) {
        PaintRect(&r);
        EraseRect(&r);
        FrameRect(&r);
    }
    PaintRect(nullptr);
    EXPECT_EQ(w.row(0), "....");
    EXPECT_EQ(w.row(1), "....");
}

TEST(QuickDrawOrigin, SetOriginMovesCoordinatesAndVisibleRegionButNotTheClip)
{
    World w(k32BGRAPixelFormat, 8, 2, 4);
    RgnHandle clip = rectRegion(0, 0, 4, 2);
    SetPortClipRegion(w.world, clip);
    // The top left pixel is now local (-2, 0), so a pixel's column is its local column plus 2.
    SetOrigin(-2, 0);
    Rect r;
    EXPECT_EQ(text(*GetPortBounds(w.world, &r)), "0,-2,2,6");
    EXPECT_EQ(text(*GetPixBounds(GetPortPixMap(w.world), &r)), "0,-2,2,6");
    RgnHandle region = NewRgn();
    EXPECT_EQ(text(bounds(GetPortVisibleRegion(w.world, region))), "0,-2,2,6");
    EXPECT_EQ(text(bounds(GetPortClipRegion(w.world, region))), "0,0,2,4");
    // Local 0..3 is now pixel 2..5; the clip stayed at local 0..3.
    const Rect all{0, -2, 2, 6};
    PaintRect(&all);
    EXPECT_EQ(w.row(0), "..xxxx..");
    DisposeRgn(region);
    DisposeRgn(clip);
}

TEST(QuickDrawRegions, RectanglesUnionsAndIntersections)
{
    RgnHandle a = rectRegion(0, 0, 10, 10);
    RgnHandle b = rectRegion(5, 5, 20, 15);
    RgnHandle result = NewRgn();
    UnionRgn(a, b, result);
    // The bounds are the smallest rectangle around both squares; they also enclose corners that
    // belong to neither.
    EXPECT_EQ(text(bounds(result)), "0,0,15,20");
    SectRgn(a, b, result);
    EXPECT_EQ(text(bounds(result)), "5,5,10,10");
    // Moved clear of the other region, so the intersection is empty and its bounds are all zero.
    SetRectRgn(b, 30, 30, 40, 40);
    SectRgn(a, b, result);
    EXPECT_EQ(text(bounds(result)), "0,0,0,0");
    // Inverted and empty rectangles give the empty region.
    SetRectRgn(a, 10, 0, 0, 10);
    EXPECT_EQ(text(bounds(a)), "0,0,0,0");
    SetRectRgn(a, 0, 10, 10, 0);
    EXPECT_EQ(text(bounds(a)), "0,0,0,0");
    // The destination may be a source.
    SetRectRgn(a, 0, 0, 2, 2);
    UnionRgn(a, b, a);
    EXPECT_EQ(text(bounds(a)), "0,0,40,40");
    DisposeRgn(a);
    DisposeRgn(b);
    DisposeRgn(result);
}

TEST(QuickDrawRegions, DisposedAndUnknownRegionsAreIgnored)
{
    RgnHandle live = rectRegion(1, 2, 3, 4);
    RgnHandle gone = NewRgn();
    DisposeRgn(gone);
    long notARegion = 0;
    RgnHandle foreign = reinterpret_cast<RgnHandle>(&notARegion);
    // One disposed handle, one pointer to memory that is no region, and null.
    for (RgnHandle bad : {gone, foreign, static_cast<RgnHandle>(nullptr)}) {
        DisposeRgn(bad);
        SetRectRgn(bad, 0, 0, 5, 5);
        // A bad source leaves the destination as it was, even where the other source is valid; a
        // bad destination is ignored as well.
        UnionRgn(live, bad, live);
        SectRgn(bad, live, live);
        UnionRgn(live, live, bad);
        // Filled with nines so that the zeros must have come from the call.
        Rect r{9, 9, 9, 9};
        EXPECT_EQ(text(*GetRegionBounds(bad, &r)), "0,0,0,0");
    }
    EXPECT_EQ(text(bounds(live)), "2,1,4,3");
    // Nothing was written through the foreign handle.
    EXPECT_EQ(notARegion, 0);
    DisposeRgn(live);
    EXPECT_EQ(GetRegionBounds(live, nullptr), nullptr);
}

TEST(QuickDrawPorts, CurrentPortFollowsSetPortAndForgetsADisposedWorld)
{
    CGrafPtr before;
    GetPort(&before);
    char buffer[16];
    const Rect r{0, 0, 2, 2};
    GWorldPtr world;
    ASSERT_EQ(NewGWorldFromPtr(&world, k32BGRAPixelFormat, &r, nullptr, nullptr, 0, buffer, 8), noErr);
    SetPort(world);
    // Zeroed memory that is no port: SetPort ignores it and the world stays current.
    long notAPort[8] = {};
    SetPort(reinterpret_cast<GrafPtr>(notAPort));
    CGrafPtr now;
    // Non-null beforehand, to show that GetGWorld really stores the null device.
    GDHandle device = reinterpret_cast<GDHandle>(buffer);
    GetGWorld(&now, &device);
    EXPECT_EQ(now, world);
    EXPECT_EQ(device, nullptr);
    // Disposing the current world leaves no port current instead of a dangling one.
    DisposeGWorld(world);
    GetPort(&now);
    EXPECT_EQ(now, nullptr);
    // A disposed world cannot become current again; drawing with no port does nothing.
    SetGWorld(world, nullptr);
    GetPort(&now);
    EXPECT_EQ(now, nullptr);
    const Rect paint{0, 0, 2, 2};
    PaintRect(&paint);
    SetOrigin(5, 5);
    MovePortTo(1, 1);
    PortSize(3, 3);
    // A second disposal of the same world does nothing.
    DisposeGWorld(world);
    // Puts back the port found at the start, since the current port outlasts this test.
    SetPort(before);
}

TEST(QuickDrawPorts, AccessorsOfUnknownPortsAnswerEmpty)
{
    long notAPort[8] = {};
    CGrafPtr foreign = reinterpret_cast<CGrafPtr>(notAPort);
    Rect r{1, 1, 1, 1};
    EXPECT_EQ(text(*GetPortBounds(foreign, &r)), "0,0,0,0");
    EXPECT_EQ(GetPortPixMap(foreign), nullptr);
    EXPECT_EQ(GetPortPixMap(nullptr), nullptr);
    RgnHandle region = rectRegion(0, 0, 3, 3);
    // The region passed in comes back unchanged for an unknown port, still 0,0,3,3 below.
    EXPECT_EQ(GetPortClipRegion(foreign, region), region);
    SetPortClipRegion(foreign, region);
    SetPortVisibleRegion(nullptr, region);
    EXPECT_EQ(text(bounds(region)), "0,0,3,3");
    DisposeRgn(region);
    PixMapHandle fake = reinterpret_cast<PixMapHandle>(notAPort);
    EXPECT_EQ(GetPixBaseAddr(fake), nullptr);
    EXPECT_EQ(GetPixRowBytes(fake), 0);
    EXPECT_EQ(GetPixDepth(fake), 0);
    // None of the calls wrote into the memory posing as a port and pixel map.
    for (long word : notAPort)
        EXPECT_EQ(word, 0);
}

} // namespace
