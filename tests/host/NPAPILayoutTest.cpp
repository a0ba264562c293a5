// Plug-ins read and write these records directly, so their layout is part of the interface.
#include <Vantorel/NPAPI.h>

#include <gtest/gtest.h>

namespace {

// One row of the table: actual is what the compiler computed with offsetof, expected is written
// out by hand, and field names the row when the two differ.
struct FieldOffset {
    const char* field;
    size_t actual;
    size_t expected;
};

TEST(NPAPILayout, RecordFieldsSitWhereThisTargetPutsThem)
{
    // The numbers hold for 8-byte pointers; with 4-byte ones NPP.ndata would sit at 4. In
    // NPNetscapeFuncs the pointers start after 8 bytes, so slot 7 (uagent) is at 8 + 7 * 8 = 64
    // and slot 38 (releasevariantvalue) at 312. A field added or widened earlier in a record
    // shifts those behind it and shows up here.
    const FieldOffset cases[] = {
        {"NPP.ndata", offsetof(NPP_t, ndata), 8},
        {"NPWindow.x", offsetof(NPWindow, x), 8},
        {"NPWindow.clipRect", offsetof(NPWindow, clipRect), 24},
        {"NPWindow.type", offsetof(NPWindow, type), 32},
        {"NPRect.right", offsetof(NPRect, right), 6},
        {"NP_Port.portx", offsetof(NP_Port, portx), 8},
        {"NP_Port.porty", offsetof(NP_Port, porty), 12},
        {"NP_CGContext.window", offsetof(NP_CGContext, window), 8},
        {"NPStream.url", offsetof(NPStream, url), 16},
        {"NPStream.end", offsetof(NPStream, end), 24},
        {"NPStream.lastmodified", offsetof(NPStream, lastmodified), 28},
        {"NPStream.notifyData", offsetof(NPStream, notifyData), 32},
        {"NPStream.headers", offsetof(NPStream, headers), 40},
        {"NPString.UTF8Length", offsetof(NPString, UTF8Length), 8},
        {"NPVariant.value", offsetof(NPVariant, value), 8},
        {"NPObject.referenceCount", offsetof(NPObject, referenceCount), 8},
        {"NPObject.jsObject", offsetof(NPObject, jsObject), 16},
        {"NPClass.allocate", offsetof(NPClass, allocate), 8},
        {"NPClass.enumerate", offsetof(NPClass, enumerate), 88},
        {"NPPluginFuncs.newp", offsetof(NPPluginFuncs, newp), 8},
        {"NPPluginFuncs.javaClass", offsetof(NPPluginFuncs, javaClass), 96},
        {"NPPluginFuncs.setvalue", offsetof(NPPluginFuncs, setvalue), 112},
        {"NPNetscapeFuncs.version", offsetof(NPNetscapeFuncs, version), 2},
        {"NPNetscapeFuncs.uagent", offsetof(NPNetscapeFuncs, uagent), 8 + 7 * 8},
        {"NPNetscapeFuncs.releasevariantvalue", offsetof(NPNetscapeFuncs, releasevariantvalue), 8 + 38 * 8},
        {"NPPrint.platformPrint", offsetof(NPPrint, print.embedPrint.platformPrint), 48},
    };
    // EXPECT and not ASSERT, so that one run lists each field that moved.
    for (const FieldOffset& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.field;
}

TEST(NPAPILayout, CodeValuesAreTheInterfaceValues)
{
    // Built plug-ins carry these numbers in their own code. Renumbering an enumerator would still
    // compile here, but the two sides would then mean different things by the same value.
    EXPECT_EQ(NPERR_INVALID_PARAM, 9);
    EXPECT_EQ(NPERR_INVALID_URL, 10);
    EXPECT_EQ(NPRES_USER_BREAK, 2);
    EXPECT_EQ(NP_ASFILEONLY, 4);
    EXPECT_EQ(NPNVPluginElementNPObject, 16);
    EXPECT_EQ(NPNVsupportsOpenGLBool, 2002);
    EXPECT_EQ(NPPVpluginDrawingModel, 1000);
    EXPECT_EQ(NPVariantType_Object, 6);
    EXPECT_EQ(NPWindowTypeDrawable, 2);
}

} // namespace
