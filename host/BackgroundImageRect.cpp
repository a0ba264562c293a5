/*
 * Centres an image and shrinks one that is too tall: 100 x 80 in 200 x 60 becomes 80 x 60 at (60,
 * 0).
 */
#include "BackgroundImageRect.h"

NSRect BackgroundImageRect(const NSSize& image, const NSSize& bounds)
{
    NSRect rect = NSMakeRect(0.5 * (bounds.width - image.width), 0.5 * (bounds.height - image.height), image.width, image.height);
    if (image.height > bounds.height) {
        const double excess = image.height - bounds.height;
        rect.size.width -= excess;
        rect.size.height -= excess;
        rect.origin.x += 0.5 * excess;
        rect.origin.y += 0.5 * excess;
    }
    return rect;
}
