// The instance records (NPP) that views have made and not yet freed. A plug-in may keep an NPP
// past NPP_Destroy, or make one up, and hand it to a browser function: looked up here first, such
// a record is never read. Main thread only, like everything the browser functions reach.
#pragma once

#include <Vantorel/NPAPI.h>

class LiveInstances {
public:
    LiveInstances() = delete;

    static void add(NPP instance);
    static void remove(NPP instance);
    static bool contains(NPP instance);
};
