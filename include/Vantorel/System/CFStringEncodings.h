/* Text encoding numbers of Core Foundation and the system's own encoding. */
#ifndef VANTOREL_SYSTEM_CFSTRINGENCODINGS_H
#define VANTOREL_SYSTEM_CFSTRINGENCODINGS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t CFStringEncoding;

enum {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingMacCyrillic = 7,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingInvalidId = 0xFFFFFFFFu,
};

/* Mac Roman on this system (see docs/ARCHITECTURE.md, text encodings). */
CFStringEncoding CFStringGetSystemEncoding(void);
/* The Cocoa number of an encoding: Mac Roman 30, ASCII 1, UTF-8 4; others 0x80000000 | encoding. */
unsigned long CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding);

#ifdef __cplusplus
}
#endif

#endif
