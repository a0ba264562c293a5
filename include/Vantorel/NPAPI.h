/*
 * The records, function tables and code values exchanged with hosted plug-ins across the
 * Netscape plug-in interface and its scripting extension (NPRuntime).
 *
 * Layout: this target's natural LP64 layout (8-byte pointers, natural alignment). Field order,
 * names and values are those of the interface; the sizes are checked at the end of this file.
 * Plug-ins built against this header and the framework agree byte for byte.
 */
#ifndef VANTOREL_NPAPI_H
#define VANTOREL_NPAPI_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h> /* NPRuntime entries answer bool, also to plug-ins written in C */
#endif

#include <Vantorel/System/MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Scalar types ---------------------------------------------------------------------- */

typedef int16_t NPError;
/* Reasons and errors are both plain 16-bit integers, so the compiler accepts one in place of the
   other although the numbers mean different things: 2 is NPRES_USER_BREAK as a reason and
   NPERR_INVALID_INSTANCE_ERROR as an error. Only 0 means success in both. */
typedef int16_t NPReason;
/* One byte wide, which fixes its size inside records and as an argument. The NPRuntime entries
   answer the language's own bool instead, so the two types are not interchangeable in a function
   pointer's signature. */
typedef uint8_t NPBool;
typedef char* NPMIMEType;
typedef char NPUTF8;
/* Opaque: it is compared as a pointer and never dereferenced. The same name or integer always
   gives the same identifier, so a class's hasMethod can compare with identifiers obtained once
   instead of comparing strings. */
typedef void* NPIdentifier;

/* ---- Code values ----------------------------------------------------------------------- */

enum {
    /* Enumerators have no fixed storage type of their own here; the width that crosses the
       interface is that of the 16-bit NPError typedef, so a new code must fit in int16_t. */
    NPERR_NO_ERROR = 0,
    NPERR_GENERIC_ERROR = 1,
    NPERR_INVALID_INSTANCE_ERROR = 2,
    NPERR_INVALID_FUNCTABLE_ERROR = 3,
    NPERR_MODULE_LOAD_FAILED_ERROR = 4,
    NPERR_OUT_OF_MEMORY_ERROR = 5,
    NPERR_INVALID_PLUGIN_ERROR = 6,
    NPERR_INVALID_PLUGIN_DIR_ERROR = 7,
    NPERR_INCOMPATIBLE_VERSION_ERROR = 8,
    NPERR_INVALID_PARAM = 9,
    NPERR_INVALID_URL = 10,
};

enum {
    NPRES_DONE = 0,
    NPRES_NETWORK_ERR = 1,
    NPRES_USER_BREAK = 2,
};

/* Instance modes and NPPrint.mode. */
enum {
    NP_EMBED = 1,
    NP_FULL = 2,
};

/* Stream transfer modes. */
enum {
    NP_NORMAL = 1,
    NP_SEEK = 2,
    NP_ASFILE = 3,
    NP_ASFILEONLY = 4,
};

/* Variables the plug-in asks of the browser (NPN_GetValue). */
typedef int32_t NPNVariable;
/* The enum is anonymous and the variable type is an int32_t typedef, which fixes the argument's
   width whatever size a compiler gives enums. It also means that an NPPVariable passes for an
   NPNVariable unnoticed: 15 is the window object here and the plug-in's scriptable object there,
   so the direction of the call decides the meaning. */
enum {
    /* Both object variables hand out a retained NPObject; the plug-in has to give it back with
       releaseobject, or the object stays alive. */
    NPNVWindowNPObject = 15,
    NPNVPluginElementNPObject = 16,
    NPNVpluginDrawingModel = 1000,
    NPNVsupportsQuickDrawBool = 2000,
    NPNVsupportsCoreGraphicsBool = 2001,
    NPNVsupportsOpenGLBool = 2002,
};

/* Variables the plug-in sets (NPN_SetValue) or the browser asks of it (NPP_GetValue). */
typedef int32_t NPPVariable;
enum {
    /* When set through NPN_SetValue, booleans and the drawing model travel in the pointer argument
       itself, not in memory it points to. When read through NPP_GetValue, the pointer is the
       address to write the answer to. */
    NPPVpluginWindowBool = 3,
    NPPVpluginTransparentBool = 4,
    NPPVpluginScriptableNPObject = 15,
    NPPVpluginDrawingModel = 1000,
};

