// Carbon window records: a port over the host window's backing store and an update region,
// named by handles that fit in 32 bits.
#include <Vantorel/System/MacWindows.h>
#include <Vantorel/System/SystemControls.h>

#include "QDObjects.h"

#include <cstdint>
#include <unordered_map>

namespace {

struct WindowRecord {
    GrafPort* port = nullptr;
    pixman_region16_t update; // in pixels of the buffer
};

// Handles are multiples of 16 from 16 up, never reused, below 2^31 so that a plug-in that reads
// the event message as a signed number still gets the handle back.
constexpr uintptr_t handleStep = 16;
constexpr uintptr_t lastHandle = uintptr_t(INT32_MAX) & ~(handleStep - 1);

std::unordered_map<uintptr_t, WindowRecord>& records()
{
    static std::unordered_map<uintptr_t, WindowRecord> windows;
    return windows;
}

WindowRecord* recordOf(WindowRef window)
{
    const auto found = records().find(reinterpret_cast<uintptr_t>(window));
    return found == records().end() ? nullptr : &found->second;
}

bool usable(const void* pixels, int32_t width, int32_t height, int32_t rowBytes, const Rect* content)
{
    if (!pixels || !content || width <= 0 || height <= 0 || width > INT16_MAX || height > INT16_MAX
        || int64_t(rowBytes) < int64_t(width) * 4)
        return false;
    return 0 <= content->left && content->left <= content->right && content->right <= width && 0 <= content->top
        && content->top <= content->bottom && content->bottom <= height;
}

GrafPort* newWindowPort(void* pixels, int32_t width, int32_t height, int32_t rowBytes, const Rect& content)
{
    const Rect pixMapBounds{int16_t(-content.top), int16_t(-content.left), int16_t(height - content.top),
        int16_t(width - content.left)};
    const Rect portRect{0, 0, int16_t(content.bottom - content.top), int16_t(content.right - content.left)};
    return qd::newPort(static_cast<Ptr>(pixels), rowBytes, k32BGRAPixelFormat, pixMapBounds, portRect);
}

using RegionOperation = pixman_bool_t (*)(pixman_region16_t*, const pixman_region16_t*, const pixman_region16_t*);

// Adds the region (local coordinates of the window's port) to the update region, or takes it out.
OSStatus changeUpdate(WindowRef window, RgnHandle region, RegionOperation operation)
{
    WindowRecord* record = recordOf(window);
    if (!record)
        return errInvalidWindowRef;
    if (!qd::isLive(region))
        return paramErr;
    pixman_region16_t moved;
    pixman_region_init(&moved);
    pixman_region_copy(&moved, &region->region);
    pixman_region_translate(&moved, -record->port->pixMap.bounds.left, -record->port->pixMap.bounds.top);
    operation(&record->update, &record->update, &moved);
    pixman_region_fini(&moved);
    return noErr;
}

} // namespace

extern "C" {

WindowRef VNLCreateWindowRecord(void* pixels, int32_t width, int32_t height, int32_t rowBytes, const Rect* content)
{
    static uintptr_t lastMade = 0;
    if (!usable(pixels, width, height, rowBytes, content) || lastMade >= lastHandle)
        return nullptr;
    lastMade += handleStep;
    WindowRecord& record = records()[lastMade];
    record.port = newWindowPort(pixels, width, height, rowBytes, *content);
    pixman_region_init(&record.update);
    return reinterpret_cast<WindowRef>(lastMade);
}

OSStatus VNLSetWindowRecordPixels(WindowRef window, void* pixels, int32_t width, int32_t height, int32_t rowBytes,
    const Rect* content)
{
    WindowRecord* record = recordOf(window);
    if (!record)
        return errInvalidWindowRef;
    if (!usable(pixels, width, height, rowBytes, content))
        return paramErr;
    const bool wasCurrent = qd::currentPort() == record->port;
    qd::disposePort(record->port);
    record->port = newWindowPort(pixels, width, height, rowBytes, *content);
    if (wasCurrent)
        qd::currentPort() = record->port;
    pixman_region_clear(&record->update);
    return noErr;
}

void VNLDisposeWindowRecord(WindowRef window)
{
    WindowRecord* record = recordOf(window);
    if (!record)
        return;
    qd::disposePort(record->port);
    pixman_region_fini(&record->update);
    records().erase(reinterpret_cast<uintptr_t>(window));
    // The window's event target (and the plug-in's handlers on it) goes with the window.
    VNLSystemDisposeWindowEventTarget(window);
}

OSStatus VNLCopyWindowUpdateRegion(WindowRef window, RgnHandle region)
{
    WindowRecord* record = recordOf(window);
    if (!record)
        return errInvalidWindowRef;
    if (!qd::isLive(region))
        return paramErr;
    pixman_region_copy(&region->region, &record->update);
    return noErr;
}

CGrafPtr GetWindowPort(WindowRef window)
{
    WindowRecord* record = recordOf(window);
    return record ? record->port : nullptr;
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region)
{
    return changeUpdate(window, region, pixman_region_union);
}

OSStatus ValidWindowRgn(WindowRef window, RgnHandle region)
{
    return changeUpdate(window, region, pixman_region_subtract);
}

} // extern "C"
