// The red, green and blue components of a colour in the calibrated RGB space, as a view reads them
// to describe the colour to its plug-in. A colour class hands them out; a colour without an RGB form
// has none (nullopt where they are asked for).
#pragma once

struct QZRGBComponents {
    // Nominally 0 to 1; readers clamp, and take NaN as 0.
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    friend bool operator==(const QZRGBComponents&, const QZRGBComponents&) = default;
};
