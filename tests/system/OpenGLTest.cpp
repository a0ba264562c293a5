// The OpenGL stand-ins used as a Mac OpenGL plug-in uses them: a pixel format, a context, a buffer
// or a window's port to render into, gl* functions from the library the stand-ins opened.
#include <Vantorel/System/AGL.h>
#include <Vantorel/System/CGL.h>
#include <Vantorel/System/OpenGLLibrary.h>

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A size name is followed by its value, while flags such as AGL_RGBA stand alone; AGL_NONE ends
// the list.
const GLint kWindowedAttributes[] = {AGL_RGBA, AGL_RED_SIZE, 8, AGL_GREEN_SIZE, 8, AGL_BLUE_SIZE, 8, AGL_ALPHA_SIZE, 8,
                                     AGL_DEPTH_SIZE, 32, AGL_WINDOW, AGL_ACCELERATED, AGL_NONE};
// Asks for the same colours and depth, but with AGL_OFFSCREEN in place of the window and
// acceleration flags.
const GLint kWindowlessAttributes[] = {AGL_RGBA, AGL_RED_SIZE, 8, AGL_GREEN_SIZE, 8, AGL_BLUE_SIZE, 8, AGL_ALPHA_SIZE, 8,
                                       AGL_DEPTH_SIZE, 32, AGL_OFFSCREEN, AGL_NONE};

using Pixel = std::array<uint8_t, 4>; // B, G, R, A
// In this byte order the 255 of red stands third and that of blue first.
constexpr Pixel kRed = {0, 0, 255, 255}, kGreen = {0, 255, 0, 255}, kBlue = {255, 0, 0, 255};

// The gl* functions a plug-in takes from the library the stand-ins opened.
struct GL {
    // The lookups run when a GL object is made, and a name the library lacks leaves a null
    // pointer. The headers supply the types alone; calls go through these pointers.
    decltype(&glClearColor) clearColor = fn<decltype(&glClearColor)>("glClearColor");
    decltype(&glClear) clear = fn<decltype(&glClear)>("glClear");
    decltype(&glEnable) enable = fn<decltype(&glEnable)>("glEnable");
    decltype(&glDisable) disable = fn<decltype(&glDisable)>("glDisable");
    decltype(&glScissor) scissor = fn<decltype(&glScissor)>("glScissor");
    decltype(&glViewport) viewport = fn<decltype(&glViewport)>("glViewport");
    decltype(&glGetIntegerv) getIntegerv = fn<decltype(&glGetIntegerv)>("glGetIntegerv");

    template <class F>
    static F fn(const char* name)
    {
        return reinterpret_cast<F>(VNLGLGetProcAddress(name));
    }
    // Colours a rectangle without drawing any geometry. glClear ignores the viewport but keeps to
    // the scissor box, so the box sets the area; y counts from the bottom row.
    void fill(const Pixel& p, int x, int y, int width, int height) const
    {
        enable(GL_SCISSOR_TEST);
        scissor(x, y, width, height);
        // glClearColor takes red, green, blue, alpha, so the indexes run 2, 1, 0, 3. kRed becomes
        // 1, 0, 0, 1.
        clearColor(p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f);
        clear(GL_COLOR_BUFFER_BIT);
        // Left enabled, the box would also confine whatever is cleared next.
        disable(GL_SCISSOR_TEST);
    }
};

struct Buffer {
    // 0xAB marks bytes that nothing has written. With a width of 200 and a padding of 16 a row
    // takes 816 bytes. The members are initialised in the order they are declared, so rowBytes
    // must stay declared before bytes.
    Buffer(int w, int h, int padding = 0) : width(w), height(h), rowBytes(4 * w + padding), bytes(size_t(rowBytes) * h, 0xAB) { }
    // Here y counts from the top row, opposite to GL's. The position is not checked, so it must
    // lie inside the buffer.
    Pixel at(int x, int y) const
    {
        Pixel p;
        std::memcpy(p.data(), &bytes[size_t(y) * rowBytes + 4 * x], 4);
        return p;
    }
    int width, height, rowBytes;
    std::vector<uint8_t> bytes;
};

