// A small cairo ARGB32 surface with its context, for tests that check drawing pixel by pixel.
// Pixels read back as cairo keeps them: one premultiplied 0xAARRGGBB word each.
#pragma once

#include <cairo.h>

#include <cstdint>

class Canvas {
public:
    Canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
        , context_(cairo_create(surface_))
    {
    }
    ~Canvas()
    {
        cairo_destroy(context_);
        cairo_surface_destroy(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const { return context_; }
    cairo_surface_t* surface() const { return surface_; }
    int pixelsWide() const { return cairo_image_surface_get_width(surface_); }

    // Makes user space y-up over the whole surface, as a Cocoa context that is not flipped.
    void flipToYUp()
    {
        cairo_translate(context_, 0, cairo_image_surface_get_height(surface_));
        cairo_scale(context_, 1, -1);
    }

    uint32_t pixel(int x, int y) const
    {
        cairo_surface_flush(surface_);
        const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
    void setPixel(int x, int y, uint32_t value)
    {
        cairo_surface_flush(surface_);
        unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        reinterpret_cast<uint32_t*>(row)[x] = value;
        cairo_surface_mark_dirty(surface_);
    }

private:
    cairo_surface_t* surface_;
    cairo_t* context_;
};
