/*
 * Maps the view's state to drawing flags and draws nothing itself.
 */
#include "DrawRectPlan.h"

DrawRectPlan drawRectPlan(const DrawRectState& state)
{
    DrawRectPlan plan;
    if (!state.isStarted) {
        plan.fillBackgroundColor = !state.isTransparent && state.hasBackgroundColor;
        plan.drawBackgroundImage = state.hasBackgroundImage;
        return plan;
    }
    plan.sendUpdateEvent = state.drawingToScreen;
    plan.drawPrintedBitmap = !state.drawingToScreen;
    // Set regardless of drawingToScreen, so a printed windowless OpenGL view gets both the printed
    // bitmap and its picture.
    plan.compositeOpenGL = state.drawingModel == NPDrawingModelOpenGL && state.windowType == NPWindowTypeDrawable;
    return plan;
}