// The format is needed just to create the context and is released at once. The caller owns the
// context; null means that the format or the context was refused.
AGLContext makeContext(const GLint* attributes)
{
    AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, attributes);
    if (!format)
        return nullptr;
    AGLContext context = aglCreateContext(format, nullptr);
    aglDestroyPixelFormat(format);
    return context;
}

CGLContextObj cglOf(AGLContext context)
{
    void* cgl = nullptr;
    EXPECT_TRUE(aglGetCGLContext(context, &cgl));
    return static_cast<CGLContextObj>(cgl);
}

// Ports stand for windows: the drawable procedure answers the buffer registered for a port.
std::map<AGLDrawable, Buffer*>& portBuffers()
{
    // Holds borrowed pointers to buffers that live in the test bodies, which is why SetUp empties
    // it before each test.
    static std::map<AGLDrawable, Buffer*> buffers;
    return buffers;
}

Boolean portPixels(AGLDrawable drawable, VNLGLSurface* surface)
{
    // The map is read at each call, so a test resizes a window by putting another buffer under the
    // same port. False means that the port has no pixels.
    auto found = portBuffers().find(drawable);
    if (found == portBuffers().end())
        return false;
    *surface = {found->second->bytes.data(), found->second->width, found->second->height, found->second->rowBytes};
    return true;
}

// The address of a distinct byte serves as a handle that is unique and not null. The number must
// be 0 to 3.
AGLDrawable fakePort(int number)
{
    static char ports[4];
    return reinterpret_cast<AGLDrawable>(&ports[number]);
}

class OpenGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousDrawableProc_ = VNLSetGLDrawableProc(portPixels);
        portBuffers().clear();
    }
    void TearDown() override
    {
        // Nothing is current when the contexts are destroyed, and the drawable procedure is put
        // back after that. The last read of the error clears it, so the next test does not inherit
        // it.
        aglSetCurrentContext(nullptr);
        for (AGLContext context : contexts_)
            aglDestroyContext(context);
        // The setter answers the procedure it replaces, so this also checks that portPixels was
        // still installed.
        EXPECT_EQ(VNLSetGLDrawableProc(previousDrawableProc_), portPixels);
        VNLSetOpenGLLibraryPath(nullptr);
        aglGetError();
    }
    // Remembers the context so that TearDown destroys it, even when an assertion ends the test
    // early.
    AGLContext context(const GLint* attributes)
    {
        AGLContext made = makeContext(attributes);
        if (made)
            contexts_.push_back(made);
        return made;
    }
    std::vector<AGLContext> contexts_;
    VNLGLDrawableProc previousDrawableProc_ = nullptr;
};

