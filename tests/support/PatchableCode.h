// Reading the pad and entry of a patchable function, and preparing the test's own patchable
// functions (the system library prepares only its own when it loads).
#pragma once

#include <Vantorel/System/FunctionPatch.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace patchable {

constexpr size_t padLength = 14;

// Through an integer: the compiler must not see this as indexing the function "object".
template <class Function>
uintptr_t addressOf(Function* function)
{
    return reinterpret_cast<uintptr_t>(function);
}

// The 14 pad bytes and the 2 entry bytes.
template <class Function>
std::array<uint8_t, padLength + 2> padAndEntry(Function* function)
{
    std::array<uint8_t, padLength + 2> bytes;
    std::memcpy(bytes.data(), reinterpret_cast<const void*>(addressOf(function) - padLength), bytes.size());
    return bytes;
}

template <class Function>
int prepare(const std::vector<Function*>& functions)
{
    std::vector<const void*> pads;
    for (Function* function : functions)
        pads.push_back(reinterpret_cast<const void*>(addressOf(function) - padLength));
    return VNLPreparePatchableEntries(pads.data(), pads.data() + pads.size());
}

template <class Function>
mach_error_t patch(Function* function, Function* replacement, Function** reentry)
{
    return mach_override_ptr(reinterpret_cast<void*>(function), reinterpret_cast<const void*>(replacement),
                             reinterpret_cast<void**>(reentry));
}

} // namespace patchable
