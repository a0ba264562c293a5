#include "host/GLViewport.h"
#include "host/GLWindowedContext.h"

#include <Vantorel/System/OpenGLLibrary.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// The child window's port: its pixels, as the QuickDraw ports will answer a window's backing store.
struct Port {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    std::array<unsigned char, 4> at(int x, int y) const
    {
        std::array<unsigned char, 4> p;
        std::memcpy(p.data(), &pixels[(size_t(y) * width + x) * 4], 4);
        return p;
    }
};
Port* childPort;

Boolean portPixels(AGLDrawable drawable, VNLGLSurface* surface)
{
    if (!childPort || drawable != reinterpret_cast<AGLDrawable>(childPort))
        return false;
    *surface = {childPort->pixels.data(), childPort->width, childPort->height, 4 * childPort->width};
    return true;
}

class GLWindowed : public ::testing::Test {
protected:
    void SetUp() override { previous_ = VNLSetGLDrawableProc(portPixels); }
    void TearDown() override
    {
        VNLSetGLDrawableProc(previous_);
        childPort = nullptr;
    }
    VNLGLDrawableProc previous_ = nullptr;
};

template <class F>
F gl(const char* name)
{
    return reinterpret_cast<F>(VNLGLGetProcAddress(name));
}

TEST_F(GLWindowed, APlugInsScissoredPaintLandsInTheChildWindowThroughTheViewport)
{
    // A 200 x 100 view whose upper half is visible: the child window is 200 x 50.
    Port port{200, 50, std::vector<unsigned char>(4 * 200 * 50, 0)};
    childPort = &port;
    auto context = GLWindowedContext::create();
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->cglContext());
    void* base = &port;
    CGLGetOffScreen(context->cglContext(), nullptr, nullptr, nullptr, &base);
    EXPECT_EQ(base, nullptr) << "a windowed context has no off-screen buffer";
    ASSERT_TRUE(context->attachToPort(reinterpret_cast<AGLDrawable>(&port)));

    const GLPixelRect viewport = GLViewport::windowedViewport(NSMakeRect(0, 0, 200, 100), NSMakeRect(0, 0, 200, 50), 200, 100);
    ASSERT_EQ(viewport, (GLPixelRect{0, -50, 200, 100}));
    ASSERT_TRUE(aglSetCurrentContext(context->aglContext()));
    // The plug-in paints in its own view's GL coordinates, offset by the viewport it was given:
    // blue over the view's top 10 rows (GL y 90..100), red over the view's bottom half (GL y 0..50).
    auto scissor = gl<decltype(&glScissor)>("glScissor");
    auto clearColor = gl<decltype(&glClearColor)>("glClearColor");
    auto clear = gl<decltype(&glClear)>("glClear");
    gl<decltype(&glEnable)>("glEnable")(GL_SCISSOR_TEST);
    scissor(viewport.x, viewport.y + 90, 200, 10);
    clearColor(0, 0, 1, 1);
    clear(GL_COLOR_BUFFER_BIT);
    scissor(viewport.x, viewport.y + 0, 200, 50);
    clearColor(1, 0, 0, 1);
    clear(GL_COLOR_BUFFER_BIT);
    aglSetCurrentContext(nullptr);

    using Pixel = std::array<unsigned char, 4>;
    EXPECT_EQ(port.at(0, 0), (Pixel{0xFF, 0, 0, 0xFF})) << "the view's top row is the child's top row";
    EXPECT_EQ(port.at(199, 9), (Pixel{0xFF, 0, 0, 0xFF}));
    EXPECT_EQ(port.at(0, 10), (Pixel{0, 0, 0, 0})) << "below the blue band, above the hidden red half";
    EXPECT_EQ(port.at(0, 49), (Pixel{0, 0, 0, 0}));

    // The child window grows to the whole view: after update() the context draws into all of it.
    port.height = 100;
    port.pixels = std::vector<unsigned char>(4 * 200 * 100, 0); // a new backing store; the old one is gone
    context->update();
    ASSERT_TRUE(aglSetCurrentContext(context->aglContext()));
    clearColor(0, 1, 0, 1);
    scissor(0, 0, 200, 100);
    clear(GL_COLOR_BUFFER_BIT);
    aglSetCurrentContext(nullptr);
    EXPECT_EQ(port.at(199, 99), (Pixel{0, 0xFF, 0, 0xFF}));
}

TEST_F(GLWindowed, APortWithoutPixelsIsRefused)
{
    auto context = GLWindowedContext::create();
    ASSERT_TRUE(context);
    EXPECT_FALSE(context->attachToPort(reinterpret_cast<AGLDrawable>(&childPort)));
}

} // namespace