TEST_F(OpenGL, WindowlessContextRendersIntoItsBufferTopRowFirstAsBGRA)
{
    AGLContext agl = context(kWindowlessAttributes);
    ASSERT_TRUE(agl);
    Buffer buffer(200, 100, 16);
    CGLContextObj cgl = cglOf(agl);
    ASSERT_EQ(CGLSetOffScreen(cgl, buffer.width, buffer.height, buffer.rowBytes, buffer.bytes.data()), kCGLNoError);
    ASSERT_TRUE(aglSetCurrentContext(agl));
    EXPECT_EQ(aglGetCurrentContext(), agl);
    EXPECT_EQ(CGLGetCurrentContext(), cgl);

    GL gl;
    // Checked before use, since a failed lookup would otherwise be a call through null.
    ASSERT_TRUE(gl.clear && gl.scissor && gl.getIntegerv);
    gl.viewport(0, 0, 200, 100);
    gl.fill(kRed, 0, 0, 200, 100);
    gl.fill(kGreen, 10, 20, 30, 40); // GL's y runs up from the bottom row
    gl.fill(kBlue, 0, 99, 1, 1);     // the top left pixel
    GLint viewport[4] = {};
    gl.getIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 200);
    ASSERT_EQ(CGLFlushDrawable(cgl), kCGLNoError);

    EXPECT_EQ(buffer.at(0, 0), kBlue);
    EXPECT_EQ(buffer.at(1, 0), kRed);
    // The green area covers columns 10 to 39 and GL rows 20 to 59. Counted from the top these are
    // rows 40 to 79, so row 80 and column 40 are red again.
    EXPECT_EQ(buffer.at(10, 100 - 60), kGreen) << "top left of the green area";
    EXPECT_EQ(buffer.at(39, 100 - 21), kGreen) << "bottom right of the green area";
    EXPECT_EQ(buffer.at(40, 100 - 21), kRed);
    EXPECT_EQ(buffer.at(10, 100 - 20), kRed);
    // A row has 200 * 4 = 800 bytes of pixels, so byte 800 is the first of the padding. The check
    // below it takes the very last byte of the last row's padding.
    EXPECT_EQ(buffer.bytes[800], 0xAB) << "the padding after each row is not written";
    EXPECT_EQ(buffer.bytes[size_t(buffer.rowBytes) * 100 - 1], 0xAB);

    GLsizei width = 0, height = 0;
    GLint rowBytes = 0;
    void* base = nullptr;
    ASSERT_EQ(CGLGetOffScreen(cgl, &width, &height, &rowBytes, &base), kCGLNoError);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    EXPECT_EQ(rowBytes, 816);
    EXPECT_EQ(base, buffer.bytes.data());
}

TEST_F(OpenGL, WindowedContextRendersIntoItsPortAndFollowsItsResize)
{
    AGLContext agl = context(kWindowedAttributes);
    ASSERT_TRUE(agl);
    Buffer small(20, 10), large(40, 30);
    portBuffers()[fakePort(0)] = &small;
    ASSERT_TRUE(aglSetDrawable(agl, fakePort(0)));
    ASSERT_TRUE(aglSetCurrentContext(agl));
    GL gl;
    gl.fill(kGreen, 0, 0, 20, 10);
    aglSetCurrentContext(nullptr); // leaving a context completes its rendering
    EXPECT_EQ(small.at(19, 9), kGreen);

    // The same port now answers a larger buffer, as a window does after a resize. aglUpdateContext
    // is what the test calls to have the context take it up.
    portBuffers()[fakePort(0)] = &large;
    ASSERT_TRUE(aglSetCurrentContext(agl));
    ASSERT_TRUE(aglUpdateContext(agl));
    gl.fill(kBlue, 0, 0, 40, 30);
    CGLFlushDrawable(cglOf(agl));
    EXPECT_EQ(large.at(39, 29), kBlue);
    EXPECT_EQ(small.at(0, 0), kGreen) << "the old port buffer is left alone";

    // Neither starting value is zero or null, so the checks show that the call wrote both.
    GLsizei width = -1;
    void* base = &width;
    EXPECT_EQ(CGLGetOffScreen(cglOf(agl), &width, nullptr, nullptr, &base), kCGLNoError);
    EXPECT_EQ(width, 0) << "a windowed context has no off-screen buffer";
    EXPECT_EQ(base, nullptr);

    // No buffer is registered for port 1, so portPixels answers false.
    EXPECT_FALSE(aglSetDrawable(agl, fakePort(1))) << "a port without pixels";
    EXPECT_EQ(aglGetError(), GLenum(AGL_BAD_DRAWABLE));
    EXPECT_EQ(aglGetError(), GLenum(AGL_NO_ERROR)) << "reading the error clears it";
    // A null drawable takes the port away from the context while both buffers are still alive.
    EXPECT_TRUE(aglSetDrawable(agl, nullptr));
}

