// Reads what a Flash view needs from the header of a movie's SWF data: the version, the frame
// rectangle, the frame rate and the colour of the first SetBackgroundColor tag. The view applies
// the results; the reader keeps no state between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Calibrated RGB components from 0 to 1, as the view's colour class takes them.
struct QZSWFColor {
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 0.0f;

    bool operator==(const QZSWFColor&) const = default;
};

struct QZSWFHeader {
    int32_t swfVersion = 0;
    // The frame rectangle in twips: Xmin, Ymin, Xmax, Ymax of the movie's RECT.
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    float frameRate = 0.0f;
    // The tag's colour with alpha 0, or white with alpha 0 when no complete tag was found.
    QZSWFColor backgroundColor;
    bool hasBackgroundTag = false;
    uint32_t backgroundRGB = 0; // 0xRRGGBB as the tag holds it; 0 without a tag

    bool operator==(const QZSWFHeader&) const = default;
};

class QZSWFHeaderReader {
public:
    // Nothing (the view's NO) when the data lacks the "?WS" signature; otherwise the header, with 0
    // for every value that short or damaged data does not hold and the default colour.
    static std::optional<QZSWFHeader> read(const void* bytes, size_t length);
};
