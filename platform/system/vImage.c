#include <Vantorel/System/vImage.h>

#include <string.h>

enum { kKnownFlags = 0x3FF };

static int isIdentityOrReversal(const uint8_t map[4], int* reversal)
{
    *reversal = map[0] == 3 && map[1] == 2 && map[2] == 1 && map[3] == 0;
    return *reversal || (map[0] == 0 && map[1] == 1 && map[2] == 2 && map[3] == 3);
}

static void permuteRow(const uint8_t* from, uint8_t* to, vImagePixelCount width, const uint8_t map[4])
{
    int reversal;
    if (isIdentityOrReversal(map, &reversal)) {
        if (!reversal) {
            memmove(to, from, width * 4);
            return;
        }
        for (vImagePixelCount i = 0; i < width; ++i) {
            uint32_t pixel;
            memcpy(&pixel, from + 4 * i, 4);
            pixel = __builtin_bswap32(pixel);
            memcpy(to + 4 * i, &pixel, 4);
        }
        return;
    }
    for (vImagePixelCount i = 0; i < width; ++i) {
        /* Read the whole pixel first: source and destination may be the same memory. */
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