TEST_F(OpenGL, EachContextKeepsItsPixelsAcrossSwitches)
{
    AGLContext a = context(kWindowlessAttributes), b = context(kWindowlessAttributes);
    ASSERT_TRUE(a && b);
    Buffer bufferA(8, 8), bufferB(8, 8);
    ASSERT_EQ(CGLSetOffScreen(cglOf(a), 8, 8, 32, bufferA.bytes.data()), kCGLNoError);
    ASSERT_EQ(CGLSetOffScreen(cglOf(b), 8, 8, 32, bufferB.bytes.data()), kCGLNoError);
    GL gl;
    ASSERT_TRUE(aglSetCurrentContext(a));
    gl.fill(kRed, 0, 0, 8, 8);
    ASSERT_TRUE(aglSetCurrentContext(b));
    gl.fill(kBlue, 0, 0, 8, 8);
    ASSERT_TRUE(aglSetCurrentContext(a));
    // One pixel in GL's bottom left corner, which is row 7 from the top. The rest of the buffer
    // has to keep the red from before the switch to b.
    gl.fill(kGreen, 0, 0, 1, 1);
    // Leaving the context completes its rendering, so the buffers can be read without a flush.
    ASSERT_TRUE(aglSetCurrentContext(nullptr));
    EXPECT_EQ(aglGetCurrentContext(), nullptr);
    EXPECT_EQ(bufferA.at(1, 1), kRed);
    EXPECT_EQ(bufferA.at(0, 7), kGreen);
    EXPECT_EQ(bufferB.at(0, 7), kBlue);

    // A new buffer for the current context takes effect at once.
    Buffer bigger(16, 4);
    ASSERT_TRUE(aglSetCurrentContext(a));
    // The context is already current and is not made current again. The pixels go to the new
    // buffer, and the old one has to stay red.
    ASSERT_EQ(CGLSetOffScreen(cglOf(a), 16, 4, 64, bigger.bytes.data()), kCGLNoError);
    gl.fill(kBlue, 0, 0, 16, 4);
    CGLFlushDrawable(cglOf(a));
    EXPECT_EQ(bigger.at(15, 3), kBlue);
    EXPECT_EQ(bufferA.at(1, 1), kRed);

    ASSERT_TRUE(aglDestroyContext(a));
    // a was made first, so it is the first entry. It has to go from the list, or TearDown would
    // destroy it a second time.
    contexts_.erase(contexts_.begin());
    EXPECT_EQ(aglGetCurrentContext(), nullptr) << "destroying the current context leaves none current";
}

TEST_F(OpenGL, PixelFormatsMetAndRefused)
{
    struct Case {
        const char* name;
        std::vector<GLint> attributes;
        bool made;
        // A format that cannot be met is not an error: 16-bit red gives null with AGL_NO_ERROR. An
        // attribute that is not known gives null with AGL_BAD_ATTRIBUTE.
        GLenum error;
    };
    // In the last list AGL_NONE stands where the value of AGL_RED_SIZE belongs. It still has to
    // end the list, because the array has nothing after it to read.
    const Case cases[] = {
        {"windowed list", {std::begin(kWindowedAttributes), std::end(kWindowedAttributes)}, true, AGL_NO_ERROR},
        {"windowless list", {std::begin(kWindowlessAttributes), std::end(kWindowlessAttributes)}, true, AGL_NO_ERROR},
        {"stencil and double buffer", {AGL_RGBA, AGL_DOUBLEBUFFER, AGL_STENCIL_SIZE, 8, AGL_DEPTH_SIZE, 16, AGL_NONE}, true, AGL_NO_ERROR},
        {"no RGBA", {AGL_RED_SIZE, 8, AGL_NONE}, false, AGL_NO_ERROR},
        {"16-bit red", {AGL_RGBA, AGL_RED_SIZE, 16, AGL_NONE}, false, AGL_NO_ERROR},
        {"48-bit depth", {AGL_RGBA, AGL_DEPTH_SIZE, 48, AGL_NONE}, false, AGL_NO_ERROR},
        {"negative size", {AGL_RGBA, AGL_DEPTH_SIZE, -1, AGL_NONE}, false, AGL_NO_ERROR},
        {"unknown attribute", {AGL_RGBA, 999, AGL_NONE}, false, AGL_BAD_ATTRIBUTE},
        {"list ends after a size name", {AGL_RGBA, AGL_RED_SIZE, AGL_NONE}, true, AGL_NO_ERROR},
    };
    for (const Case& c : cases) {
        // Clears what an earlier case may have left, so the error read below belongs to this case.
        aglGetError();
        AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, c.attributes.data());
        EXPECT_EQ(format != nullptr, c.made) << c.name;
        EXPECT_EQ(aglGetError(), c.error) << c.name;
        // Reached with null for the refused formats as well.
        aglDestroyPixelFormat(format);
    }
    EXPECT_FALSE(aglChoosePixelFormat(nullptr, 0, nullptr));
    EXPECT_EQ(aglGetError(), GLenum(AGL_BAD_ATTRIBUTE));
    EXPECT_FALSE(aglCreateContext(nullptr, nullptr));
    EXPECT_EQ(aglGetError(), GLenum(AGL_BAD_PIXELFMT));
}

