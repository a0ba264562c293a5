#include "host/PluginCallGate.h"

NPError PluginCallGate::callNew(NPP_NewProcPtr function, NPMIMEType type, NPP instance, uint16_t mode, int16_t argc,
    char** argn, char** argv, NPSavedData* saved)
{
    if (!function)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    if (!admits(instance))
        return NPERR_INVALID_INSTANCE_ERROR;
    QZNetscapePluginView* previous = QZNetscapePluginView::currentPluginView();
    QZNetscapePluginView::setCurrentPluginView(view_);
    const NPError error = function(type, instance, mode, argc, argn, argv, saved);
    QZNetscapePluginView::setCurrentPluginView(previous);
    return error;
}

NPError PluginCallGate::callDestroy(NPP_DestroyProcPtr function, NPP doomed, NPSavedData** saved)
{
    if (!function || !doomed || !view_ || view_->plugin() == doomed)
        return NPERR_INVALID_INSTANCE_ERROR;
    return function(doomed, saved);
}
