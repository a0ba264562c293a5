// The one question the framework asks about threads: is the caller the process's main thread,
// the thread whose run loop drives every view, stream and connection.
#pragma once

class NSThread {
public:
    NSThread() = delete;

    static bool isMainThread();
};
