/*
 * Run-time redirection of a function of this process to a replacement.
 *
 * Only functions built with a patchable entry can be redirected: 14 one-byte NOPs before the
 * function and a two-byte NOP at its entry (VNL_PATCHABLE, in a library built without branch
 * protection, so that nothing precedes the pad). A patch writes an absolute jump to the
 * replacement into the bytes before the entry, publishes the re-entry pointer and then turns the
 * entry into a short jump back into those bytes, in one two-byte store that a thread executing
 * the function at that moment sees either wholly or not at all. The re-entry pointer is the
 * function's own body: calling it behaves as the unpatched function.
 */
#ifndef VANTOREL_SYSTEM_FUNCTIONPATCH_H
#define VANTOREL_SYSTEM_FUNCTIONPATCH_H

#ifdef __cplusplus
extern "C" {
#endif

/* The entry a patchable function needs; the compiler must also leave it whole (no inlining, no
   clones), which noipa ensures. The pad starts on a 16-byte boundary, also in unoptimised builds,
   so that the entry never straddles a cache line. */
#define VNL_PATCHABLE __attribute__((patchable_function_entry(16, 14), noipa, aligned(16)))

typedef int mach_error_t;

enum {
    err_none = 0,
    /* An argument is NULL, or the address is not the start of a function. */
    err_cannot_override = 1,
    /* The function has no prepared patchable entry, or it is patched already. */
    err_not_patchable = 2,
    /* The code pages could not be made writable. */
    err_protection = 3
};

/*
 * Redirects the function at originalFunctionAddress to overrideFunctionAddress and stores the
 * re-entry pointer in *originalFunctionReentryIsland (with a release store, before the function
 * is redirected). On failure the function and *originalFunctionReentryIsland are unchanged.
 * Patches are never removed. Calls are serialised; they may come from any thread.
 */
mach_error_t mach_override_ptr(void* originalFunctionAddress, const void* overrideFunctionAddress,
                               void** originalFunctionReentryIsland);

/*
 * Rewrites the entries of the patchable functions whose pads the table lists (the addresses of
 * the pads' first bytes, as the compiler's __patchable_function_entries section holds them) to
 * the two-byte NOP that patching needs. It must run before any other thread can call those
 * functions. The system library does this for its own functions when it loads; a module with
 * patchable functions of its own calls it from a constructor. Answers how many entries it
 * prepared.
 */
int VNLPreparePatchableEntries(const void* const* begin, const void* const* end);

#ifdef __cplusplus
}
#endif

#endif
