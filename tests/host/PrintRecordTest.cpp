#include "host/PrintRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace PrintRecord;

namespace {

TEST(PrintRecord, PrintSizeIsTheWindowRecordsOrTheBoundsWhenTheRecordWasNeverSet)
{
    struct Case {
        const char* name;
        uint32_t width, height;
        NSSize bounds;
        Size size;
    };
    const Case cases[] = {
        {"window record set", 300, 150, {400, 200}, {300, 150}},
        {"only its width set", 300, 0, {400, 200}, {300, 0}},
        {"never set: the bounds", 0, 0, {400.75, 200.5}, {400, 200}},
        {"never set, no size", 0, 0, {0.5, 200}, {0, 200}},
        {"never set, not a number", 0, 0, {NAN, -3}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printSize(c.width, c.height, c.bounds), c.size) << c.name;
}

TEST(PrintRecord, ThePrintBitmapIsAlphaFirstAndStartsTransparent)
{
    auto bitmap = makePrintBitmap({64, 48});
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->bitmapFormat(), unsigned(NSAlphaFirstBitmapFormat));
    EXPECT_EQ(bitmap->bytesPerRow(), 256);
    const std::vector<unsigned char> zeros(256 * 48, 0);
    EXPECT_EQ(std::vector<unsigned char>(bitmap->bitmapData(), bitmap->bitmapData() + zeros.size()), zeros);
    for (Size refused : {Size{0, 10}, Size{10, 0}, Size{70000, 1}, Size{1, 4294967295u}})
        EXPECT_FALSE(makePrintBitmap(refused)) << refused.width << " x " << refused.height;
}

TEST(PrintRecord, RecordCoversTheWholeDrawableAtTheOrigin)
{
    NPPrint print;
    NP_Port port;
    auto* gworld = reinterpret_cast<GWorldPtr>(&port + 1);
    fill(print, port, {70000, 150}, gworld);
    EXPECT_EQ(print.mode, NP_EMBED);
    const NPWindow& window = print.print.embedPrint.window;
    EXPECT_EQ(window.window, &port);
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, 70000u);
    EXPECT_EQ(window.height, 150u);
    EXPECT_EQ(window.clipRect.top, 0);
    EXPECT_EQ(window.clipRect.left, 0);
    EXPECT_EQ(window.clipRect.bottom, 150);
    EXPECT_EQ(window.clipRect.right, 70000 & 0xFFFF) << "the low 16 bits";
    EXPECT_EQ(window.type, NPWindowTypeDrawable);
    EXPECT_EQ(print.print.embedPrint.platformPrint, gworld);
    EXPECT_EQ(port.port, reinterpret_cast<CGrafPtr>(gworld));
    EXPECT_EQ(port.portx, 0);
    EXPECT_EQ(port.porty, 0);
}

} // namespace
