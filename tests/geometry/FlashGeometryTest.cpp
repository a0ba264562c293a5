// The Flash view's zoom, pan and drag geometry: one table of operations on a 550 x 400 pixel movie
// (frame 11000 x 8000 twips, limit 14400 twips beyond it on every side) and on crafted frames
// whose sums and products pass 32 bits.
#include <Vantorel/QZFlashGeometry.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>

// Runs a table of deferred calls into QZFlashGeometry and compares what each gives with an
// expected value. Rectangles, refusals and percentages share one variant, Result, so a single loop
// can check every row and describe both sides when they differ. The rows capture nothing and read
// constants of this namespace, which are initialised in order of definition, so the constants must
// stay above the table. The stream operator sits outside the unnamed namespace because
// argument-dependent lookup has to find it for the rectangle type when googletest prints a
// failure.
std::ostream& operator<<(std::ostream& out, const NPSignedRect& r)
{
    return out << "(top " << r.top.count() << ", left " << r.left.count() << ", bottom " << r.bottom.count()
               << ", right " << r.right.count() << ")";
}

namespace {

using G = QZFlashGeometry;
using Rect = NPSignedRect;

// What an operation gives: a rectangle, nothing (refused), or a percentage.
struct Refused {
    // Holds no data, so two refusals are always equal; comparing variants needs an equality
    // operator on every alternative.
    bool operator==(const Refused&) const = default;
};
using Result = std::variant<Rect, Refused, int32_t>;

// For operations that may refuse: an empty optional becomes Refused, so a row can expect a refusal
// without dereferencing anything.
Result rectOrRefused(const std::optional<Rect>& rect)
{
    return rect ? Result(*rect) : Result(Refused{});
}

// Tries the alternatives in turn; once Rect and Refused are excluded only the percentage is left,
// so the last std::get finds its type.
std::string describe(const Result& result)
{
    if (const Rect* rect = std::get_if<Rect>(&result)) {
        std::ostringstream out;
        out << *rect;
        return out.str();
    }
    if (std::holds_alternative<Refused>(result))
        return "refused";
    return std::to_string(std::get<int32_t>(result)) + " %";
}

// The frame is passed as left, top, right, bottom, whereas Rect::make takes top, left, bottom,
// right: 11000 is the width here and the last argument there.
const G::Rects movie = G::rectsForFrame(0, 0, 11000, 8000);
// In pixels, at 20 twips each: 550 x 20 = 11000 and 400 x 20 = 8000, so this view shows the frame
// at exactly one to one.
const NSSize movieView{550, 400};
const Rect fit = movie.original;

// Feeds each result into the next step, so rounding and limiting add up as they would over
// repeated zooming; zero times gives the rectangle back unchanged.
Rect zoomedOutTimes(int times, Rect r, const Rect& max)
{
    for (int i = 0; i < times; ++i)
        r = G::zoomedOut(r, max);
    return r;
}

// Only for percentages that are accepted, since the optional is dereferenced unchecked; the rows
// for 0 and -50 call zoomedToPercent directly. Without a view the frame is the reference for 100
// %.
Rect percentRect(int32_t percent, const Rect& current, const G::Rects& rects, std::optional<NSSize> view)
{
    return *G::zoomedToPercent(percent, current, rects.original, rects.max, view);
}

// A frame whose edges sit where a crafted header's rectangle can reach.
constexpr int32_t kHuge = 1 << 30;
// Both sides are 2147483647 twips, the largest int32_t. The limit adds 28800 to that, so its sides
// pass 32 bits while its edges still fit.
const G::Rects crafted = G::rectsForFrame(-kHuge, -kHuge, kHuge - 1, kHuge - 1);
// The sides are 4294967295 twips, too large for int32_t, and the edges have no room to grow, so
// the limit is expected to equal the frame.
const G::Rects extreme = G::rectsForFrame(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
// The limit is 49280 x 44160 twips, an area of 2176204800 against 2^31 = 2147483648. The frame's
// 314572800 is 14.45 % of it, which reads as 14.
const G::Rects screen = G::rectsForFrame(0, 0, 20480, 15360);

// The operation is stored as a function, so it runs inside the test and not while the table is
// being initialised.
struct Row {
    const char* name;
    std::function<Result()> run;
    Result expected;
};

// Setting 200 % halves both sides, 11000 x 8000 to 5500 x 4000, but reading back divides areas,
// 88000000 / 22000000, and gives 400. At 300000 % the sides come down to 2 twips, the ratio passes
// 2^31 and the answer stops at INT32_MAX. The steps are not inverses: zooming in trims 15 % of the
// size from each side, zooming out adds 20 %. A drag moves the shown part the opposite way: 10
// pixels to the right take 200 twips off left and right.
const Row rows[] = {
    // The frame and its limit.
    {"frame of 550 x 400", [] { return Result(movie.original); }, Rect::make(0, 0, 8000, 11000)},
    {"limit grown by 14400", [] { return Result(movie.max); }, Rect::make(-14400, -14400, 22400, 25400)},
    {"shown part starts as the frame", [] { return Result(movie.current); }, fit},
    {"one to one in a 275 x 200 view", [] { return Result(G::oneToOneRect(fit, {275, 200})); },
        Rect::make(2000, 2750, 6000, 8250)},
    {"one to one is not limited", [] { return Result(G::oneToOneRect(fit, {2000, 2000})); },
        Rect::make(-16000, -14500, 24000, 25500)},

    // Steps in and out.
    {"zoom in from fit", [] { return Result(G::zoomedIn(fit)); }, Rect::make(1200, 1650, 6800, 9350)},
    {"zoom out from fit", [] { return Result(G::zoomedOut(fit, movie.max)); },
        Rect::make(-1600, -2200, 9600, 13200)},
    {"repeated zoom out ends at the limit", [] { return Result(zoomedOutTimes(8, fit, movie.max)); }, movie.max},
    {"zoom out at the limit stays", [] { return Result(G::zoomedOut(movie.max, movie.max)); }, movie.max},
    {"200 twips square is not shrunk", [] { return Result(G::zoomedIn(Rect::make(0, 0, 200, 200))); },
        Rect::make(0, 0, 200, 200)},
    {"202 twips square is shrunk", [] { return Result(G::zoomedIn(Rect::make(0, 0, 202, 202))); },
        Rect::make(31, 31, 171, 171)},

    // Percentages: linear when set, a ratio of areas when read.
    {"200 % of the view from fit", [] { return Result(percentRect(200, fit, movie, movieView)); },
        Rect::make(2000, 2750, 6000, 8250)},
    {"read back after 200 %",
        [] { return Result(G::zoomPercent(percentRect(200, fit, movie, movieView), fit, movieView)); },
        int32_t(400)},
    {"50 % of the view from fit", [] { return Result(percentRect(50, fit, movie, movieView)); },
        Rect::make(-4000, -5500, 12000, 16500)},
    {"read back after 50 %",
        [] { return Result(G::zoomPercent(percentRect(50, fit, movie, movieView), fit, movieView)); },
        int32_t(25)},
    {"100 % of the frame is the fit", [] { return Result(percentRect(100, fit, movie, std::nullopt)); }, fit},
    {"10 % is limited edge by edge", [] { return Result(percentRect(10, fit, movie, movieView)); }, movie.max},
    {"0 % is refused",
        [] { return rectOrRefused(G::zoomedToPercent(0, fit, fit, movie.max, movieView)); }, Refused{}},
    {"a negative percentage is refused",
        [] { return rectOrRefused(G::zoomedToPercent(-50, fit, fit, movie.max, movieView)); }, Refused{}},
    {"percentage before any movie", [] { return Result(G::zoomPercent(Rect{}, Rect{}, std::nullopt)); },
        int32_t(100)},
    {"percentage in a view of zero size", [] { return Result(G::zoomPercent(fit, fit, NSSize{0, 0})); },
        int32_t(100)},

    // Fractions of the frame.
    {"quarter display rectangle",
        [] { return Result(G::rectForFractions(fit, NSMakeRect(0.25, 0.25, 0.5, 0.5))); },
        Rect::make(2000, 2750, 6000, 8250)},
    {"fractions are not limited", [] { return Result(G::rectForFractions(fit, NSMakeRect(-1, 0, 3, 1))); },
        Rect::make(0, -11000, 8000, 22000)},

    // Dragging in a plug-in window of 550 x 400 pixels.
    {"10-pixel drag to the right",
        [] { return rectOrRefused(G::pannedByDrag(fit, movie.max, {100, 100}, {110, 100}, 550, 400)); },
        Rect::make(0, -200, 8000, 10800)},
    {"drag stopped at the limit keeps the width",
        [] { return rectOrRefused(G::pannedByDrag(fit, movie.max, {0, 0}, {800, 0}, 550, 400)); },
        Rect::make(0, -14400, 8000, -3400)},
    {"drag up and left stopped at the far limits",
        [] { return rectOrRefused(G::pannedByDrag(fit, movie.max, {800, 800}, {0, 0}, 550, 400)); },
        Rect::make(14400, 14400, 22400, 25400)},
    {"rectangle wider than the limit: right edge wins",
        [] {
            // The rectangle is 50000 twips wide and the limit 39800, so both edges cannot fit. The
            // right one is put at 25400 and the left follows at 25400 - 50000 = -24600, keeping
            // the width.
            return Result(G::movedInside(Rect::make(0, -20000, 8000, 30000), movie.max));
        },
        Rect::make(0, -24600, 8000, 25400)},
    {"no pan in a window without width",
        [] { return rectOrRefused(G::pannedByDrag(fit, movie.max, {0, 0}, {10, 0}, 0, 400)); }, Refused{}},
    {"no pan in a window without height",
        [] { return rectOrRefused(G::pannedByDrag(fit, movie.max, {0, 0}, {10, 0}, 550, 0)); }, Refused{}},

    // A 1024 x 768 movie fully zoomed out: its area passes 2^31 square twips.
    {"1024 x 768 fully out, view reference",
        [] { return Result(G::zoomPercent(screen.max, screen.original, NSSize{1024, 768})); }, int32_t(14)},
    {"1024 x 768 fully out, frame reference",
        [] { return Result(G::zoomPercent(screen.max, screen.original, std::nullopt)); }, int32_t(14)},

    // Overflow: results beyond 32 bits saturate, intermediates never wrap.
    {"300000 % reads back beyond 2^31",
        [] { return Result(G::zoomPercent(percentRect(300000, fit, movie, movieView), fit, movieView)); },
        int32_t(INT32_MAX)},
    {"300000 % rectangle", [] { return Result(percentRect(300000, fit, movie, movieView)); },
        Rect::make(3999, 5499, 4001, 5501)},
    {"crafted frame: limit beyond 2^30", [] { return Result(crafted.max); },
        Rect::make(-kHuge - 14400, -kHuge - 14400, kHuge - 1 + 14400, kHuge - 1 + 14400)},
    {"crafted frame: zoom out from the limit stays",
        [] { return Result(G::zoomedOut(crafted.max, crafted.max)); }, crafted.max},
    {"crafted frame: zoom in", [] { return Result(G::zoomedIn(crafted.original)); },
        Rect::make(-751619276, -751619276, 751619276, 751619276)},
    {"crafted frame: percentage of the limit",
        [] { return Result(G::zoomPercent(crafted.max, crafted.original, std::nullopt)); }, int32_t(99)},
    {"crafted frame: 200 % of the frame",
        [] { return Result(percentRect(200, crafted.original, crafted, std::nullopt)); },
        Rect::make(-536870912, -536870912, 536870912, 536870912)},
    {"extreme frame: limit saturates", [] { return Result(extreme.max); }, extreme.original},
    {"extreme frame: zoom out saturates", [] { return Result(G::zoomedOut(extreme.original, extreme.max)); },
        extreme.original},
    {"extreme frame: percentage of a 4-by-4 view",
        [] { return Result(G::zoomPercent(extreme.original, extreme.original, NSSize{4, 4})); }, int32_t(0)},
    {"extreme frame: one to one saturates", [] { return Result(G::oneToOneRect(extreme.original, {1e12, 1e12})); },
        extreme.original},
    {"huge drag is moved back inside at full width",
        [] { return rectOrRefused(G::pannedByDrag(fit, movie.max, {0, 0}, {1e30, 0}, 550, 400)); },
        Rect::make(0, -14400, 8000, -3400)},
    {"drag of a not-a-number point does not move",
        [] { return rectOrRefused(G::pannedByDrag(fit, movie.max, {0, 0}, {NAN, NAN}, 550, 400)); }, fit},
};

TEST(FlashGeometry, TableOfZoomPanAndDrag)
{
    for (const Row& row : rows) {
        const Result got = row.run();
        // EXPECT lets the remaining rows run after a mismatch, and the name tells which one
        // failed.
        EXPECT_EQ(got, row.expected) << row.name << ": got " << describe(got) << ", expected "
                                     << describe(row.expected);
    }
}

} // namespace