typedef int32_t NPDrawingModel;
enum {
    /* The model decides which record NPWindow.window points to: 0 goes with NP_Port, 1 with
       NP_CGContext and 2 with NP_GLContext. Being 0, QuickDraw is also what a zero-filled variable
       reads as. */
    NPDrawingModelQuickDraw = 0,
    NPDrawingModelCoreGraphics = 1,
    NPDrawingModelOpenGL = 2,
};

typedef int32_t NPWindowType;
enum {
    NPWindowTypeWindow = 1,
    NPWindowTypeDrawable = 2,
};

/* ---- Instance, window and port records ------------------------------------------------- */

typedef struct _NPP {
    void* pdata; /* the plug-in's own */
    void* ndata; /* the browser's own: the view that runs the instance */
} NPP_t;
typedef NPP_t* NPP;

/* The edges are unsigned 16-bit and run top, left, bottom, right. A negative edge cannot be
   represented: -1 stored here reads back as 65535, so clip values have to be limited to 0 to 65535
   before they are narrowed. */
typedef struct _NPRect {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
} NPRect;

/* The pointer takes bytes 0 to 7, the four 32-bit numbers 8 to 23, the clip rectangle 24 to 31 and
   the type 32 to 35; four bytes of tail padding bring the size to 40. That padding matters inside
   NPEmbedPrint, where platformPrint follows at 40. */
typedef struct _NPWindow {
    void* window; /* the port record of the drawing model */
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    NPRect clipRect;
    NPWindowType type;
} NPWindow;

typedef struct NP_Port {
    CGrafPtr port;
    int32_t portx;
    int32_t porty;
} NP_Port;

typedef struct NP_CGContext {
    CGContextRef context;
    WindowRef window;
} NP_CGContext;

typedef struct NP_GLContext {
    CGLContextObj context;
    WindowRef window;
} NP_GLContext;

/* The framework's own union of the three port records. */
typedef union PluginPort {
    /* All three records start at offset 0 and are 16 bytes long, so the address of the union
       serves as NPWindow.window for each model. Only the member of the current model may be read:
       the eight bytes holding portx and porty in one are the WindowRef in the other two. */
    NP_Port qdPort;
    NP_CGContext cgPort;
    NP_GLContext aglPort;
} PluginPort;

/* ---- Streams --------------------------------------------------------------------------- */

typedef struct _NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    /* The length in bytes, 0 when it is not known in advance, so 0 must not be taken for an empty
       stream. At 32 bits it cannot express 4 GiB or more. */
    uint32_t end;
    uint32_t lastmodified;
    /* The value the plug-in gave with geturlnotify or posturlnotify, carried along so it can match
       the stream to its request; it means nothing to the browser. */
    void* notifyData;
    const char* headers;
} NPStream;

/* A singly linked list that ends at a null next. A negative offset counts from the end of the
   stream: offset -100 with length 100 asks for the last 100 bytes. */
typedef struct _NPByteRange {
    int32_t offset;
    uint32_t length;
    struct _NPByteRange* next;
} NPByteRange;

/* ---- Printing -------------------------------------------------------------------------- */

typedef struct _NPFullPrint {
    NPBool pluginPrinted;
    NPBool printOne;
    void* platformPrint;
} NPFullPrint;

typedef struct _NPEmbedPrint {
    NPWindow window;
    void* platformPrint;
} NPEmbedPrint;

typedef struct _NPPrint {
    /* Selects the union member: NP_FULL means fullPrint, NP_EMBED means embedPrint. Reading the
       other one would take the first bytes of an NPWindow for flags, or the reverse. */
    uint16_t mode;
    union {
        NPFullPrint fullPrint;
        NPEmbedPrint embedPrint;
    } print;
} NPPrint;

/* Saved instance data (never given by this browser, declared for the NPP_New signature). */
typedef struct _NPSavedData {
    int32_t len;
    void* buf;
} NPSavedData;

/* ---- NPRuntime ------------------------------------------------------------------------- */

