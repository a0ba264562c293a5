// The movie's calls of functions the window lacks, routed to the host's delegate.
#include <Vantorel/QZFlashView.h>

#include "flash/GuardedScriptCall.h"

#include <vector>

// Routes by name first: "_DoFSCommand" goes to sendFSCommand whatever the delegate implements.
// Other names prefer the delegate's callback that takes name and arguments separately;
// sendFlashRequest serves only a delegate that lacks it. With no taker the movie gets a default
// HostValue.
HostValue QZFlashView::pluginDidCallFunctionWithArguments(const HostValue& name, const HostValue& arguments)
{
    if (name.isString() && name.UTF8String() == "_DoFSCommand")
        return sendFSCommand(arguments);
    QZFlashViewDelegate* delegate = flashDelegate();
    if (delegate && delegate->flashViewCallFunctionWithArguments) {
        // A copy: the host may drop its delegate from inside the call.
        const auto send = delegate->flashViewCallFunctionWithArguments;
        return send(*this, name, arguments);
    }
    if (delegate && delegate->flashViewCallFunction)
        return sendFlashRequest(name, arguments);
    return HostValue();
}

HostValue QZFlashView::sendFSCommand(const HostValue& arguments)
{
    QZFlashViewDelegate* delegate = flashDelegate();
    // Rejecting an empty list here makes index 0 valid and keeps the unsigned count() - 1 below
    // from wrapping.
    if (arguments.count() == 0 || !delegate || !delegate->flashViewInvokeFSCommandWithArguments)
        return HostValue();
    const HostValue command = arguments.objectAtIndex(0);
    HostValue rest;
    if (arguments.count() > 1) {
        // Arguments ("open", 1, 2) send command "open" with rest [1, 2]; ("open") alone leaves
        // rest a default HostValue, not an empty array.
        rest = HostValue::arrayWithCapacity(arguments.count() - 1);
        for (size_t index = 1; index < arguments.count(); ++index)
            rest.addObject(arguments.objectAtIndex(index));
    }
    const auto send = delegate->flashViewInvokeFSCommandWithArguments;
    return send(*this, command, rest);
}

// The window's script builds the request, and its result is what the delegate receives.
HostValue QZFlashView::sendFlashRequest(const HostValue& name, const HostValue& arguments)
{
    ScriptGlobal* global = scriptGlobal();
    if (!global)
        return HostValue();
    std::vector<HostValue> values;
    values.reserve(1 + arguments.count());
    // The name leads and the arguments follow unnested: "f" with [1, 2] becomes
    // __flash__request("f", 1, 2).
    values.push_back(name);
    for (size_t index = 0; index < arguments.count(); ++index)
        values.push_back(arguments.objectAtIndex(index));
    const std::optional<HostValue> request = GuardedScriptCall::call(*global, "__flash__request", values);
    if (!request)
        return HostValue();
    // The script may have stopped the view or changed its delegate: ask again.
    QZFlashViewDelegate* delegate = flashDelegate();
    if (!delegate || !delegate->flashViewCallFunction || !hasGlobalObject())
        return HostValue();
    // Copied so that the callable outlives a delegate dropped during the call.
    const auto send = delegate->flashViewCallFunction;
    return send(*this, *request);
}
