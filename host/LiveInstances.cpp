#include "host/LiveInstances.h"

#include "platform/cocoa/Assertions.h"

#include <unordered_set>

namespace {

std::unordered_set<NPP>& records()
{
    // Never freed: a plug-in may call in while the process exits.
    static auto* set = new std::unordered_set<NPP>;
    return *set;
}

} // namespace

void LiveInstances::add(NPP instance)
{
    [[maybe_unused]] const bool added = records().insert(instance).second;
    VANTOREL_ASSERT(added, "an instance record is registered once");
}

void LiveInstances::remove(NPP instance)
{
    records().erase(instance);
}

bool LiveInstances::contains(NPP instance)
{
    return records().count(instance) != 0;
}
