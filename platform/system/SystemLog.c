/*
 * Formats into a fixed buffer first, so a message is cut after 511 characters.
 */
#include "SystemLog.h"

#include <stdarg.h>
#include <stdio.h>

void SystemLog(const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    fprintf(stderr, "Vantorel: %s\n", line);
}
