/*
 * The live handles of one kind (output units, sound channels), each with the stand-in's record.
 * A handle that was never handed out or was disposed of is simply not found, so a stand-in
 * refuses it without reading through it. The capacity bounds what a plug-in can make the
 * process hold. Static storage, no destructor: stand-ins run on any thread, also at exit.
 */
#ifndef VANTOREL_SYSTEM_HANDLEREGISTRY_H
#define VANTOREL_SYSTEM_HANDLEREGISTRY_H

#include <pthread.h>
#include <stddef.h>

enum { kVNLHandleRegistryCapacity = 256 };

typedef struct VNLHandleRegistry {
    pthread_mutex_t lock;
    size_t count;
    const void* handles[kVNLHandleRegistryCapacity];
    void* records[kVNLHandleRegistryCapacity];
} VNLHandleRegistry;

#define VNL_HANDLE_REGISTRY_INITIALIZER {PTHREAD_MUTEX_INITIALIZER, 0, {0}, {0}}

/* Answers 0 when the registry is full or the handle is NULL or listed already. */
int VNLHandleRegistryAdd(VNLHandleRegistry* registry, const void* handle, void* record);
/* The record of a listed handle, which leaves the registry; NULL when not listed. */
void* VNLHandleRegistryRemove(VNLHandleRegistry* registry, const void* handle);
/* Runs use(record, context) under the registry's lock and answers 1, or answers 0 when the
   handle is not listed. */
int VNLHandleRegistryUse(VNLHandleRegistry* registry, const void* handle, void (*use)(void* record, void* context),
                         void* context);

#endif