TEST_F(OpenGL, BadBuffersAndContextsAreRefusedAndTheOldBufferStays)
{
    AGLContext agl = context(kWindowlessAttributes);
    ASSERT_TRUE(agl);
    CGLContextObj cgl = cglOf(agl);
    Buffer buffer(10, 10);
    // This buffer has to survive every refusal that follows.
    ASSERT_EQ(CGLSetOffScreen(cgl, 10, 10, 40, buffer.bytes.data()), kCGLNoError);
    struct Case {
        const char* name;
        GLsizei width, height;
        GLint rowBytes;
        bool base;
        CGLError error;
    };
    // Each case breaks one rule. Ten pixels need 40 bytes: 36 is too short, and 42 is long enough
    // but not a multiple of 4. The width beyond the limit comes with a matching row length, so the
    // width alone is to blame.
    const Case cases[] = {
        {"zero width", 0, 10, 40, true, kCGLBadValue},
        {"negative height", 10, -1, 40, true, kCGLBadValue},
        {"beyond the renderer", VNL_GL_MAX_DIMENSION + 1, 1, 4 * (VNL_GL_MAX_DIMENSION + 1), true, kCGLBadValue},
        {"rows too short", 10, 10, 36, true, kCGLBadValue},
        {"rows not whole pixels", 10, 10, 42, true, kCGLBadValue},
        {"no memory", 10, 10, 40, false, kCGLBadAddress},
    };
    std::vector<uint8_t> other(400);
    for (const Case& c : cases) {
        EXPECT_EQ(CGLSetOffScreen(cgl, c.width, c.height, c.rowBytes, c.base ? other.data() : nullptr), c.error) << c.name;
        void* base = nullptr;
        // Asks the context for its buffer again; a refusal must not have replaced or dropped the
        // first one.
        CGLGetOffScreen(cgl, nullptr, nullptr, nullptr, &base);
        EXPECT_EQ(base, buffer.bytes.data()) << c.name;
    }

    // Pointers that are no live context, a plug-in's mistake or malice, are answered, not followed.
    alignas(16) static char notAContext[256];
    // The memory is readable, so following the pointer might not crash. The error codes are what
    // show that it was recognised as no context.
    auto* bogus = reinterpret_cast<AGLContext>(notAContext);
    EXPECT_EQ(CGLSetOffScreen(reinterpret_cast<CGLContextObj>(notAContext), 10, 10, 40, other.data()), kCGLBadContext);
    EXPECT_EQ(CGLSetCurrentContext(reinterpret_cast<CGLContextObj>(notAContext)), kCGLBadContext);
    EXPECT_FALSE(aglSetCurrentContext(bogus));
    EXPECT_FALSE(aglDestroyContext(bogus));
    EXPECT_EQ(aglGetError(), GLenum(AGL_BAD_CONTEXT));
    EXPECT_FALSE(aglGetCGLContext(agl, nullptr));

    // Made without the fixture's context(), so it is not in contexts_ and TearDown does not
    // destroy it again.
    AGLContext destroyed = makeContext(kWindowlessAttributes);
    ASSERT_TRUE(aglDestroyContext(destroyed));
    EXPECT_FALSE(aglDestroyContext(destroyed)) << "a second destroy";
    EXPECT_FALSE(aglUpdateContext(destroyed));
}

