/*
 * Describes and paints into the drawing target a browser lends the plug-in, under the QuickDraw,
 * CoreGraphics or OpenGL model. The model the caller passes decides how the window's untyped
 * pointer is cast, so it must match the record the pointer really leads to. The pattern is laid
 * out once, in paintWith, and a fill function for the model in use does the drawing. QuickDraw
 * painting borrows the global current port and puts the earlier one back. The describing functions
 * return their text and leave the logging to the caller.
 */
#include "ProbeDrawing.h"

#include "../../support/ProbePattern.h"

#include <Vantorel/System/CGL.h>
#include <Vantorel/System/CoreGraphics.h>
#include <Vantorel/System/OpenGLLibrary.h>
#include <Vantorel/System/QuickDraw.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace probedrawing {

namespace {

// The order is top, left, bottom, right, as in Rect itself, unlike the l:t:r:b that
// invalidateRegion reads.
std::string text(const Rect& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," + std::to_string(r.right);
}

// A null pointer gets a fixed word because the text of %p for null differs between C libraries.
std::string address(const void* p)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return p ? buffer : "null";
}

std::string number(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// The read function copies the port's region into a handle made here, which is why it is disposed
// of here. Only the bounding box is reported, so a region with holes or steps logs like a plain
// rectangle.
template <class Read>
std::string regionOf(CGrafPtr port, Read read)
{
    RgnHandle region = NewRgn();
    read(port, region);
    Rect bounds;
    GetRegionBounds(region, &bounds);
    DisposeRgn(region);
    return text(bounds);
}

// Logs "current=port" when the lent port is already the current one; otherwise the address of
// whichever port is.
std::string describeQuickDraw(const NP_Port& np)
{
    GrafPtr current = nullptr;
    GetPort(&current);
    Rect bounds;
    GetPortBounds(np.port, &bounds);
    return "port qd port=" + address(np.port) + " portx=" + std::to_string(np.portx) + " porty=" + std::to_string(np.porty)
        + " current=" + (current == np.port ? "port" : address(current)) + " bounds=" + text(bounds)
        + " clip=" + regionOf(np.port, GetPortClipRegion) + " visible=" + regionOf(np.port, GetPortVisibleRegion);
}

std::string describeCoreGraphics(const NP_CGContext& cg)
{
    const CGAffineTransform m = CGContextGetCTM(cg.context);
    const CGRect clip = CGContextGetClipBoundingBox(cg.context);
    return "port cg context=" + address(cg.context) + " window=" + address(cg.window) + " ctm=" + number(m.a) + ","
        + number(m.b) + "," + number(m.c) + "," + number(m.d) + "," + number(m.tx) + "," + number(m.ty)
        + " clip=" + number(clip.origin.x) + "," + number(clip.origin.y) + "," + number(clip.size.width) + ","
        + number(clip.size.height);
}

// Paints with one fill function: QuickDraw or CoreGraphics, view coordinates either way.
template <class Fill>
void paintWith(int width, int height, int seed, Fill fill)
{
    using namespace probepattern;
    // Edge cells are passed at full size, so they reach past the width or height when that is no
    // multiple of cellSize.
    for (int y = 0; y < height; y += cellSize) {
        for (int x = 0; x < width; x += cellSize)
            fill(x, y, cellSize, cellSize, cellColour(x / cellSize, y / cellSize, seed));
    }
    // The one-unit border comes after the cells because it overwrites their outermost rows and
    // columns.
    fill(0, 0, width, 1, border);
    fill(0, height - 1, width, 1, border);
    fill(0, 0, 1, height, border);
    fill(width - 1, 0, 1, height, border);
}

void paintQuickDrawRect(int x, int y, int w, int h, probepattern::Colour c)
{
    // Multiplying by 0x101 spreads 8 bits over 16, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
    const RGBColor colour{uint16_t(c.red * 0x101), uint16_t(c.green * 0x101), uint16_t(c.blue * 0x101)};
    RGBForeColor(&colour);
    // Rect takes top, left, bottom, right. Each edge is narrowed to 16 bits, so x + w and y + h
    // must stay within 32767.
    const Rect r{int16_t(y), int16_t(x), int16_t(y + h), int16_t(x + w)};
    PaintRect(&r);
}

// RGBForeColor and PaintRect take no port and act on the current one, so np.port has to be made
// current before the first fill.
void paintQuickDraw(const NP_Port& np, int width, int height, int seed)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(np.port);
    paintWith(width, height, seed, paintQuickDrawRect);
    SetPort(saved);
}

