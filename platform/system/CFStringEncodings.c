/*
 * Names Mac Roman as the system encoding and maps encodings to their NSString numbers.
 */
#include <Vantorel/System/CFStringEncodings.h>

CFStringEncoding CFStringGetSystemEncoding(void)
{
    return kCFStringEncodingMacRoman;
}

unsigned long CFStringConvertEncodingToNSStringEncoding(CFStringEncoding encoding)
{
    switch (encoding) {
    case kCFStringEncodingMacRoman:
        return 30;
    case kCFStringEncodingASCII:
        return 1;
    case kCFStringEncodingUTF8:
        return 4;
    default:
        /* Others keep their number with the top bit set: 0x0500 becomes 0x80000500. */
        return 0x80000000ul | encoding;
    }
}