typedef struct _NPString {
    const NPUTF8* UTF8Characters;
    /* Counts bytes, not characters, and rules over any terminator: the text need not end in a zero
       byte, so string functions that look for one must not be used on it. */
    uint32_t UTF8Length;
} NPString;

/* The values count up from 0, so a zero-filled variant is Void and Object is 6. Plug-ins compare
   these numbers, so a new entry anywhere but at the end would change the meaning of those after
   it. */
typedef enum {
    NPVariantType_Void,
    NPVariantType_Null,
    NPVariantType_Bool,
    NPVariantType_Int32,
    NPVariantType_Double,
    NPVariantType_String,
    NPVariantType_Object,
} NPVariantType;

/* Declared ahead because the class table's function types take objects while each object points
   back to its class. */
typedef struct NPObject NPObject;
typedef struct NPClass NPClass;

typedef struct _NPVariant {
    /* Stored as int32_t rather than as the enum to pin its width. Four bytes of padding follow,
       then the 16-byte union whose largest member is NPString, which gives 24 in all. The type
       must be checked before a union member is read. */
    int32_t type; /* NPVariantType */
    union {
        NPBool boolValue;
        int32_t intValue;
        double doubleValue;
        NPString stringValue;
        NPObject* objectValue;
    } value;
} NPVariant;

/* Lets a class allocate more than a bare NPObject. What it returns must begin with the NPObject
   class and count fields, since the browser reaches the object through them. */
typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, NPClass* aClass);
typedef void (*NPDeallocateFunctionPtr)(NPObject* npobj);
typedef void (*NPInvalidateFunctionPtr)(NPObject* npobj);
typedef bool (*NPHasMethodFunctionPtr)(NPObject* npobj, NPIdentifier name);
/* The arguments stay the caller's and are valid only during the call, so an object kept beyond it
   must be retained. On success the result passes to the caller, which frees it with
   releasevariantvalue. */
typedef bool (*NPInvokeFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* args,
                                    uint32_t argCount, NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                           NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPGetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
/* The callee allocates the identifier array with memalloc and the caller frees it with memfree;
   the identifiers themselves are not freed. */
typedef bool (*NPEnumerationFunctionPtr)(NPObject* npobj, NPIdentifier** value, uint32_t* count);

#define NP_CLASS_STRUCT_VERSION 2

struct NPClass {
    /* Tells the reader how far the table goes: version 2 is the one that includes enumerate. With
       padding it fills 8 bytes, and eleven pointers of 8 make up the 96 checked below. */
    uint32_t structVersion;
    NPAllocateFunctionPtr allocate;
    NPDeallocateFunctionPtr deallocate;
    NPInvalidateFunctionPtr invalidate;
    NPHasMethodFunctionPtr hasMethod;
    NPInvokeFunctionPtr invoke;
    NPInvokeDefaultFunctionPtr invokeDefault;
    NPHasPropertyFunctionPtr hasProperty;
    NPGetPropertyFunctionPtr getProperty;
    NPSetPropertyFunctionPtr setProperty;
    NPRemovePropertyFunctionPtr removeProperty;
    NPEnumerationFunctionPtr enumerate;
};

/* The framework makes objects of this shape; plug-ins' own classes only share the first two
   fields. jsObject is the script bridge's wrapped object, 0 everywhere else. */
struct NPObject {
    NPClass* _class;
    /* Changed through retainobject and releaseobject, so that the release that reaches 0 also runs
       the class's deallocate. Four padding bytes follow it, which puts the next pointer at 16. */
    uint32_t referenceCount;
    void* jsObject;
};

/* ---- The plug-in function table -------------------------------------------------------- */

typedef NPError (*NPP_NewProcPtr)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc,
                                  char* argn[], char* argv[], NPSavedData* saved);
/* Last call for an instance; its pdata must be released here, and the NPP must not be used
   afterwards. */
typedef NPError (*NPP_DestroyProcPtr)(NPP instance, NPSavedData** save);
typedef NPError (*NPP_SetWindowProcPtr)(NPP instance, NPWindow* window);
/* The plug-in answers through stype with one of the stream transfer modes, which then decides
   whether the data comes through write, asfile or both. */
