// The browser side of NPAPI: the functions of the browser table handed to every plug-in. Those the
// framework also calls itself are declared here; the rest are reached through the table only.
//
// None of them is exported under its NPAPI name: plug-ins commonly define helpers of the same
// names around the table, and the dynamic linker would bind a plug-in's calls of its own helpers
// to exported definitions of ours.
#pragma once

#include <Vantorel/NPAPI.h>

#define VANTOREL_BROWSER_FUNCTION __attribute__((visibility("hidden")))

class QZNetscapePluginView;

// Fills every slot of the table, with its size and version.
void fillBrowserFunctions(NPNetscapeFuncs& funcs);

// The view that runs an instance: its ndata, else the view whose NPP_New is running; null when
// neither gives one, and for a record that is not live (see LiveInstances), which is never read.
QZNetscapePluginView* pluginViewForInstance(NPP instance);

VANTOREL_BROWSER_FUNCTION NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name);
VANTOREL_BROWSER_FUNCTION void NPN_GetStringIdentifiers(const NPUTF8** names, int32_t nameCount,
                                                   NPIdentifier* identifiers);
VANTOREL_BROWSER_FUNCTION NPIdentifier NPN_GetIntIdentifier(int32_t number);
VANTOREL_BROWSER_FUNCTION bool NPN_IdentifierIsString(NPIdentifier identifier);
VANTOREL_BROWSER_FUNCTION NPUTF8* NPN_UTF8FromIdentifier(NPIdentifier identifier);
VANTOREL_BROWSER_FUNCTION int32_t NPN_IntFromIdentifier(NPIdentifier identifier);

VANTOREL_BROWSER_FUNCTION NPObject* NPN_CreateObject(NPP npp, NPClass* aClass);
VANTOREL_BROWSER_FUNCTION NPObject* NPN_RetainObject(NPObject* object);
VANTOREL_BROWSER_FUNCTION void NPN_ReleaseObject(NPObject* object);
VANTOREL_BROWSER_FUNCTION void NPN_ReleaseVariantValue(NPVariant* variant);

VANTOREL_BROWSER_FUNCTION void* NPN_MemAlloc(uint32_t size);
VANTOREL_BROWSER_FUNCTION void NPN_MemFree(void* pointer);
