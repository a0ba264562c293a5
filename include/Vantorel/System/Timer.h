/* Time as the classic system counts it. */
#ifndef VANTOREL_SYSTEM_TIMER_H
#define VANTOREL_SYSTEM_TIMER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Ticks (sixtieths of a second) since system start-up; wraps after about 828 days. */
uint32_t TickCount(void);

#ifdef __cplusplus
}
#endif

#endif
