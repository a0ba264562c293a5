/*
 * Gives the monotonic clock in seconds or in ticks of 1/60 second.
 */
#include <Vantorel/System/CarbonEvents.h>
#include <Vantorel/System/Timer.h>

#include <math.h>
#include <time.h>

/* The monotonic clock counts from system start-up, as the classic tick count does. */
static struct timespec sinceStartUp(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

uint32_t TickCount(void)
{
    const struct timespec now = sinceStartUp();
    /* 2 s and 500000000 ns give 120 + 30 = 150 ticks. */
    const uint64_t ticks = (uint64_t)now.tv_sec * 60u + (uint64_t)now.tv_nsec * 60u / 1000000000u;
    /* Keeps the low 32 bits, so the count wraps round. */
    return (uint32_t)ticks;
}

EventTime GetCurrentEventTime(void)
{
    const struct timespec now = sinceStartUp();
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

uint32_t EventTimeToTicks(EventTime inTime)
{
    const double ticks = inTime * 60.0;
    /* Negated so that NaN gives 0 too. */
    if (!(ticks > 0))
        return 0;
    /* Casting a double beyond the range would be undefined. */
    if (ticks >= 4294967295.0)
        return 4294967295u;
    return (uint32_t)ticks;
}
