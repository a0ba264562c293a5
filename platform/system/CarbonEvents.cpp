#include <Vantorel/System/CarbonEvents.h>
#include <Vantorel/System/SystemControls.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct Parameter {
    EventParamType type = 0;
    std::vector<unsigned char> bytes;
};

EventRef storedEvent(const Parameter& parameter)
{
    EventRef event = nullptr;
    if (parameter.type == typeEventRef && parameter.bytes.size() == sizeof event)
        std::memcpy(&event, parameter.bytes.data(), sizeof event);
    return event;
}

} // namespace

struct OpaqueEventRef {
    OSType eventClass = 0;
    uint32_t kind = 0;
    EventTime time = 0;
    EventAttributes attributes = 0;
    ItemCount retainCount = 1;
    std::map<EventParamName, Parameter> parameters;

    ~OpaqueEventRef()
    {
        for (const auto& [name, parameter] : parameters)
            ReleaseEvent(storedEvent(parameter));
    }
};

struct OpaqueEventHandlerRef {
    EventTargetRef target = nullptr;
    EventHandlerUPP procedure = nullptr;
    std::vector<EventTypeSpec> types;
    void* userData = nullptr;
    bool removed = false;

    bool handles(EventRef event) const
    {
        for (const EventTypeSpec& type : types) {
            if (type.eventClass == event->eventClass && type.eventKind == event->kind)
                return true;
        }
        return false;
    }
};

struct OpaqueEventTargetRef {
    // The handler installed last comes first.
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;
};

struct OpaqueEventHandlerCallRef {
    EventHandlerRef handler;
};

namespace {

std::unordered_map<WindowRef, std::unique_ptr<OpaqueEventTargetRef>>& windowTargets()
{
    static auto* targets = new std::unordered_map<WindowRef, std::unique_ptr<OpaqueEventTargetRef>>;
    return *targets;
}

// Handlers that can still be removed: a stale or made-up reference is refused, not followed.
std::unordered_set<EventHandlerRef>& liveHandlers()
{
    static auto* handlers = new std::unordered_set<EventHandlerRef>;
    return *handlers;
}

void detach(EventHandlerRef handler)
{
    handler->removed = true;
    liveHandlers().erase(handler);
}

} // namespace

extern "C" {

OSStatus CreateEvent(CFAllocatorRef, OSType inClassID, uint32_t inKind, EventTime inWhen, EventAttributes inAttributes,
    EventRef* outEvent)
{
    if (!outEvent)
        return paramErr;
    auto* event = new (std::nothrow) OpaqueEventRef;
    if (!event)
        return memFullErr;
    event->eventClass = inClassID;
    event->kind = inKind;
    event->time = inWhen;
    event->attributes = inAttributes;
    *outEvent = event;
    return noErr;
}

EventRef CopyEvent(EventRef inOther)
{
    if (!inOther)
        return nullptr;
    auto* event = new (std::nothrow) OpaqueEventRef;
    if (!event)
        return nullptr;
    event->eventClass = inOther->eventClass;
    event->kind = inOther->kind;
    event->time = inOther->time;
    event->attributes = inOther->attributes;
    event->parameters = inOther->parameters;
    for (const auto& [name, parameter] : event->parameters)
        RetainEvent(storedEvent(parameter));
    return event;
}

EventRef RetainEvent(EventRef inEvent)
{
    if (inEvent)
        ++inEvent->retainCount;
    return inEvent;
}

void ReleaseEvent(EventRef inEvent)
{
    if (!inEvent)
        return;
    assert(inEvent->retainCount > 0);
    if (--inEvent->retainCount == 0)
        delete inEvent;
}

ItemCount GetEventRetainCount(EventRef inEvent)
{
    return inEvent ? inEvent->retainCount : 0;
}

OSType GetEventClass(EventRef inEvent)
{
    return inEvent ? inEvent->eventClass : 0;
}

uint32_t GetEventKind(EventRef inEvent)
{
    return inEvent ? inEvent->kind : 0;
}

EventTime GetEventTime(EventRef inEvent)
{
    return inEvent ? inEvent->time : 0;
}

OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, ByteCount inSize,
    const void* inDataPtr)
{
    if (!inEvent || (inSize && !inDataPtr))
        return paramErr;
    Parameter parameter;
    parameter.type = inType;
    const auto* bytes = static_cast<const unsigned char*>(inDataPtr);
    try {
        parameter.bytes.assign(bytes, bytes + inSize);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    EventRef held = storedEvent(parameter);
    // An event that held itself would never be freed.
    if (held == inEvent)
        return paramErr;
    RetainEvent(held);
    Parameter& slot = inEvent->parameters[inName];
    EventRef replaced = storedEvent(slot);
    slot = std::move(parameter);
    ReleaseEvent(replaced);
    return noErr;
}

OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
    EventParamType* outActualType, ByteCount inBufferSize, ByteCount* outActualSize, void* ioBuffer)
{
    if (!inEvent)
        return paramErr;
    const auto found = inEvent->parameters.find(inName);
    if (found == inEvent->parameters.end())
        return eventParameterNotFoundErr;
    const Parameter& parameter = found->second;
    if (inDesiredType != typeWildCard && inDesiredType != parameter.type)
        return errAECoercionFail;
    if (outActualType)
        *outActualType = parameter.type;
    if (outActualSize)
        *outActualSize = parameter.bytes.size();
    if (ioBuffer && inBufferSize)
        std::memcpy(ioBuffer, parameter.bytes.data(), std::min<ByteCount>(inBufferSize, parameter.bytes.size()));
    return noErr;
}

