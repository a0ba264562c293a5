/*
 * Calls AGL, CGL and OpenGL functions through soft-link binders, which look a function up on first
 * use and keep the result. One test takes an off-screen context through its whole life by way of
 * the binders and compares with the directly linked functions. The other uses binders that cannot
 * resolve and counts what they log, with LogLines standing in as the log's sink.
 */
#include "host/OpenGLFunctions.h"

#include <Vantorel/Cocoa/NSLog.h>
#include <Vantorel/System/OpenGLLibrary.h>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A null handle is what a binder gets when its library cannot be opened.
void* noLibrary()
{
    return nullptr;
}

// Binders of this test only: one whose library could not be opened (the global scope does hold
// aglGetCurrentContext: a lookup in a NULL handle would find it), one for a name its library lacks.
namespace missing {
// The return type given here decides the failure answer: null for a pointer, kCGLBadCodeModule for
// a CGLError and GL_FALSE for a GLboolean.
VANTOREL_SOFT_LINK(noLibrary, AGLContext, aglGetCurrentContext, (), ())
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, CGLError, CGLNoSuchFunction, (CGLContextObj ctx), (ctx))
VANTOREL_SOFT_LINK(OpenGLFunctions::AGLLibrary, GLboolean, aglNoSuchFunction, (AGLContext ctx), (ctx))
}

// The sink captures this object's address, so the object must stay in place while it is installed.
// The destructor puts the previous sink back before the members go, so no line reaches a destroyed
// vector.
class LogLines {
public:
    LogLines()
    {
        previous_ = NSLogSetSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogLines() { NSLogSetSink(previous_); }
    std::vector<std::string> lines;

private:
    NSLogSink previous_;
};

TEST(OpenGLFunctions, BindersReachTheStandInsAndTheRendererOnce)
{
    const GLint attributes[] = {AGL_RGBA, AGL_OFFSCREEN, AGL_NONE};
    AGLPixelFormat format = softLinkaglChoosePixelFormat(nullptr, 0, attributes);
    ASSERT_TRUE(format);
    EXPECT_EQ(reinterpret_cast<void*>(softLinkaglChoosePixelFormat), reinterpret_cast<void*>(&::aglChoosePixelFormat))
        << "after the first call the pointer is the function itself";
    AGLContext context = softLinkaglCreateContext(format, nullptr);
    // The context no longer needs the format it was made from.
    softLinkaglDestroyPixelFormat(format);
    ASSERT_TRUE(context);
    void* cgl = nullptr;
    ASSERT_TRUE(softLinkaglGetCGLContext(context, &cgl));
    std::vector<unsigned char> buffer(4 * 20 * 10);
    // 20 pixels of 4 bytes give rows of 80 bytes, and 10 rows fill the 800-byte buffer.
    ASSERT_EQ(softLinkCGLSetOffScreen(static_cast<CGLContextObj>(cgl), 20, 10, 80, buffer.data()), kCGLNoError);
    GLsizei width = 0;
    ASSERT_EQ(softLinkCGLGetOffScreen(static_cast<CGLContextObj>(cgl), &width, nullptr, nullptr, nullptr), kCGLNoError);
    EXPECT_EQ(width, 20);

    AGLContext before = softLinkaglGetCurrentContext();
    ASSERT_TRUE(softLinkaglSetCurrentContext(context));
    softLinkglViewport(1, 2, 3, 4);
    GLint viewport[4] = {};
    // The viewport is read back through another lookup, so 1, 2, 3, 4 shows that the binder
    // reached the same renderer and current context.
    reinterpret_cast<decltype(&glGetIntegerv)>(VNLGLGetProcAddress("glGetIntegerv"))(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 3, 4})) << "glViewport of the renderer";
    EXPECT_TRUE(softLinkaglUpdateContext(context));
    EXPECT_TRUE(softLinkaglSetCurrentContext(before));
    // The drawable is detached before the context goes; the buffer lives until the end of the test
    // and so outlasts both.
    EXPECT_TRUE(softLinkaglSetDrawable(context, nullptr));
    EXPECT_TRUE(softLinkaglDestroyContext(context));
}

TEST(OpenGLFunctions, AMissingLibraryOrNameAnswersTheFailureValueAndLogsOnce)
{
    const GLint attributes[] = {AGL_RGBA, AGL_OFFSCREEN, AGL_NONE};
    AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, attributes);
    AGLContext context = aglCreateContext(format, nullptr);
    aglDestroyPixelFormat(format);
    // With a real context current, the real aglGetCurrentContext would answer non-null, so a null
    // below can only come from the failure path.
    ASSERT_TRUE(aglSetCurrentContext(context));

    LogLines log;
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(missing::softLinkaglGetCurrentContext(), nullptr) << "not the real function from the global scope";
        EXPECT_EQ(missing::softLinkCGLNoSuchFunction(nullptr), kCGLBadCodeModule);
        EXPECT_EQ(missing::softLinkaglNoSuchFunction(context), GL_FALSE);
    }
    // Two rounds over three binders make six calls but three lines: the second round must add
    // none.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_NE(log.lines[0].find("aglGetCurrentContext: its library could not be opened"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("CGLNoSuchFunction is not in "), std::string::npos) << log.lines[1];
    EXPECT_NE(log.lines[1].find("libVantorelSystem.so"), std::string::npos) << log.lines[1];

    // The context is taken out of use before it is destroyed, so that no dead context stays
    // current for later tests.
    aglSetCurrentContext(nullptr);
    aglDestroyContext(context);
}

} // namespace
