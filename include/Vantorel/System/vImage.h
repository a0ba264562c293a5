/* The image library's channel permutation of 8-bit, 4-channel pixels. */
#ifndef VANTOREL_SYSTEM_VIMAGE_H
#define VANTOREL_SYSTEM_VIMAGE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned long vImagePixelCount;
typedef ssize_t vImage_Error;
typedef uint32_t vImage_Flags;

typedef struct vImage_Buffer {
    void* data;
    vImagePixelCount height;
    vImagePixelCount width;
    size_t rowBytes;
} vImage_Buffer;

enum {
    kvImageNoFlags = 0,
    kvImageLeaveAlphaUnchanged = 1,
    kvImageCopyInPlace = 2,
    kvImageBackgroundColorFill = 4,
    kvImageEdgeExtend = 8,
    kvImageDoNotTile = 16,
    kvImageHighQualityResampling = 32,
    kvImageTruncateKernel = 64,
    kvImageGetTempBufferSize = 128,
    kvImagePrintDiagnosticsToConsole = 256,
    kvImageNoAllocate = 512,
};

enum {
    kvImageNoError = 0,
    kvImageRoiLargerThanInputBuffer = -21766,
    kvImageInvalidParameter = -21773,
    kvImageBufferSizeMismatch = -21774,
    kvImageUnknownFlagsBit = -21775,
    kvImageNullPointerArgument = -21772,
};

/*
 * Destination channel i of each pixel takes source channel permuteMap[i] ({3, 2, 1, 0} turns
 * B, G, R, A into A, R, G, B). The destination's width and height are used; the source must be at
 * least as large, and each row at least 4 x width bytes. Source and destination are the same memory
 * or do not overlap.
 */
vImage_Error vImagePermuteChannels_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, const uint8_t permuteMap[4],
                                            vImage_Flags flags);

#ifdef __cplusplus
}
#endif

#endif
