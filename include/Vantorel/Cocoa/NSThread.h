// The only question the framework asks about threads.
#pragma once

class NSThread {
public:
    // YES on the process's initial thread, where the run loop, the views and the script engine live.
    static bool isMainThread();
};
