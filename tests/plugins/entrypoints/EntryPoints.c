/*
 * A minimal plug-in whose entry points misbehave as the build asks: TP_FAIL_INITIALIZE makes
 * NP_Initialize answer an error, TP_FAIL_GET_ENTRY_POINTS does the same for NP_GetEntryPoints, and
 * TP_NO_SHUTDOWN leaves NP_Shutdown out. Without any of them it is a well-formed plug-in with no
 * instance behaviour. Every entry point called is logged for TP_Log.
 */
#include <Vantorel/NPAPI.h>

#include <string.h>

#define TP_EXPORT __attribute__((visibility("default")))

static char logText[4096];

static void logLine(const char* line)
{
    size_t used = strlen(logText);
    size_t length = strlen(line);
    if (used + length + 2 > sizeof logText)
        return;
    memcpy(logText + used, line, length);
    logText[used + length] = '\n';
    logText[used + length + 1] = '\0';
}

TP_EXPORT const char* TP_Log(void)
{
    return logText;
}

TP_EXPORT int TP_Control(const char* command)
{
    if (command && strcmp(command, "clear") == 0) {
        logText[0] = '\0';
        return 0;
    }
    return -1;
}

static NPError newInstance(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[],
                           char* argv[], NPSavedData* saved)
{
    (void)type, (void)instance, (void)mode, (void)argc, (void)argn, (void)argv, (void)saved;
    logLine("NPP_New");
    return NPERR_NO_ERROR;
}

static NPError destroyInstance(NPP instance, NPSavedData** save)
{
    (void)instance, (void)save;
    logLine("NPP_Destroy");
    return NPERR_NO_ERROR;
}

TP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browserFuncs)
{
    (void)browserFuncs;
    logLine("NP_Initialize");
#ifdef TP_FAIL_INITIALIZE
    return NPERR_MODULE_LOAD_FAILED_ERROR;
#else
    return NPERR_NO_ERROR;
#endif
}

TP_EXPORT NPError NP_GetEntryPoints(NPPluginFuncs* pluginFuncs)
{
    logLine("NP_GetEntryPoints");
    /* Filled even when failing: the browser must not use a table it was refused. */
    pluginFuncs->version = NP_VERSION_MINOR;
    pluginFuncs->newp = newInstance;
    pluginFuncs->destroy = destroyInstance;
#ifdef TP_FAIL_GET_ENTRY_POINTS
    return NPERR_INVALID_FUNCTABLE_ERROR;
#else
    return NPERR_NO_ERROR;
#endif
}

#ifndef TP_NO_SHUTDOWN
TP_EXPORT NPError NP_Shutdown(void)
{
    logLine("NP_Shutdown");
    return NPERR_NO_ERROR;
}
#endif
