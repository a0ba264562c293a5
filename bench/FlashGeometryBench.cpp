// The zoom and pan geometry over 1,024 rectangles (zoom in, zoom out, a percentage and its read-back,
// one drag step) against the same arithmetic written inline in the loop, without the saturating
// stores and the calls.
#include <Vantorel/QZFlashGeometry.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct Case {
    NPSignedRect current;
    NPSignedRect original;
    NPSignedRect max;
};

// Frames from 100 x 100 to about 1,700 x 1,300 pixels, each shown zoomed in or out a little.
const std::vector<Case>& cases()
{
    // Built on the first call and kept, so both benchmarks work on the same rectangles.
    static const std::vector<Case> all = [] {
        std::vector<Case> made;
        uint32_t x = 7;
        for (int i = 0; i < 1024; ++i) {
            // The unsigned product wraps modulo 2^32, and the fixed seed repeats the sequence in
            // each run. From 7 the first step gives 3429651764, hence width 23077, height 11235
            // and inset 164.
            x = x * 1103515245 + 12345;
            const int32_t width = 2000 + static_cast<int32_t>((x >> 8) % 32000);
            const int32_t height = 2000 + static_cast<int32_t>((x >> 4) % 24000);
            const auto rects = QZFlashGeometry::rectsForFrame(0, 0, width, height);
            // At most 899, so even a 2000-unit side keeps 202 units and no rectangle turns inside
            // out.
            const int32_t inset = static_cast<int32_t>(x % 900);
            made.push_back({NPSignedRect::make(inset, inset, height - inset, width - inset), rects.original, rects.max});
        }
        return made;
    }();
    return all;
}

// The limit repeats this size as bare 550 and 400, so a change here has to be made there too.
const NSSize view{550, 400};

int64_t edgeSum(const NPSignedRect& r)
{
    return r.top.wide() + r.left.wide() + r.bottom.wide() + r.right.wide();
}

void BM_FlashGeometry(benchmark::State& state)
{
    const auto& all = cases();
    for (auto _ : state) {
        int64_t sum = 0;
        for (const Case& c : all) {
            const NPSignedRect in = QZFlashGeometry::zoomedIn(c.current);
            const NPSignedRect out = QZFlashGeometry::zoomedOut(c.current, c.max);
            const NPSignedRect percent = *QZFlashGeometry::zoomedToPercent(150, c.current, c.original, c.max, view);
            // Takes the rectangle just zoomed, while the other calls start from c.current.
            const int32_t readBack = QZFlashGeometry::zoomPercent(percent, c.original, view);
            const NPSignedRect panned = *QZFlashGeometry::pannedByDrag(c.current, c.max, {100, 100}, {110, 95}, 550, 400);
            sum += edgeSum(in) + edgeSum(out) + edgeSum(percent) + readBack + edgeSum(panned);
        }
        // Keeps the compiler from dropping the calls, whose results otherwise go nowhere.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}

struct Plain {
    int64_t top, left, bottom, right;
};

void BM_FlashGeometry_Limit(benchmark::State& state)
{
    // Unpacked before the timed loop, which then works on bare 64-bit edges; each pair holds
    // current, then max.
    std::vector<std::pair<Plain, Plain>> all;
    std::vector<Plain> originals;
    for (const Case& c : cases()) {
        all.push_back({{c.current.top.wide(), c.current.left.wide(), c.current.bottom.wide(), c.current.right.wide()},
            {c.max.top.wide(), c.max.left.wide(), c.max.bottom.wide(), c.max.right.wide()}});
        originals.push_back({c.original.top.wide(), c.original.left.wide(), c.original.bottom.wide(),
            c.original.right.wide()});
    }
    // The counterpart of the 150 percent asked for in BM_FlashGeometry.
    const float f = 1.5f;
    const float viewHalfWidth = 550 * 20 * 0.5f;
    const float viewHalfHeight = 400 * 20 * 0.5f;
    for (auto _ : state) {
        int64_t sum = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            const auto& [r, m] = all[i];
            (void)originals[i];
            const int64_t cx = (r.left + r.right) / 2;
            const int64_t cy = (r.top + r.bottom) / 2;
            const int64_t hw = (r.right - r.left) / 2;
            const int64_t hh = (r.bottom - r.top) / 2;
            int64_t in = r.top + r.left + r.bottom + r.right;
            // The smallest half sides here are 101 by 101, or 10201, so these cases all take the
            // branch.
            if (hw * hh > 10000) {
                // Multiplying before dividing matters in integers: 700 / 1000 alone would be 0. A
                // half width of 11374 becomes 7961.
                const int64_t w = hw * 700 / 1000, h = hh * 700 / 1000;
                in = (cy - h) + (cx - w) + (cy + h) + (cx + w);
            }
            const int64_t ow = hw * 1400 / 1000, oh = hh * 1400 / 1000;
            // Each edge is clamped on its own, so near a border the result can shrink and lose its
            // centre.
            const int64_t out = std::max(cy - oh, m.top) + std::max(cx - ow, m.left) + std::min(cy + oh, m.bottom)
                + std::min(cx + ow, m.right);
            // 5500 / 1.5 truncates to 3666, and the height below to 2666, whatever the rectangle.
            const int64_t dx = static_cast<int64_t>(viewHalfWidth / f);
            const int64_t dy = static_cast<int64_t>(viewHalfHeight / f);
            const Plain p{std::max(cy - dy, m.top), std::max(cx - dx, m.left), std::min(cy + dy, m.bottom),
                std::min(cx + dx, m.right)};
            const long double area = static_cast<long double>(p.right - p.left) * (p.bottom - p.top);
            // The leading long double keeps the product, 8.8 billion, out of int arithmetic. An
            // unclamped 7332 x 5332 rectangle reads 225, the square of 1.5 as a percentage,
            // because areas are compared.
            const int64_t readBack = static_cast<int64_t>(550.0L * 400 * 400 * 100 / area);
            const int64_t width = r.right - r.left;
            const int64_t height = r.bottom - r.top;
            // Ten pixels right move the shown part left, in proportion to its width: 22749 units
            // give 413.
            int64_t left = r.left - static_cast<int64_t>(10.0f * static_cast<float>(width) / 550.0f);
            int64_t top = r.top - static_cast<int64_t>(-5.0f * static_cast<float>(height) / 400.0f);
            left = std::max(left, m.left);
            top = std::max(top, m.top);
            // Shifts the whole rectangle back instead of cutting it, so its size survives. With a
            // right limit of 1000, a left of 900 and a width of 300 end at left 700.
            left = std::min(left + width, m.right) - width;
            top = std::min(top + height, m.bottom) - height;
            const int64_t panned = top + left + (top + height) + (left + width);
            sum += in + out + (p.top + p.left + p.bottom + p.right) + readBack + panned;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Counts rectangles as the other benchmark does, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}

BENCHMARK(BM_FlashGeometry);
BENCHMARK(BM_FlashGeometry_Limit);

} // namespace
