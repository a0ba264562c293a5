/*
 * Renders into a windowless OpenGL context and checks the memory behind it from creation to
 * teardown. Pixels are read in two ways: straight from the off-screen buffer, or through the image
 * the context gives for a dirty rectangle, drawn into a Canvas. The helper render() plays the
 * plug-in, while reshape() decides whether the buffer stays or is replaced. The image keeps what
 * earlier calls converted, so the order of rendering and asking for an image matters to the
 * results.
 */
#include "host/GLWindowlessContext.h"

#include <Vantorel/System/OpenGLLibrary.h>

#include "Canvas.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// base is borrowed from the context, so nothing here frees it.
struct Buffer {
    void* base = nullptr;
    int width = 0;
    int height = 0;
};

Buffer bufferOf(const GLWindowlessContext& context)
{
    Buffer buffer;
    EXPECT_TRUE(context.offscreenBuffer(&buffer.base, &buffer.width, &buffer.height));
    return buffer;
}

bool allZero(const void* bytes, size_t count)
{
    const std::vector<unsigned char> zeros(count, 0);
    return std::memcmp(bytes, zeros.data(), count) == 0;
}

// Clears the whole buffer with a colour, as the plug-in renders at an update.
void render(const GLWindowlessContext& context, float red, float green, float blue)
{
    // The caller's current context is put back at the end. A failed assertion here returns from
    // this helper only, and the calling test goes on.
    AGLContext previous = aglGetCurrentContext();
    ASSERT_TRUE(aglSetCurrentContext(context.aglContext()));
    // Both functions are looked up by name, and decltype of the GL/gl.h declaration supplies the
    // pointer type for the cast.
    reinterpret_cast<decltype(&glClearColor)>(VNLGLGetProcAddress("glClearColor"))(red, green, blue, 1);
    reinterpret_cast<decltype(&glClear)>(VNLGLGetProcAddress("glClear"))(GL_COLOR_BUFFER_BIT);
    aglSetCurrentContext(previous);
}

TEST(GLWindowlessContext, MadeWithAZeroedBufferOfTheViewsSize)
{
    // Fractions are cut off: 200.7 x 100.2 gives 200 x 100 pixels. At 4 bytes a pixel a row takes
    // 800 bytes and the whole buffer 80000.
    auto context = GLWindowlessContext::create({200.7, 100.2});
    ASSERT_TRUE(context);
    const Buffer buffer = bufferOf(*context);
    EXPECT_EQ(buffer.width, 200);
    EXPECT_EQ(buffer.height, 100);
    GLint rowBytes = 0;
    CGLGetOffScreen(context->cglContext(), nullptr, nullptr, &rowBytes, nullptr);
    EXPECT_EQ(rowBytes, 800);
    EXPECT_TRUE(allZero(buffer.base, 80000)) << "never heap contents";
    // Each output is optional, so a caller may ask just whether a buffer is there.
    EXPECT_TRUE(context->offscreenBuffer(nullptr, nullptr, nullptr));

    // A width of 0.5 holds no whole pixel and is refused like a height of 0, a negative size or
    // one above the maximum.
    for (NSSize refused : {NSSize{0.5, 10}, NSSize{10, 0}, NSSize{VNL_GL_MAX_DIMENSION + 1, 10}, NSSize{-5, -5}})
        EXPECT_FALSE(GLWindowlessContext::create(refused)) << refused.width << " x " << refused.height;
}

