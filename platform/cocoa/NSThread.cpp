#include <Vantorel/Cocoa/NSThread.h>

#include <sys/syscall.h>
#include <unistd.h>

bool NSThread::isMainThread()
{
    // The main thread's id is the process id.
    return syscall(SYS_gettid) == getpid();
}
