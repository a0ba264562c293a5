/*
 * Checks the path that brings a windowless OpenGL picture to the view: a buffer size taken from
 * the bounds, a converted copy of the dirty part, an image around that copy and a flipped
 * composite. The first tests feed tables to the rectangle and size functions, and the later ones
 * push pixels through. Rendered and converted pixels live in two separate buffers, so that the
 * rendered one stays valid for another repaint.
 */
#include "host/GLOffscreenImage.h"

#include <Vantorel/System/AGL.h>
#include <Vantorel/System/OpenGLLibrary.h>

#include <GL/gl.h>

#include "Canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

using namespace GLOffscreenImage;

namespace {

TEST(GLOffscreenImage, ConversionRectIsTheDirtyPartOfTheBufferInWholePixels)
{
    struct Case {
        NSRect dirty;
        GLPixelRect converted;
    };
    // Edges are rounded outward and then clipped to the 200 x 100 buffer. A span from 10.5 to 20.5
    // touches pixels 10 to 20, hence width 11; one from 190.2 to 210.2 becomes 190 to 200, hence
    // width 10. Empty, outside and NaN input all give the zero rectangle.
    const Case cases[] = {
        {NSMakeRect(-10, -10, 50, 50), {0, 0, 40, 40}},
        {NSMakeRect(10.5, 0, 10, 10), {10, 0, 11, 10}},
        {NSMakeRect(0, 0, 200, 100), {0, 0, 200, 100}},
        {NSMakeRect(-50, -50, 1000, 1000), {0, 0, 200, 100}},
        {NSMakeRect(190.2, 95, 20, 20), {190, 95, 10, 5}},
        {NSMakeRect(300, 0, 10, 10), {0, 0, 0, 0}},
        {NSMakeRect(10, 10, 0, 10), {0, 0, 0, 0}},
        {NSMakeRect(NAN, 0, 10, 10), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(conversionRect(c.dirty, 200, 100), c.converted)
            << c.dirty.origin.x << "," << c.dirty.origin.y << " " << c.dirty.size.width << "x" << c.dirty.size.height;
    }
}

TEST(GLOffscreenImage, CompositeRectIsTheDirtyRectangleMeasuredFromTheBottom)
{
    struct Case {
        NSRect bounds, dirty, composite;
    };
    // The new y is the distance from the bottom of the bounds to the bottom of the dirty
    // rectangle: 100 - (20 + 40) = 40 in the first row. The last row has bounds starting at 50,
    // and that offset must drop out: (50 + 100) - (60 + 40) = 50.
    const Case cases[] = {
        {NSMakeRect(0, 0, 200, 100), NSMakeRect(10, 20, 30, 40), NSMakeRect(10, 40, 30, 40)},
        {NSMakeRect(0, 0, 200, 100), NSMakeRect(0, 0, 200, 100), NSMakeRect(0, 0, 200, 100)},
        {NSMakeRect(0, 0, 200, 100), NSMakeRect(0, 90, 10, 10), NSMakeRect(0, 0, 10, 10)},
        {NSMakeRect(0, 50, 200, 100), NSMakeRect(10, 60, 30, 40), NSMakeRect(10, 50, 30, 40)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compositeRect(c.dirty, c.bounds), c.composite) << c.dirty.origin.x << "," << c.dirty.origin.y;
}

TEST(GLOffscreenImage, BufferSizesAreWholePixelsInSizeTWithinTheRenderersLimit)
{
    constexpr double kLimit = VNL_GL_MAX_DIMENSION;
    struct Case {
        NSSize bounds;
        std::optional<BufferSize> size;
    };
    // Fractions are cut off before the limit is applied, so half a pixel over still passes and a
    // whole pixel over does not. 0.5 becomes 0 and is refused like any empty size. The fields are
    // width, height, bytes per row and total bytes: 200 * 4 = 800, times 100 rows = 80000.
    const Case cases[] = {
        {{200, 100}, BufferSize{200, 100, 800, 80000}},
        {{200.9, 100.5}, BufferSize{200, 100, 800, 80000}},
        {{kLimit, kLimit}, BufferSize{16384, 16384, 65536, size_t(1) << 30}},
        {{kLimit + 0.5, 1}, BufferSize{16384, 1, 65536, 65536}},
        {{kLimit + 1, 1}, std::nullopt},
        {{1, 1e12}, std::nullopt},
        {{INFINITY, 1}, std::nullopt},
        {{NAN, 1}, std::nullopt},
        {{0.5, 10}, std::nullopt},
        {{-5, 10}, std::nullopt},
        {{10, 0}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bufferSizeForBounds(c.bounds), c.size) << c.bounds.width << " x " << c.bounds.height;
}

TEST(GLOffscreenImage, ABufferFitsBoundsThatDifferOnlyByAFractionOfAPixel)
{
    struct Case {
        NSSize bounds;
        bool fits;
    };
    // The bounds are truncated just as when a buffer is sized: 200.5 x 100.75 still means 200 x
    // 100, while a height of 99.9 means 99 and needs a new buffer.
    const Case cases[] = {
        {{200, 100}, true},
        {{200.5, 100.75}, true}, // a fractional comparison would replace the buffer and lose the picture
        {{201, 100}, false},
        {{200, 99.9}, false},
        {{0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bufferFitsBounds(200, 100, c.bounds), c.fits) << c.bounds.width << " x " << c.bounds.height;
}

// A rendered buffer as the renderer leaves it: B, G, R, A, row 0 at the top. Every pixel differs.
std::vector<unsigned char> renderedPattern(int width, int height)
{
    std::vector<unsigned char> bytes(size_t(4) * width * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &bytes[(size_t(y) * width + x) * 4];
            // Row and column are stored in one byte each, so pixels stay distinct only up to 256 x
            // 256.
            p[0] = static_cast<unsigned char>(y); // blue
            p[1] = 0x80;                          // green
            p[2] = static_cast<unsigned char>(x); // red
            p[3] = 0xFF;
        }
    }
    return bytes;
}

TEST(GLOffscreenImage, ConversionWritesTheAreaIntoSeparateMemoryAndLeavesTheRenderedBuffer)
{
    const auto rendered = renderedPattern(4, 3);
    const auto original = rendered;
    std::vector<unsigned char> converted(rendered.size(), 0);
    // 16 is the bytes per row, 4 pixels of 4 bytes. The area covers columns 1 to 2 and rows 1 to
    // 2.
    ASSERT_TRUE(WebConvertBGRAToARGB(rendered.data(), converted.data(), 16, {1, 1, 2, 2}));
    EXPECT_EQ(rendered, original);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const unsigned char* p = &converted[(size_t(y) * 4 + x) * 4];
            const bool inside = x >= 1 && x <= 2 && y >= 1;
            // The four bytes come out in reverse order: B, G, R, A becomes A, R, G, B. Bytes
            // outside the area must keep the zeros they started with.
            const unsigned char expected[4] = {0xFF, static_cast<unsigned char>(x), 0x80, static_cast<unsigned char>(y)};
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(p[i], inside ? expected[i] : 0) << x << "," << y << " byte " << i;
        }
    }
    // An area that starts left of the buffer is refused instead of clipped, so callers have to
    // clip first, as conversionRect does.
    EXPECT_FALSE(WebConvertBGRAToARGB(rendered.data(), converted.data(), 16, {-1, 0, 1, 1}));
    auto same = rendered;
    EXPECT_FALSE(WebConvertBGRAToARGB(same.data(), same.data(), 16, {0, 0, 1, 1})) << "never in place";
    EXPECT_EQ(same, original);
}

// drawRect's composite of the windowless picture: flip the context, draw source and destination
// R = the dirty rectangle measured from the bottom of the bounds.
void compositeLikeDrawRect(Canvas& view, const NSImage& image, const NSRect& dirty, double boundsHeight)
{
    cairo_save(view.context());
    // Maps y to boundsHeight - y, giving the bottom-up coordinates that compositeRect answers in.
    // With a height of 100, a dirty rectangle over rows 20 to 59 becomes y 40 to 80 and lands on
    // rows 20 to 59 again.
    cairo_translate(view.context(), 0, boundsHeight);
    cairo_scale(view.context(), 1, -1);
    const NSRect r = compositeRect(dirty, NSMakeRect(0, 0, view.pixelsWide(), boundsHeight));
    image.drawInRectFromRectOperationFraction(view.context(), r, r, NSCompositeSourceOver, 1.0);
    cairo_restore(view.context());
}

TEST(GLOffscreenImage, TheImageShowsTheRenderedPixelsUprightUnderTheDirtyRectEveryTime)
{
    constexpr int W = 200, H = 100;
    const auto rendered = renderedPattern(W, H);
    // The image points into this memory and does not own it, so it is freed only after the loop's
    // images are gone.
    auto* converted = static_cast<unsigned char*>(std::calloc(size_t(4) * W, H));
    const NSRect dirty = NSMakeRect(10, 20, 30, 40);
    // Twice without new rendering: converting in place would swap red and blue the second time.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        auto image = imageForDrawingInRect(rendered.data(), converted, W, H, dirty);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->representations().front()->bitmapData(), converted) << "the image wraps the converted memory";
        Canvas view(W, H);
        compositeLikeDrawRect(view, *image, dirty, H);
        // The four corner pixels and one inner pixel: 10 + 30 - 1 = 39 is the last column and 20 +
        // 40 - 1 = 59 the last row. Pixel (39, 59) must read 0xFF27803B, with x in red and y in
        // blue.
        const struct {
            int x, y;
        } inside[] = {{10, 20}, {39, 20}, {10, 59}, {39, 59}, {25, 33}};
        for (const auto& p : inside)
            EXPECT_EQ(view.pixel(p.x, p.y), 0xFF000000u | uint32_t(p.x) << 16 | 0x8000u | uint32_t(p.y)) << p.x << "," << p.y;
        EXPECT_EQ(view.pixel(9, 20), 0u) << "outside the dirty rectangle";
        EXPECT_EQ(view.pixel(10, 60), 0u) << "outside the dirty rectangle";
    }
    EXPECT_FALSE(imageForDrawingInRect(rendered.data(), converted, W, H, NSMakeRect(300, 0, 5, 5))) << "nothing under it";
    std::free(converted);
}

TEST(GLOffscreenImage, AWindowlessContextsPictureReachesTheViewUpright)
{
    constexpr int W = 64, H = 32;
    const GLint attributes[] = {AGL_RGBA, AGL_DEPTH_SIZE, 32, AGL_OFFSCREEN, AGL_NONE};
    AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, attributes);
    ASSERT_TRUE(format);
    AGLContext context = aglCreateContext(format, nullptr);
    aglDestroyPixelFormat(format);
    ASSERT_TRUE(context);
    void* cgl = nullptr;
    ASSERT_TRUE(aglGetCGLContext(context, &cgl));
    auto* rendered = static_cast<unsigned char*>(std::calloc(size_t(4) * W, H));
    auto* converted = static_cast<unsigned char*>(std::calloc(size_t(4) * W, H));
    // The context draws straight into the caller's memory, so the buffer has to outlive the
    // context; that is why the context is destroyed before the memory is freed.
    ASSERT_EQ(CGLSetOffScreen(static_cast<CGLContextObj>(cgl), W, H, 4 * W, rendered), kCGLNoError);
    ASSERT_TRUE(aglSetCurrentContext(context));

    auto clearColor = reinterpret_cast<decltype(&glClearColor)>(VNLGLGetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<decltype(&glClear)>(VNLGLGetProcAddress("glClear"));
    auto enable = reinterpret_cast<decltype(&glEnable)>(VNLGLGetProcAddress("glEnable"));
    auto scissor = reinterpret_cast<decltype(&glScissor)>(VNLGLGetProcAddress("glScissor"));
    clearColor(1, 0, 0, 1);
    clear(GL_COLOR_BUFFER_BIT);
    // Clears obey the scissor once it is enabled. The red clear above ran without it and filled
    // the whole buffer; the blue one below fills only the box.
    enable(GL_SCISSOR_TEST);
    scissor(8, 4, 16, 8); // GL's y from the bottom: view rows H - 12 to H - 5
    clearColor(0, 0, 1, 1);
    clear(GL_COLOR_BUFFER_BIT);
    aglSetCurrentContext(nullptr);

    auto image = imageForDrawingInRect(rendered, converted, W, H, NSMakeRect(0, 0, W, H));
    ASSERT_TRUE(image);
    Canvas view(W, H);
    compositeLikeDrawRect(view, *image, NSMakeRect(0, 0, W, H), H);
    // The box spans columns 8 to 23 and, with H = 32, rows 20 to 27. Rows 19 and 28 must still be
    // red, so a picture upside down or one row off fails here.
    EXPECT_EQ(view.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(view.pixel(8, H - 12), 0xFF0000FFu);
    EXPECT_EQ(view.pixel(23, H - 5), 0xFF0000FFu);
    EXPECT_EQ(view.pixel(8, H - 13), 0xFFFF0000u);
    EXPECT_EQ(view.pixel(8, H - 4), 0xFFFF0000u);

    aglDestroyContext(context);
    std::free(rendered);
    std::free(converted);
}

} // namespace
