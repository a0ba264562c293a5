#define _GNU_SOURCE
#include <Vantorel/System/FunctionPatch.h>

#include <assert.h>
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum {
    padLength = 14, /* room for FF 25 00000000 and a 64-bit target */
    cacheLine = 64
};

static const uint8_t compilerEntry[2] = {0x90, 0x90};
static const uint8_t preparedEntry[2] = {0x66, 0x90};
/* Relative to the end of the jump itself: back over the entry and the pad. */
static const uint8_t shortJumpToPad[2] = {0xEB, (uint8_t)-(padLength + 2)};

static pthread_mutex_t patchLock = PTHREAD_MUTEX_INITIALIZER;

/* The pads of this library's own patchable functions. */
extern const void* const __start___patchable_function_entries[] __attribute__((weak, visibility("hidden")));
extern const void* const __stop___patchable_function_entries[] __attribute__((weak, visibility("hidden")));

static int isAllNops(const uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] != 0x90)
            return 0;
    }
    return 1;
}

/* Makes [start, start + length) writable (and still executable: other threads may be running
   it), or answers 0. */
static int setWritable(uint8_t* start, size_t length, int writable)
{
    const uintptr_t pageSize = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t first = (uintptr_t)start & ~(pageSize - 1);
    const uintptr_t last = ((uintptr_t)start + length + pageSize - 1) & ~(pageSize - 1);
    const int protection = PROT_READ | PROT_EXEC | (writable ? PROT_WRITE : 0);
    return mprotect((void*)first, last - first, protection) == 0;
}

/* One two-byte store, so that a thread fetching the entry sees the old bytes or the new ones. */
static void storeEntry(uint8_t* entry, const uint8_t bytes[2])
{
    uint16_t value;
    memcpy(&value, bytes, sizeof value);
    __asm__ volatile("movw %1, %0" : "=m"(*(uint16_t*)entry) : "r"(value) : "memory");
}

static int crossesCacheLine(const uint8_t* entry)
{
    return ((uintptr_t)entry % cacheLine) == cacheLine - 1;
}

int VNLPreparePatchableEntries(const void* const* begin, const void* const* end)
{
    int prepared = 0;
    pthread_mutex_lock(&patchLock);
    for (const void* const* pad = begin; pad && pad < end; ++pad) {
        uint8_t* start = (uint8_t*)*pad;
        uint8_t* entry = start + padLength;
        if (!isAllNops(start, padLength) || memcmp(entry, compilerEntry, 2) != 0 || crossesCacheLine(entry))
            continue;
        if (!setWritable(entry, 2, 1))
            continue;
        storeEntry(entry, preparedEntry);
        setWritable(entry, 2, 0);
        ++prepared;
    }
    pthread_mutex_unlock(&patchLock);
    return prepared;
}

__attribute__((constructor)) static void prepareOwnEntries(void)
{
    VNLPreparePatchableEntries(__start___patchable_function_entries, __stop___patchable_function_entries);
}

/* The address starts a function, and the bytes before it belong to the same object (so that
   reading the pad cannot fault). */
static int isFunctionStart(void* address)
{
    Dl_info info, padInfo;
    return dladdr(address, &info) != 0 && info.dli_saddr == address
        && dladdr((uint8_t*)address - padLength, &padInfo) != 0 && padInfo.dli_fbase == info.dli_fbase;
}

static mach_error_t patchLocked(uint8_t* entry, const void* replacement, void** reentry)
{
    uint8_t* pad = entry - padLength;
    /* A patched function has its jump in the pad and its short jump at the entry: refused here. */
    if (!isAllNops(pad, padLength) || memcmp(entry, preparedEntry, 2) != 0 || crossesCacheLine(entry))
        return err_not_patchable;
    if (!setWritable(pad, padLength + 2, 1))
        return err_protection;
    const uint8_t jump[6] = {0xFF, 0x25, 0, 0, 0, 0};
    const uint64_t target = (uint64_t)(uintptr_t)replacement;
    memcpy(pad, jump, sizeof jump);
    memcpy(pad + sizeof jump, &target, sizeof target);
    /* Whoever enters the replacement from now on may call through the re-entry pointer at once. */
    __atomic_store_n(reentry, (void*)(entry + sizeof preparedEntry), __ATOMIC_RELEASE);
    storeEntry(entry, shortJumpToPad);
    assert(memcmp(entry, shortJumpToPad, sizeof shortJumpToPad) == 0);
    setWritable(pad, padLength + 2, 0);
    return err_none;
}

mach_error_t mach_override_ptr(void* originalFunctionAddress, const void* overrideFunctionAddress,
                               void** originalFunctionReentryIsland)
{
    if (!originalFunctionAddress || !overrideFunctionAddress || !originalFunctionReentryIsland
        || !isFunctionStart(originalFunctionAddress))
        return err_cannot_override;
    pthread_mutex_lock(&patchLock);
    mach_error_t error = patchLocked((uint8_t*)originalFunctionAddress, overrideFunctionAddress,
                                     originalFunctionReentryIsland);
    pthread_mutex_unlock(&patchLock);
    return error;
}
