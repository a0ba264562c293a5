// What a plug-in is given to print into: the print record and its port, and the bitmap behind them.
#pragma once

#include <Vantorel/Cocoa/NSBitmapImageRep.h>
#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/NPAPI.h>

#include <cstdint>
#include <memory>

namespace PrintRecord {

struct Size {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The size printed at: the window record's, or, when the record was never set (0 x 0, as for a view
// never drawn on screen), the view's bounds in whole pixels, so that such a view still asks its
// plug-in for a picture.
Size printSize(uint32_t windowWidth, uint32_t windowHeight, const NSSize& bounds);

// The print bitmap: A, R, G, B, premultiplied, its memory zeroed (a plug-in that prints nothing
// gives transparent pixels); null for a size of 0 or one a bitmap cannot have.
std::shared_ptr<NSBitmapImageRep> makePrintBitmap(const Size& size);

// Fills the record and its port for a drawable of the size at (0, 0), clipped to its whole size
// (each clip value as 16 bits), over the print graphics world.
void fill(NPPrint& print, NP_Port& port, const Size& size, GWorldPtr gworld);

} // namespace PrintRecord
