// The fake Flash plug-in's picture (tests/support/FlashPicture.h), painted at every update event
// with the drawing model chosen by the attribute drawing-model=N at NPP_New (the host's default
// without it), and the movie's frame rectangle read from its header.
#include "FakeFlash.h"

#include <Vantorel/System/CoreGraphics.h>
#include <Vantorel/System/QuickDraw.h>

#include <cstdlib>
#include <vector>

namespace FakeFlash {

namespace {

using flashpicture::TwipsRect;

// Pixel spans [start, end) along one axis whose centres fall in the same cell (or all outside).
std::vector<std::pair<int, int>> spans(int n, int32_t seenFrom, int32_t seenTo, int32_t frameFrom, int32_t frameTo)
{
    std::vector<std::pair<int, int>> out;
    // The out.empty() test makes the first pixel open a span whatever its cell, so out.back() is
    // never reached on an empty vector and the starting value decides nothing.
    int64_t previous = -2;
    for (int i = 0; i < n; ++i) {
        const int64_t cell = flashpicture::cellAt(flashpicture::twipsAt(i, n, seenFrom, seenTo), frameFrom, frameTo);
        if (cell != previous || out.empty())
            out.emplace_back(i, i + 1);
        else
            out.back().second = i + 1;
        previous = cell;
    }
    return out;
}

// Calls fill(x, y, w, h, colour) once per run of equal cells, in the window's own coordinates.
template <class Fill>
void paintWith(int width, int height, const TwipsRect& frame, const std::optional<TwipsRect>& zoom, Fill fill)
{
    // An empty or inverted zoom rectangle counts as no zoom, and the whole frame is seen. colourAt
    // gets the zoom as given, so spans and colours agree only while both apply the same rule.
    const bool usable = zoom && zoom->right > zoom->left && zoom->bottom > zoom->top;
    const TwipsRect seen = usable ? *zoom : frame;
    for (const auto& [top, bottom] : spans(height, seen.top, seen.bottom, frame.top, frame.bottom))
        for (const auto& [left, right] : spans(width, seen.left, seen.right, frame.left, frame.right))
            fill(left, top, right - left, bottom - top, flashpicture::colourAt(left, top, width, height, frame, zoom));
}

void paintQuickDraw(const NP_Port& np, int width, int height, const TwipsRect& frame, const std::optional<TwipsRect>& zoom)
{
    // The current port is shared by everything that draws with QuickDraw, so the previous one is
    // put back at the end.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(np.port);
    paintWith(width, height, frame, zoom, [](int x, int y, int w, int h, probepattern::Colour c) {
        // Widens 8 bits to 16 by repeating the byte: 0xFF becomes 0xFFFF and 0x80 becomes 0x8080.
        const RGBColor colour{uint16_t(c.red * 0x101), uint16_t(c.green * 0x101), uint16_t(c.blue * 0x101)};
        RGBForeColor(&colour);
        // Rect takes top, left, bottom, right. The casts lose nothing because drawPicture refuses
        // sides over 4096.
        const Rect r{int16_t(y), int16_t(x), int16_t(y + h), int16_t(x + w)};
        PaintRect(&r);
    });
    SetPort(saved);
}

void paintCoreGraphics(const NP_CGContext& cg, int width, int height, const TwipsRect& frame,
                       const std::optional<TwipsRect>& zoom)
{
    // Keeps the fill colour set below from leaking into later drawing in the same context.
    CGContextSaveGState(cg.context);
    paintWith(width, height, frame, zoom, [&cg](int x, int y, int w, int h, probepattern::Colour c) {
        CGContextSetRGBFillColor(cg.context, c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1);
        CGContextFillRect(cg.context, CGRectMake(x, y, w, h));
    });
    CGContextRestoreGState(cg.context);
}

int32_t drawingModelOf(NPP npp)
{
    // If the browser writes no answer, -1 matches neither model in drawPicture and nothing is
    // painted.
    int32_t model = -1;
    kit::browser.getvalue(npp, NPNVpluginDrawingModel, &model);
    return model;
}

// Bits of a byte string read from the most significant bit of its first byte.
struct BitReader {
    const std::string& bytes;
    size_t at = 0;

    // Reads n bits as a two's complement number and moves past them; n = 0 gives 0. There is no
    // bounds check here: the caller must know the bits exist.
    int32_t signedBits(int n)
    {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i, ++at)
            value = value << 1 | ((uint8_t(bytes[at / 8]) >> (7 - at % 8)) & 1);
        // Extends the sign: the five bits 11011 read as 27, and setting all higher bits makes that
        // -5. The limits on n avoid shifts by -1 or 32, which are undefined.
        if (n > 0 && n < 32 && (value >> (n - 1)) & 1)
            value |= ~0u << n;
        return int32_t(value);
    }
};

} // namespace

std::optional<TwipsRect> frameOf(const std::string& afterHeader)
{
    if (afterHeader.empty())
        return std::nullopt;
    // The top five bits give the width of each of the four numbers that follow. A first byte of
    // 0x78 means 15 bits each, so 5 + 60 = 65 bits, and at least 9 bytes are needed.
    const int bits = uint8_t(afterHeader[0]) >> 3;
    if (afterHeader.size() * 8 < size_t(5 + 4 * bits))
        return std::nullopt;
    BitReader reader{afterHeader, 5};
    // The numbers are stored as xMin, xMax, yMin, yMax, while TwipsRect takes both minimums first.
    // Reading into named variables fixes the order of the reads.
    const int32_t xMin = reader.signedBits(bits), xMax = reader.signedBits(bits);
    const int32_t yMin = reader.signedBits(bits), yMax = reader.signedBits(bits);
    return TwipsRect{xMin, yMin, xMax, yMax};
}

void drawingDidCreate(kit::Instance& instance)
{
    const std::optional<std::string> model = instance.attribute("drawing-model");
    if (!model)
        return;
    const long value = std::atol(model->c_str());
    // The number itself travels in the pointer argument, not the address of a variable.
    const NPError error = kit::browser.setvalue(instance.npp, NPPVpluginDrawingModel,
                                                reinterpret_cast<void*>(static_cast<intptr_t>(value)));
    kit::logLine("NPN_SetValue(NPPVpluginDrawingModel, " + std::to_string(value) + ") -> " + std::to_string(error));
}

void drawPicture(kit::Instance& instance)
{
    const NPWindow* window = instance.window;
    if (!window || !window->window || window->width == 0 || window->height == 0 || window->width > 4096
        || window->height > 4096)
        return;
    const State& s = instance.stateAs<State>();
    const TwipsRect frame = s.movieFrame.value_or(flashpicture::defaultFrame);
    std::optional<TwipsRect> zoom;
    if (s.zoomRect)
        zoom = TwipsRect{(*s.zoomRect)[0], (*s.zoomRect)[1], (*s.zoomRect)[2], (*s.zoomRect)[3]};
    const int width = int(window->width), height = int(window->height);
    const int32_t model = drawingModelOf(instance.npp);
    // The model decides what window->window points to, so each cast is valid only under its own
    // model.
    if (model == NPDrawingModelQuickDraw)
        paintQuickDraw(*static_cast<const NP_Port*>(window->window), width, height, frame, zoom);
    else if (model == NPDrawingModelCoreGraphics)
        paintCoreGraphics(*static_cast<const NP_CGContext*>(window->window), width, height, frame, zoom);
}

} // namespace FakeFlash
