// The browser side of NPAPI: the functions of the browser table handed to every plug-in. Those the
// framework also calls itself are declared here; the rest are reached through the table only.
#pragma once

#include <Vantorel/NPAPI.h>

class QZNetscapePluginView;

// Fills every slot of the table, with its size and version.
void fillBrowserFunctions(NPNetscapeFuncs& funcs);

// The view that runs an instance: its ndata, else the view whose NPP_New is running; null when
// neither gives one.
QZNetscapePluginView* pluginViewForInstance(NPP instance);

NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name);
void NPN_GetStringIdentifiers(const NPUTF8** names, int32_t nameCount, NPIdentifier* identifiers);
NPIdentifier NPN_GetIntIdentifier(int32_t number);
bool NPN_IdentifierIsString(NPIdentifier identifier);
NPUTF8* NPN_UTF8FromIdentifier(NPIdentifier identifier);
int32_t NPN_IntFromIdentifier(NPIdentifier identifier);

NPObject* NPN_CreateObject(NPP npp, NPClass* aClass);
NPObject* NPN_RetainObject(NPObject* object);
void NPN_ReleaseObject(NPObject* object);
void NPN_ReleaseVariantValue(NPVariant* variant);

void* NPN_MemAlloc(uint32_t size);
void NPN_MemFree(void* pointer);