void paintCoreGraphics(const NP_CGContext& cg, int width, int height, int seed)
{
    // The saved state brings back the context's own fill colour once the pattern is done.
    CGContextSaveGState(cg.context);
    paintWith(width, height, seed, [&cg](int x, int y, int w, int h, probepattern::Colour c) {
        CGContextSetRGBFillColor(cg.context, c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1);
        CGContextFillRect(cg.context, CGRectMake(x, y, w, h));
    });
    CGContextRestoreGState(cg.context);
}

// gl* functions come from the library the host's contexts render with, as an OpenGL plug-in takes them.
template <class F>
F gl(const char* name)
{
    return reinterpret_cast<F>(VNLGLGetProcAddress(name));
}

std::string describeOpenGL(const NP_GLContext& np)
{
    GLint viewport[4] = {0, 0, 0, 0};
    // glGetIntegerv answers for the current context, so the viewport is asked for only when that
    // is the lent one; otherwise it logs as zeros.
    const bool current = np.context && CGLGetCurrentContext() == np.context;
    if (current) {
        if (auto getIntegerv = gl<decltype(&glGetIntegerv)>("glGetIntegerv"))
            getIntegerv(GL_VIEWPORT, viewport);
    }
    return "port gl context=" + address(np.context) + " window=" + address(np.window)
        + " current=" + (current ? "yes" : "no") + " viewport=" + std::to_string(viewport[0]) + ","
        + std::to_string(viewport[1]) + "," + std::to_string(viewport[2]) + "," + std::to_string(viewport[3]);
}

// Scissored clears, in view coordinates placed through the viewport the host set: GL's rows run
// up from the viewport's bottom.
bool paintOpenGL(const NP_GLContext& np, int width, int height)
{
    auto getIntegerv = gl<decltype(&glGetIntegerv)>("glGetIntegerv");
    auto enable = gl<decltype(&glEnable)>("glEnable");
    auto disable = gl<decltype(&glDisable)>("glDisable");
    auto scissor = gl<decltype(&glScissor)>("glScissor");
    auto clearColor = gl<decltype(&glClearColor)>("glClearColor");
    auto clear = gl<decltype(&glClear)>("glClear");
    auto flush = gl<decltype(&glFlush)>("glFlush");
    // Checked before any GL state changes, so a false answer leaves the context untouched.
    if (!np.context || CGLGetCurrentContext() != np.context || !getIntegerv || !enable || !disable || !scissor
        || !clearColor || !clear || !flush)
        return false;
    GLint viewport[4] = {0, 0, 0, 0};
    getIntegerv(GL_VIEWPORT, viewport);
    // glClear ignores the viewport but obeys the scissor box, which makes each clear a filled
    // rectangle.
    enable(GL_SCISSOR_TEST);
    paintWith(width, height, 0, [&](int x, int y, int w, int h, probepattern::Colour c) {
        // Flips the rows: with height 100, a fill at y 10 of height 1 starts 89 rows above the
        // viewport's bottom.
        scissor(viewport[0] + x, viewport[1] + height - y - h, w, h);
        clearColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1);
        clear(GL_COLOR_BUFFER_BIT);
    });
    disable(GL_SCISSOR_TEST);
    flush();
    return true;
}

} // namespace

