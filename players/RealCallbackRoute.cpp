/*
 * Recognises a script call by name and argument count and unpacks its arguments into typed fields
 * for the view to deliver.
 */
#include "players/RealCallbackRoute.h"

#include "players/RealPlayerAttributes.h"

namespace {

bool isCall(const HostValue& name, const char* callback, const HostValue& arguments, size_t count)
{
    // The array check comes before count(), so other values are refused first.
    return name.isString() && name.UTF8String() == callback && arguments.isArray() && arguments.count() == count;
}

} // namespace

std::shared_ptr<NSURL> RealCallbackRoute::URLFromValue(const HostValue& value)
{
    if (!value.isString() || value.UTF8String().empty())
        return nullptr;
    return NSURL::URLWithString(value.UTF8String());
}

RealCallbackRoute RealCallbackRoute::route(const HostValue& name, const HostValue& arguments,
                                           DelegateSelectors selectors)
{
    RealCallbackRoute route;
    const auto at = [&arguments](size_t index) { return arguments.objectAtIndex(index); };
    if (selectors.changePosition && isCall(name, RealPlayerAttributes::OnPosLengthName, arguments, 2)) {
        route.position = Position{at(0).intValue(), at(1).intValue()};
        // Leaves didCallFunction false, so a position is not reported twice.
        return route;
    }
    // The plug-in sends the text last, at index 5, while Error holds it first; the three numbers
    // come at 0 to 2.
    if (selectors.receiveError && isCall(name, RealPlayerAttributes::OnErrorMessageName, arguments, 6))
        route.error = Error{at(5), at(0).intValue(), at(1).intValue(), at(2).intValue(), at(3), URLFromValue(at(4))};
    route.didCallFunction = selectors.didCallFunction;
    return route;
}
