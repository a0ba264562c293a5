// What the kit's own files share and the players do not need.
#pragma once

#include "FakePlayerKit.h"

namespace kit {

struct Counts {
    long allocated = 0;
    long deallocated = 0;
};
Counts& counts();

// The instance of npp while it lives; null for a null npp or one that is gone.
std::shared_ptr<Instance> instanceFor(NPP npp);

// The override for a call of name whose first argument is arguments[0]: the control interface's
// first, then the instance's attributes; "NAME:FIRST" before "NAME".
std::optional<Answer> findOverride(const Instance& instance, const std::string& name, const Arguments& arguments);

// The instance's every-call calls, unless one of them is already running.
void makeEveryCallCalls(Instance& instance);

} // namespace kit
