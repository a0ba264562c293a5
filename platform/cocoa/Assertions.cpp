#include "platform/cocoa/Assertions.h"

#include <cstdio>
#include <cstdlib>

#if VANTOREL_ASSERTIONS_ON

void Vantorel::assertionFailed(const char* condition, const char* rule, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: broken rule: %s (%s)\n", file, line, rule, condition);
    std::fflush(stderr);
    std::abort();
}

#endif
