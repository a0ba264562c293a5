// The browser functions as a plug-in reaches them: through the table the framework fills. The
// framework does not export them under their NPAPI names.
#pragma once

#include "host/BrowserFunctions.h"
#include "host/LiveInstances.h"

#include <cstring>

inline const NPNetscapeFuncs& browserTable()
{
    static const NPNetscapeFuncs table = [] {
        NPNetscapeFuncs funcs;
        std::memset(&funcs, 0, sizeof funcs);
        fillBrowserFunctions(funcs);
        return funcs;
    }();
    return table;
}

// An instance record made by a test rather than by a view, live for as long as it exists, so that
// the browser functions read it.
class LiveRecord {
public:
    explicit LiveRecord(void* ndata, void* pdata = nullptr) : record_{pdata, ndata} { LiveInstances::add(&record_); }
    ~LiveRecord() { LiveInstances::remove(&record_); }
    LiveRecord(const LiveRecord&) = delete;
    LiveRecord& operator=(const LiveRecord&) = delete;

    operator NPP() { return &record_; }
    NPP_t* operator->() { return &record_; }

private:
    NPP_t record_;
};
