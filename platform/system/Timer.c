#include <Vantorel/System/Timer.h>

#include <time.h>

static struct timespec processStart;

__attribute__((constructor)) static void recordProcessStart(void)
{
    clock_gettime(CLOCK_MONOTONIC, &processStart);
}

uint32_t TickCount(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t nanoseconds = (int64_t)(now.tv_sec - processStart.tv_sec) * 1000000000LL
                        + (now.tv_nsec - processStart.tv_nsec);
    return (uint32_t)(nanoseconds * 60 / 1000000000LL);
}