typedef NPError (*NPP_NewStreamProcPtr)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                                        uint16_t* stype);
typedef NPError (*NPP_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPP_StreamAsFileProcPtr)(NPP instance, NPStream* stream, const char* fname);
/* Asks how many bytes the plug-in will take now; write may then be offered that amount and answers
   how many it consumed, a negative answer ending the stream. */
typedef int32_t (*NPP_WriteReadyProcPtr)(NPP instance, NPStream* stream);
typedef int32_t (*NPP_WriteProcPtr)(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                                    void* buffer);
typedef void (*NPP_PrintProcPtr)(NPP instance, NPPrint* platformPrint);
typedef int16_t (*NPP_HandleEventProcPtr)(NPP instance, void* event);
typedef void (*NPP_URLNotifyProcPtr)(NPP instance, const char* url, NPReason reason, void* notifyData);
typedef NPError (*NPP_GetValueProcPtr)(NPP instance, NPPVariable variable, void* ret_value);
typedef NPError (*NPP_SetValueProcPtr)(NPP instance, NPNVariable variable, void* value);

typedef struct _NPPluginFuncs {
    /* The two 16-bit fields and four bytes of padding occupy the first 8 bytes, so slot n lies at
       8 + 8n. The order of slots is the interface itself: moving one makes a plug-in call the
       wrong function. */
    uint16_t size;
    uint16_t version;
    NPP_NewProcPtr newp;
    NPP_DestroyProcPtr destroy;
    NPP_SetWindowProcPtr setwindow;
    NPP_NewStreamProcPtr newstream;
    NPP_DestroyStreamProcPtr destroystream;
    NPP_StreamAsFileProcPtr asfile;
    NPP_WriteReadyProcPtr writeready;
    NPP_WriteProcPtr write;
    NPP_PrintProcPtr print;
    NPP_HandleEventProcPtr event;
    NPP_URLNotifyProcPtr urlnotify;
    /* Untyped, but its slot has to stay: it is slot 11 at offset 96, and removing it would shift
       getvalue from 104 to 96. */
    void* javaClass;
    NPP_GetValueProcPtr getvalue;
    NPP_SetValueProcPtr setvalue;
} NPPluginFuncs;

/* ---- The browser function table ------------------------------------------------------- */

typedef NPError (*NPN_GetURLProcPtr)(NPP instance, const char* url, const char* window);
/* The file flag changes what buf means: the data to post when 0, the path of a file holding it
   otherwise. */
typedef NPError (*NPN_PostURLProcPtr)(NPP instance, const char* url, const char* window, uint32_t len,
                                      const char* buf, NPBool file);
typedef NPError (*NPN_RequestReadProcPtr)(NPStream* stream, NPByteRange* rangeList);
typedef NPError (*NPN_NewStreamProcPtr)(NPP instance, NPMIMEType type, const char* window,
                                        NPStream** stream);
typedef int32_t (*NPN_WriteProcPtr)(NPP instance, NPStream* stream, int32_t len, void* buffer);
typedef NPError (*NPN_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPN_StatusProcPtr)(NPP instance, const char* message);
typedef const char* (*NPN_UserAgentProcPtr)(NPP instance);
/* Memory handed across the interface comes from this pair, so a block from memalloc goes back
   through memfree and not through the C library's free. */
typedef void* (*NPN_MemAllocProcPtr)(uint32_t size);
typedef void (*NPN_MemFreeProcPtr)(void* ptr);
typedef uint32_t (*NPN_MemFlushProcPtr)(uint32_t size);
typedef void (*NPN_ReloadPluginsProcPtr)(NPBool reloadPages);
typedef void* (*NPN_GetJavaEnvProcPtr)(void);
typedef void* (*NPN_GetJavaPeerProcPtr)(NPP instance);
typedef NPError (*NPN_GetURLNotifyProcPtr)(NPP instance, const char* url, const char* window,
                                           void* notifyData);
typedef NPError (*NPN_PostURLNotifyProcPtr)(NPP instance, const char* url, const char* window,
                                            uint32_t len, const char* buf, NPBool file, void* notifyData);