TEST_F(OpenGL, APlugInCannotMakeContextsWithoutBound)
{
    AGLPixelFormat format = aglChoosePixelFormat(nullptr, 0, kWindowlessAttributes);
    ASSERT_TRUE(format);
    // Keeps the message about the limit out of the test's output so that it can be searched.
    testing::internal::CaptureStderr();
    AGLContext made = nullptr;
    // The loop ends at the first refused context and leaves null in made. The bound of 1000 makes
    // the test fail, not run on, if there is no limit.
    for (int i = 0; i < 1000 && (made = aglCreateContext(format, nullptr)); ++i)
        contexts_.push_back(made);
    const std::string log = testing::internal::GetCapturedStderr();
    aglDestroyPixelFormat(format);
    EXPECT_FALSE(made);
    EXPECT_EQ(aglGetError(), GLenum(AGL_BAD_ALLOC));
    // The limit is on live contexts, so the count comes out right only if no context is left over
    // from elsewhere in the process.
    EXPECT_EQ(contexts_.size(), size_t(VNL_GL_MAX_CONTEXTS));
    EXPECT_NE(log.find("contexts live already"), std::string::npos) << log;
}

TEST_F(OpenGL, AMissingLibraryFailsEachCallAndLogsOnce)
{
    struct Case {
        const char* name;
        std::string path;
        const char* logged;
    };
    // The first path cannot be opened at all. The second has to name a library that is installed
    // and opens but lacks the OSMesa functions, so the case depends on where the system keeps it.
    const Case cases[] = {
        {"no such file", "/nonexistent/libOSMesa.so.8", "cannot open the OpenGL library"},
        {"another library", "/usr/lib/x86_64-linux-gnu/libz.so.1", "has no OSMesaCreateContextExt"},
    };
    for (const Case& c : cases) {
        VNLSetOpenGLLibraryPath(c.path.c_str());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(aglChoosePixelFormat(nullptr, 0, kWindowlessAttributes)) << c.name;
        EXPECT_EQ(aglGetError(), GLenum(AGL_BAD_MODULE)) << c.name;
        EXPECT_FALSE(aglChoosePixelFormat(nullptr, 0, kWindowedAttributes)) << c.name;
        EXPECT_FALSE(VNLGLGetProcAddress("OSMesaCreateContextExt")) << c.name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ": " << log;
        // Three calls fail but a single line is logged, so the failure is remembered and not
        // reported anew by each call.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.name << ": " << log;
    }
    // Null goes back to the default library, which has to open although the two attempts before it
    // failed.
    VNLSetOpenGLLibraryPath(nullptr);
    EXPECT_TRUE(context(kWindowlessAttributes)) << "the default library again";
}

TEST_F(OpenGL, APlugInReachesTheSameLibraryByItsPath)
{
    ASSERT_TRUE(context(kWindowlessAttributes));
    // With RTLD_NOLOAD the call gives a handle only if the library is already in the process. The
    // handle still counts as a reference, so it is closed again.
    void* handle = dlopen(VNLOpenGLLibraryPath(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(handle) << "the stand-ins opened it";
    // Equal addresses show that both ways lead to one loaded copy, not to two with separate state.
    EXPECT_EQ(dlsym(handle, "glClear"), VNLGLGetProcAddress("glClear"));
    dlclose(handle);
    EXPECT_FALSE(VNLGLGetProcAddress("NoSuchFunction"));
    EXPECT_FALSE(VNLGLGetProcAddress(nullptr));
}

} // namespace
