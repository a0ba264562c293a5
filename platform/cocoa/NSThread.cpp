#include <Vantorel/Cocoa/NSThread.h>

#include <sys/syscall.h>
#include <unistd.h>

bool NSThread::isMainThread()
{
    return syscall(SYS_gettid) == getpid();
}
