/*
 * Keeps handles and their records packed in the first count slots of two parallel arrays and finds
 * a handle by a linear scan. Adding, removing and using each hold the registry's mutex from the
 * search to the last access, so a slot index is never used after another thread could have moved
 * the slot.
 */
#include "HandleRegistry.h"

#include <assert.h>

/* Call with the lock held; (size_t)-1 means not found. */
static size_t indexOf(const VNLHandleRegistry* registry, const void* handle)
{
    assert(registry->count <= kVNLHandleRegistryCapacity);
    for (size_t i = 0; i < registry->count; ++i) {
        if (registry->handles[i] == handle)
            return i;
    }
    return (size_t)-1;
}

int VNLHandleRegistryAdd(VNLHandleRegistry* registry, const void* handle, void* record)
{
    if (!handle)
        return 0;
    pthread_mutex_lock(&registry->lock);
    int added = registry->count < kVNLHandleRegistryCapacity && indexOf(registry, handle) == (size_t)-1;
    if (added) {
        registry->handles[registry->count] = handle;
        registry->records[registry->count] = record;
        ++registry->count;
    }
    pthread_mutex_unlock(&registry->lock);
    return added;
}

void* VNLHandleRegistryRemove(VNLHandleRegistry* registry, const void* handle)
{
    void* record = NULL;
    pthread_mutex_lock(&registry->lock);
    size_t i = handle ? indexOf(registry, handle) : (size_t)-1;
    if (i != (size_t)-1) {
        record = registry->records[i];
        /* The last pair fills the gap, so order is not kept: removing A from A, B, C leaves C, B. */
        --registry->count;
        registry->handles[i] = registry->handles[registry->count];
        registry->records[i] = registry->records[registry->count];
    }
    pthread_mutex_unlock(&registry->lock);
    return record;
}

/* use must not call back into the same registry, whose lock is held. */
int VNLHandleRegistryUse(VNLHandleRegistry* registry, const void* handle, void (*use)(void* record, void* context),
                         void* context)
{
    pthread_mutex_lock(&registry->lock);
    size_t i = handle ? indexOf(registry, handle) : (size_t)-1;
    if (i != (size_t)-1)
        use(registry->records[i], context);
    pthread_mutex_unlock(&registry->lock);
    return i != (size_t)-1;
}