TEST(GLWindowlessContext, ReshapeReplacesTheBufferOnlyWhenTheWholePixelSizeChanges)
{
    auto context = GLWindowlessContext::create({200, 100});
    ASSERT_TRUE(context);
    render(*context, 1, 0, 0);
    const Buffer first = bufferOf(*context);

    // 200.5 x 100.75 is still 200 x 100 whole pixels, so the same memory must stay, with the red
    // already rendered into it.
    EXPECT_TRUE(context->reshape({200.5, 100.75})) << "moved by a fraction of a pixel";
    EXPECT_EQ(bufferOf(*context).base, first.base);
    // A pixel lies in memory as blue, green, red, alpha, so offset 2 is the red byte of the first
    // pixel.
    EXPECT_EQ(static_cast<const unsigned char*>(first.base)[2], 0xFF) << "the picture is kept";

    struct Case {
        NSSize bounds;
        bool fits;
        int width, height;
    };
    const Case refused[] = {
        {{VNL_GL_MAX_DIMENSION + 1, 100}, false, 200, 100},
        {{0, 100}, false, 200, 100},
    };
    // A refused size must leave the context usable as it was, so the expected width is the old 200
    // and not the one asked for.
    for (const Case& c : refused) {
        EXPECT_EQ(context->reshape(c.bounds), c.fits) << c.bounds.width;
        const Buffer kept = bufferOf(*context);
        EXPECT_EQ(kept.base, first.base) << "the old buffer stays attached";
        EXPECT_EQ(kept.width, c.width);
    }

    ASSERT_TRUE(context->reshape({300, 50}));
    const Buffer resized = bufferOf(*context);
    EXPECT_EQ(resized.width, 300);
    EXPECT_EQ(resized.height, 50);
    EXPECT_TRUE(allZero(resized.base, 4 * 300 * 50));
    render(*context, 0, 0, 1);
    // Offset 59996 is the blue byte of the last of the 15000 pixels, so the clear must have
    // reached the end of the new size.
    EXPECT_EQ(static_cast<const unsigned char*>(resized.base)[4 * 300 * 50 - 4], 0xFF) << "the context renders into the new buffer";
}

TEST(GLWindowlessContext, ThePictureStaysTheSameUntilThePlugInRendersAgain)
{
    auto context = GLWindowlessContext::create({40, 20});
    ASSERT_TRUE(context);
    render(*context, 1, 0, 0);
    const NSRect dirty = NSMakeRect(0, 0, 40, 20);
    for (int draw = 0; draw < 2; ++draw) {
        auto image = context->imageForDrawingInRect(dirty);
        ASSERT_TRUE(image);
        // A fresh canvas each round means the second draw has to bring the full picture again,
        // although nothing was rendered in between.
        Canvas view(40, 20);
        view.flipToYUp();
        image->drawInRectFromRectOperationFraction(view.context(), dirty, dirty, NSCompositeSourceOver, 1.0);
        EXPECT_EQ(view.pixel(5, 5), 0xFFFF0000u) << "draw " << draw << ": red, not red and blue swapped";
    }
    render(*context, 0, 1, 0);
    // The green clear filled the whole buffer, but only the 10 x 10 dirty part is taken over into
    // the image; the rest is still red from the first calls.
    auto image = context->imageForDrawingInRect(NSMakeRect(0, 0, 10, 10));
    Canvas view(40, 20);
    view.flipToYUp();
    image->drawInRectFromRectOperationFraction(view.context(), dirty, dirty, NSCompositeCopy, 1.0);
    EXPECT_EQ(view.pixel(5, 5), 0xFF00FF00u) << "converted again under the dirty rectangle";
    EXPECT_EQ(view.pixel(15, 15), 0xFFFF0000u) << "outside it the last picture stays";
}

TEST(GLWindowlessContext, ABufferThePlugInAttachedIsNeitherShownNorFreed)
{
    auto context = GLWindowlessContext::create({40, 20});
    ASSERT_TRUE(context);
    // 10 x 10 pixels of 4 bytes make 400 bytes, with 40 to a row.
    std::vector<unsigned char> own(4 * 10 * 10);
    ASSERT_EQ(CGLSetOffScreen(context->cglContext(), 10, 10, 40, own.data()), kCGLNoError);
    EXPECT_FALSE(context->imageForDrawingInRect(NSMakeRect(0, 0, 10, 10)));
    // Resetting by hand ends the context while own is still alive; at the end of the scope own,
    // declared later, would go first.
    context.reset(); // must free only its own memory (the sanitizer tree reports anything else)
    EXPECT_EQ(own.size(), 400u);
}

} // namespace
