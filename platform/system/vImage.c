#include <Vantorel/System/vImage.h>

#include <string.h>

enum { kKnownFlags = 0x3FF };

typedef uint8_t Bytes16 __attribute__((vector_size(16)));

#ifdef __clang__
#define SHUFFLE(v, a, b, c, d) \
    __builtin_shufflevector(v, v, a, b, c, d, a + 4, b + 4, c + 4, d + 4, a + 8, b + 8, c + 8, d + 8, a + 12, b + 12, c + 12, d + 12)
#else
#define SHUFFLE(v, a, b, c, d) \
    __builtin_shuffle(v, (Bytes16){a, b, c, d, a + 4, b + 4, c + 4, d + 4, a + 8, b + 8, c + 8, d + 8, a + 12, b + 12, c + 12, d + 12})
#endif

/* The two permutations that pictures take (B, G, R, A to A, R, G, B and back; R, G, B, A to
 * B, G, R, A and back), 16 bytes at a time. The row function is compiled twice, for SSSE3's byte
 * shuffle and for plain x86-64, and chosen at each call: no IFUNC, whose resolver would run before
 * the thread sanitizer's runtime is up. Each pixel is read whole before it is written, so source and
 * destination may be the same memory. */
#define ROW_BODY(a, b, c, d) \
    { \
        vImagePixelCount i = 0; \
        for (; i + 4 <= width; i += 4) { \
            Bytes16 pixels; \
            memcpy(&pixels, from + 4 * i, 16); \
            pixels = SHUFFLE(pixels, a, b, c, d); \
            memcpy(to + 4 * i, &pixels, 16); \
        } \
        for (; i < width; ++i) { \
            const uint8_t pixel[4] = {from[4 * i], from[4 * i + 1], from[4 * i + 2], from[4 * i + 3]}; \
            to[4 * i] = pixel[a]; \
            to[4 * i + 1] = pixel[b]; \
            to[4 * i + 2] = pixel[c]; \
            to[4 * i + 3] = pixel[d]; \
        } \
    }

#define FAST_ROW(name, a, b, c, d) \
    __attribute__((target("ssse3"))) static void name##Shuffled(const uint8_t* from, uint8_t* to, vImagePixelCount width) \
        ROW_BODY(a, b, c, d) \
    static void name##Plain(const uint8_t* from, uint8_t* to, vImagePixelCount width) ROW_BODY(a, b, c, d) \
    static void name(const uint8_t* from, uint8_t* to, vImagePixelCount width) \
    { \
        if (__builtin_cpu_supports("ssse3")) \
            name##Shuffled(from, to, width); \
        else \
            name##Plain(from, to, width); \
    }

FAST_ROW(reverseRow, 3, 2, 1, 0)
FAST_ROW(swapRedAndBlueRow, 2, 1, 0, 3)

static int isMap(const uint8_t map[4], uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return map[0] == a && map[1] == b && map[2] == c && map[3] == d;
}

static void permuteRow(const uint8_t* from, uint8_t* to, vImagePixelCount width, const uint8_t map[4])
{
    if (isMap(map, 0, 1, 2, 3)) {
        memmove(to, from, width * 4);
        return;
    }
    if (isMap(map, 3, 2, 1, 0)) {
        reverseRow(from, to, width);
        return;
    }
    if (isMap(map, 2, 1, 0, 3)) {
        swapRedAndBlueRow(from, to, width);
        return;
    }
    for (vImagePixelCount i = 0; i < width; ++i) {
        uint8_t pixel[4];
        memcpy(pixel, from + 4 * i, 4);
        for (int channel = 0; channel < 4; ++channel)
            to[4 * i + channel] = pixel[map[channel]];
    }
}

vImage_Error vImagePermuteChannels_ARGB8888(const vImage_Buffer* src, const vImage_Buffer* dest, const uint8_t permuteMap[4],
                                            vImage_Flags flags)
{
    if (!src || !dest || !permuteMap || !src->data || !dest->data)
        return kvImageNullPointerArgument;
    if (flags & ~(vImage_Flags)kKnownFlags)
        return kvImageUnknownFlagsBit;
    for (int channel = 0; channel < 4; ++channel) {
        if (permuteMap[channel] > 3)
            return kvImageInvalidParameter;
    }
    if (src->width < dest->width || src->height < dest->height)
        return kvImageRoiLargerThanInputBuffer;
    if (dest->width > ((size_t)-1) / 4 || src->rowBytes < dest->width * 4 || dest->rowBytes < dest->width * 4)
        return kvImageInvalidParameter;
    for (vImagePixelCount row = 0; row < dest->height; ++row) {
        const uint8_t* from = (const uint8_t*)src->data + row * src->rowBytes;
        uint8_t* to = (uint8_t*)dest->data + row * dest->rowBytes;
        permuteRow(from, to, dest->width, permuteMap);
    }
    return kvImageNoError;
}
