// What the plug-in view's drawRect draws, decided from the view's state alone.
#pragma once

#include <Vantorel/NPAPI.h>

struct DrawRectState {
    bool isStarted = false;
    bool isTransparent = false;
    bool hasBackgroundColor = false;
    bool hasBackgroundImage = false;
    bool drawingToScreen = false;
    NPDrawingModel drawingModel = NPDrawingModelQuickDraw;
    NPWindowType windowType = NPWindowTypeWindow;
};

struct DrawRectPlan {
    bool fillBackgroundColor = false; // the host's colour over the dirty rectangle
    bool drawBackgroundImage = false; // the host's image at its background rectangle
    bool sendUpdateEvent = false;     // the plug-in draws itself on screen
    bool drawPrintedBitmap = false;   // NPP_Print into a bitmap, drawn upright into the bounds
    bool compositeOpenGL = false;     // the windowless OpenGL picture under the dirty rectangle
    friend bool operator==(const DrawRectPlan&, const DrawRectPlan&) = default;
};

// Before a start the background (the colour only for an opaque plug-in, the image always); once
// started, an update event on screen or a printed bitmap elsewhere, and then, for a windowless
// OpenGL plug-in, its picture.
DrawRectPlan drawRectPlan(const DrawRectState& state);
