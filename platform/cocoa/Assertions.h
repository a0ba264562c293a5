// Rules that must hold, checked in debug and sanitizer builds: a broken rule aborts with its text,
// file and line, so that a test that breaks one fails loudly instead of going on in a state the
// code was never written for. Release builds compile the checks away (the condition is not
// evaluated), so a condition must have no effect of its own.
#pragma once

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(VANTOREL_ASSERTIONS)
#define VANTOREL_ASSERTIONS_ON 1
#else
#define VANTOREL_ASSERTIONS_ON 0
#endif

#if VANTOREL_ASSERTIONS_ON

namespace Vantorel {
[[noreturn]] void assertionFailed(const char* condition, const char* rule, const char* file, int line);
}

#define VANTOREL_ASSERT(condition, rule)                                                                              \
    ((condition) ? static_cast<void>(0) : ::Vantorel::assertionFailed(#condition, rule, __FILE__, __LINE__))

#else

#define VANTOREL_ASSERT(condition, rule) static_cast<void>(0)

#endif
