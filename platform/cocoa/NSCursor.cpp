/*
 * Keeps one process-wide current cursor, the arrow until set() is called on another. The slot and
 * the shared cursors are heap objects that are never freed, so they outlive static destructors.
 */
#include <Vantorel/Cocoa/NSCursor.h>

namespace {

std::shared_ptr<NSCursor>& current()
{
    static auto* const cursor = new std::shared_ptr<NSCursor>(NSCursor::arrowCursor());
    return *cursor;
}

} // namespace

const std::shared_ptr<NSCursor>& NSCursor::arrowCursor()
{
    static const auto* const cursor = new std::shared_ptr<NSCursor>(new NSCursor("arrow"));
    return *cursor;
}

const std::shared_ptr<NSCursor>& NSCursor::openHandCursor()
{
    static const auto* const cursor = new std::shared_ptr<NSCursor>(new NSCursor("openHand"));
    return *cursor;
}

std::shared_ptr<NSCursor> NSCursor::currentCursor()
{
    return current();
}

void NSCursor::set()
{
    current() = retained<NSCursor>();
}
