/* One line to standard error, in the framework's log format. */
#ifndef VANTOREL_PLATFORM_SYSTEM_SYSTEMLOG_H
#define VANTOREL_PLATFORM_SYSTEM_SYSTEMLOG_H

void SystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