EventTargetRef GetWindowEventTarget(WindowRef inWindow)
{
    if (!inWindow)
        return nullptr;
    auto& slot = windowTargets()[inWindow];
    if (!slot)
        slot = std::make_unique<OpaqueEventTargetRef>();
    return slot.get();
}

void VNLSystemDisposeWindowEventTarget(WindowRef window)
{
    const auto found = windowTargets().find(window);
    if (found == windowTargets().end())
        return;
    for (const auto& handler : found->second->handlers)
        detach(handler.get());
    windowTargets().erase(found);
}

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine)
{
    return userRoutine;
}

void DisposeEventHandlerUPP(EventHandlerUPP) { }

OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
    const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef)
{
    if (!inTarget || !inHandler || (inNumTypes && !inList))
        return paramErr;
    try {
        auto handler = std::make_shared<OpaqueEventHandlerRef>();
        handler->target = inTarget;
        handler->procedure = inHandler;
        handler->types.assign(inList, inList + inNumTypes);
        handler->userData = inUserData;
        liveHandlers().insert(handler.get());
        inTarget->handlers.insert(inTarget->handlers.begin(), handler);
        if (outRef)
            *outRef = handler.get();
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef)
{
    if (!liveHandlers().contains(inHandlerRef))
        return paramErr;
    detach(inHandlerRef);
    std::erase_if(inHandlerRef->target->handlers, [inHandlerRef](const auto& h) { return h.get() == inHandlerRef; });
    return noErr;
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget)
{
    if (!inEvent || !inTarget)
        return paramErr;
    // Handlers may change the list, or drop the target with its window, while they run.
    const auto handlers = inTarget->handlers;
    RetainEvent(inEvent);
    OSStatus status = eventNotHandledErr;
    for (const auto& handler : handlers) {
        if (handler->removed || !handler->handles(inEvent))
            continue;
        OpaqueEventHandlerCallRef call{handler.get()};
        status = handler->procedure(&call, inEvent, handler->userData);
        if (status != eventNotHandledErr)
            break;
    }
    ReleaseEvent(inEvent);
    return status;
}

Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord* outEvent)
{
    if (!outEvent)
        return false;
    *outEvent = {};
    if (!inEvent)
        return false;
    outEvent->when = EventTimeToTicks(inEvent->time);
    GetGlobalMouse(&outEvent->where);
    outEvent->modifiers = Button() ? 0 : btnState;
    if (inEvent->eventClass != kEventClassKeyboard || inEvent->kind < kEventRawKeyDown || inEvent->kind > kEventRawKeyUp)
        return false;
    static constexpr EventKind kinds[] = {keyDown, autoKey, keyUp};
    outEvent->what = kinds[inEvent->kind - kEventRawKeyDown];
    uint32_t keyCode = 0;
    uint32_t modifiers = 0;
    unsigned char character = 0;
    GetEventParameter(inEvent, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr, &keyCode);
    GetEventParameter(inEvent, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    GetEventParameter(inEvent, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &character);
    outEvent->message = ((keyCode << 8) & keyCodeMask) | character;
    outEvent->modifiers |= uint16_t(modifiers);
    return true;
}

} // extern "C"