typedef NPError (*NPN_GetValueProcPtr)(NPP instance, NPNVariable variable, void* ret_value);
typedef NPError (*NPN_SetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
typedef void (*NPN_InvalidateRectProcPtr)(NPP instance, NPRect* rect);
typedef void (*NPN_InvalidateRegionProcPtr)(NPP instance, RgnHandle region);
typedef void (*NPN_ForceRedrawProcPtr)(NPP instance);
typedef NPIdentifier (*NPN_GetStringIdentifierProcPtr)(const NPUTF8* name);
typedef void (*NPN_GetStringIdentifiersProcPtr)(const NPUTF8** names, int32_t nameCount,
                                                NPIdentifier* identifiers);
typedef NPIdentifier (*NPN_GetIntIdentifierProcPtr)(int32_t intid);
typedef bool (*NPN_IdentifierIsStringProcPtr)(NPIdentifier identifier);
/* The string is a fresh copy that the caller frees with memfree; it is not owned by the
   identifier. */
typedef NPUTF8* (*NPN_UTF8FromIdentifierProcPtr)(NPIdentifier identifier);
typedef int32_t (*NPN_IntFromIdentifierProcPtr)(NPIdentifier identifier);
typedef NPObject* (*NPN_CreateObjectProcPtr)(NPP npp, NPClass* aClass);
typedef NPObject* (*NPN_RetainObjectProcPtr)(NPObject* obj);
typedef void (*NPN_ReleaseObjectProcPtr)(NPObject* obj);
typedef bool (*NPN_InvokeProcPtr)(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
                                  uint32_t argCount, NPVariant* result);
typedef bool (*NPN_InvokeDefaultProcPtr)(NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount,
                                         NPVariant* result);
typedef bool (*NPN_EvaluateProcPtr)(NPP npp, NPObject* obj, NPString* script, NPVariant* result);
typedef bool (*NPN_GetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                       NPVariant* result);
typedef bool (*NPN_SetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                       const NPVariant* value);
typedef bool (*NPN_RemovePropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasMethodProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
/* Frees what the variant holds, a string's characters or one reference to an object, not the
   NPVariant record itself. */
typedef void (*NPN_ReleaseVariantValueProcPtr)(NPVariant* variant);
typedef void (*NPN_SetExceptionProcPtr)(NPObject* obj, const NPUTF8* message);
/* Each push needs a matching pop, since the states form a stack. */
typedef bool (*NPN_PushPopupsEnabledStateProcPtr)(NPP npp, NPBool enabled);
typedef bool (*NPN_PopPopupsEnabledStateProcPtr)(NPP npp);
typedef bool (*NPN_EnumerateProcPtr)(NPP npp, NPObject* obj, NPIdentifier** identifier, uint32_t* count);

typedef struct _NPNetscapeFuncs {
    /* A plug-in can compare it with a slot's end to learn whether the slot exists. For the whole
       table it is 8 + 43 * 8 = 352. */
    uint16_t size;
    uint16_t version;
    NPN_GetURLProcPtr geturl;
    NPN_PostURLProcPtr posturl;
    NPN_RequestReadProcPtr requestread;
    NPN_NewStreamProcPtr newstream;
    NPN_WriteProcPtr write;
    NPN_DestroyStreamProcPtr destroystream;
    NPN_StatusProcPtr status;
    NPN_UserAgentProcPtr uagent;
    NPN_MemAllocProcPtr memalloc;
    NPN_MemFreeProcPtr memfree;
    NPN_MemFlushProcPtr memflush;
    NPN_ReloadPluginsProcPtr reloadplugins;
    NPN_GetJavaEnvProcPtr getJavaEnv;
    NPN_GetJavaPeerProcPtr getJavaPeer;
    NPN_GetURLNotifyProcPtr geturlnotify;
    NPN_PostURLNotifyProcPtr posturlnotify;
    NPN_GetValueProcPtr getvalue;
    NPN_SetValueProcPtr setvalue;
    NPN_InvalidateRectProcPtr invalidaterect;
    NPN_InvalidateRegionProcPtr invalidateregion;
    NPN_ForceRedrawProcPtr forceredraw;
    NPN_GetStringIdentifierProcPtr getstringidentifier;
    NPN_GetStringIdentifiersProcPtr getstringidentifiers;
    NPN_GetIntIdentifierProcPtr getintidentifier;
    NPN_IdentifierIsStringProcPtr identifierisstring;
    NPN_UTF8FromIdentifierProcPtr utf8fromidentifier;
    NPN_IntFromIdentifierProcPtr intfromidentifier;
    NPN_CreateObjectProcPtr createobject;
    NPN_RetainObjectProcPtr retainobject;
    NPN_ReleaseObjectProcPtr releaseobject;
    NPN_InvokeProcPtr invoke;
    NPN_InvokeDefaultProcPtr invokeDefault;
    NPN_EvaluateProcPtr evaluate;
    NPN_GetPropertyProcPtr getproperty;
    NPN_SetPropertyProcPtr setproperty;
    NPN_RemovePropertyProcPtr removeproperty;
    NPN_HasPropertyProcPtr hasproperty;
    NPN_HasMethodProcPtr hasmethod;
    NPN_ReleaseVariantValueProcPtr releasevariantvalue;
    NPN_SetExceptionProcPtr setexception;
    NPN_PushPopupsEnabledStateProcPtr pushpopupsenabledstate;
    NPN_PopPopupsEnabledStateProcPtr poppopupsenabledstate;
    NPN_EnumerateProcPtr enumerate;
} NPNetscapeFuncs;

/* The number of browser functions in the table, and the interface version the table offers. */
#define NP_BROWSER_FUNCTION_COUNT 43
#define NP_VERSION_MINOR 18

/* ---- Entry points of a plug-in bundle -------------------------------------------------- */

typedef NPError (*NP_InitializeFuncPtr)(NPNetscapeFuncs* browserFuncs);
typedef NPError (*NP_GetEntryPointsFuncPtr)(NPPluginFuncs* pluginFuncs);
typedef NPError (*NP_ShutdownFuncPtr)(void);
/* Takes no flag and returns nothing: enforcing and disabling are two separate entries of this one
   type, so the choice lies in which is called, and no failure can be reported. */
typedef void (*NP_LocalSecurityFuncPtr)(void);

#ifdef __cplusplus
} /* extern "C" */

/* The sizes on this target (LP64). Offsets are checked by the layout tests. */
static_assert(sizeof(NPP_t) == 16, "NPP");
static_assert(sizeof(NPRect) == 8, "NPRect");
static_assert(sizeof(NPWindow) == 40, "NPWindow");
static_assert(sizeof(NP_Port) == 16, "NP_Port");
static_assert(sizeof(NP_CGContext) == 16, "NP_CGContext");
static_assert(sizeof(NP_GLContext) == 16, "NP_GLContext");
static_assert(sizeof(PluginPort) == 16, "PluginPort");
static_assert(sizeof(NPStream) == 48, "NPStream");
static_assert(sizeof(NPString) == 16, "NPString");
static_assert(sizeof(NPVariant) == 24, "NPVariant");
static_assert(sizeof(NPObject) == 24, "NPObject");
static_assert(sizeof(NPClass) == 96, "NPClass");
static_assert(sizeof(NPPrint) == 56, "NPPrint");
/* The union is aligned to 8 because it holds pointers, so six bytes of padding follow the 2-byte
   mode. */
static_assert(offsetof(NPPrint, print.embedPrint.window) == 8, "NPPrint window");
static_assert(offsetof(NPPrint, print.embedPrint.platformPrint) == 48, "NPPrint platformPrint");
static_assert(sizeof(NPPluginFuncs) == 8 + 14 * 8, "NPPluginFuncs");
/* Ties the count to the record: adding a slot without raising NP_BROWSER_FUNCTION_COUNT stops the
   build. */
static_assert(sizeof(NPNetscapeFuncs) == 8 + NP_BROWSER_FUNCTION_COUNT * 8, "NPNetscapeFuncs");
static_assert(offsetof(NPNetscapeFuncs, geturl) == 8, "first browser slot");
/* The total size does not notice two slots that trade places, so some offsets are pinned too. Here
   8 + 26 * 8 is 216. */
static_assert(offsetof(NPNetscapeFuncs, intfromidentifier) == 8 + 26 * 8, "slot 26");
/* Slot 42 starts at 344 and ends at 352, the size of the table, so nothing follows it. */
static_assert(offsetof(NPNetscapeFuncs, enumerate) == 8 + 42 * 8, "slot 42");
#endif

#endif
