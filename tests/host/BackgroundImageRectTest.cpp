#include "host/BackgroundImageRect.h"

#include <Vantorel/Cocoa/NSImage.h>

#include "Canvas.h"

#include <gtest/gtest.h>

namespace {

TEST(BackgroundImageRect, CentredAndShrunkOnlyByExcessHeight)
{
    const NSSize view = {400, 200};
    struct Case {
        NSSize image;
        NSRect rect;
        bool drawsPixels;
    };
    const Case cases[] = {
        {{100, 50}, NSMakeRect(150, 75, 100, 50), true},
        {{600, 100}, NSMakeRect(-100, 50, 600, 100), true},  // wider than the view: natural size
        {{300, 250}, NSMakeRect(75, 0, 250, 200), true},     // 50 points off both sides
        {{100, 300}, NSMakeRect(200, 0, 0, 200), false},     // no width left
        {{100, 400}, NSMakeRect(250, 0, -100, 200), false},  // negative width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width << " x " << c.image.height);
        const NSRect rect = BackgroundImageRect(c.image, view);
        EXPECT_EQ(rect, c.rect);

        // Drawn as the view draws it: an opaque image, nothing drawn for an empty or inverted rect.
        auto rep = NSBitmapImageRep::imageRepWithBitmapDataPlanes(nullptr, 1, 1, 8, 4, true, false, NSDeviceRGBColorSpace, 0, 0, 0);
        rep->bitmapData()[3] = 0xFF;
        auto image = NSImage::imageWithSize(c.image);
        image->addRepresentation(rep);
        Canvas canvas(400, 200);
        image->drawInRectFromRectOperationFraction(canvas.context(), rect, NSZeroRect, NSCompositeSourceOver, 1.0);
        int drawn = 0;
        for (int y = 0; y < 200; y += 5) {
            for (int x = 0; x < 400; x += 5)
                drawn += canvas.pixel(x, y) != 0;
        }
        EXPECT_EQ(drawn > 0, c.drawsPixels) << drawn;
    }
}

} // namespace