std::string describePort(const NPWindow* window, int32_t drawingModel)
{
    if (!window || !window->window)
        return "port none";
    switch (drawingModel) {
    case NPDrawingModelQuickDraw:
        return describeQuickDraw(*static_cast<const NP_Port*>(window->window));
    case NPDrawingModelCoreGraphics:
        return describeCoreGraphics(*static_cast<const NP_CGContext*>(window->window));
    case NPDrawingModelOpenGL:
        return describeOpenGL(*static_cast<const NP_GLContext*>(window->window));
    // An unknown model logs its number, and the window's pointer is not followed.
    default:
        return "port model=" + std::to_string(drawingModel);
    }
}

bool paintPattern(const NPWindow* window, int32_t drawingModel, int seed)
{
    // The 4096 limit also keeps the pattern's coordinates within QuickDraw's 16 bits.
    if (!window || !window->window || window->width > 4096 || window->height > 4096)
        return false;
    const int width = int(window->width), height = int(window->height);
    if (drawingModel == NPDrawingModelQuickDraw)
        paintQuickDraw(*static_cast<const NP_Port*>(window->window), width, height, seed);
    else if (drawingModel == NPDrawingModelCoreGraphics)
        paintCoreGraphics(*static_cast<const NP_CGContext*>(window->window), width, height, seed);
    else if (drawingModel == NPDrawingModelOpenGL)
        return paintOpenGL(*static_cast<const NP_GLContext*>(window->window), width, height);
    return true;
}

// Runs paint with the window's port current, and its width and height.
template <class Paint>
void inPortOf(const NPWindow* window, Paint paint)
{
    // The pointer is taken as an NP_Port with no model to check against, so callers must have a
    // QuickDraw window.
    if (!window || !window->window)
        return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(static_cast<const NP_Port*>(window->window)->port);
    paint(int(window->width), int(window->height));
    SetPort(saved);
}

void paintOutside(const NPWindow* window)
{
    inPortOf(window, [](int width, int height) {
        const probepattern::Colour c = probepattern::cells[0];
        // The right edge is -30000 + 29990 = -10, which leaves a gap of 10 before the port; the
        // rectangle above it ends at -10 likewise.
        paintQuickDrawRect(-30000, -30000, 29990, 60000, c); // left of the port, all the way down
        paintQuickDrawRect(width, -30000, 30000, 60000, c);  // right of it
        paintQuickDrawRect(-30000, -30000, 60000, 29990, c); // above it
        paintQuickDrawRect(-30000, height, 60000, 30000, c); // below it
    });
}

void fillPort(const NPWindow* window)
{
    inPortOf(window, [](int width, int height) { paintQuickDrawRect(0, 0, width, height, probepattern::cells[0]); });
}

std::string invalidateRegion(NPP npp, const NPNetscapeFuncs& browser, int32_t drawingModel, const std::string& arguments)
{
    int l = 0, t = 0, r = 0, b = 0;
    // Numbers that do not parse stay 0: "10:20" gives l=10, t=20, r=0, b=0. The log line repeats
    // the arguments as they were given.
    std::sscanf(arguments.c_str(), "%d:%d:%d:%d", &l, &t, &r, &b);
    if (drawingModel == NPDrawingModelQuickDraw) {
        RgnHandle region = NewRgn();
        SetRectRgn(region, int16_t(l), int16_t(t), int16_t(r), int16_t(b));
        browser.invalidateregion(npp, region);
        DisposeRgn(region);
    } else {
        CGMutablePathRef path = CGPathCreateMutable();
        // CGRectMake wants a size rather than corners: 10:20:110:70 becomes 100 wide and 50 high.
        CGPathAddRect(path, nullptr, CGRectMake(l, t, r - l, b - t));
        // The browser call has a single region parameter, so the path travels through it cast to a
        // RgnHandle.
        browser.invalidateregion(npp, reinterpret_cast<RgnHandle>(path));
        CGPathRelease(path);
    }
    return "NPN_InvalidateRegion(" + arguments + ")";
}

} // namespace probedrawing
