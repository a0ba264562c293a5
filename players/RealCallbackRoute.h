// Where a script call of the RealPlayer plug-in goes: a pure function of the function's name, its
// arguments and the delegate's selectors, so that the view only makes the calls it lists.
#pragma once

#include <Vantorel/Cocoa/HostValue.h>
#include <Vantorel/Cocoa/NSURL.h>

#include <cstdint>
#include <memory>
#include <optional>

class RealCallbackRoute {
public:
    // Which of its three selectors the delegate responds to.
    struct DelegateSelectors {
        bool changePosition = false;
        bool receiveError = false;
        bool didCallFunction = false;
    };
    struct Position {
        int32_t position = 0;
        int32_t length = 0;
    };
    struct Error {
        HostValue text;
        int32_t severity = 0;
        int32_t rmaCode = 0;
        int32_t userCode = 0;
        HostValue userString;
        std::shared_ptr<NSURL> moreInfo;
    };

    // "OnPosLength" with exactly two arguments goes to changePosition alone; "OnErrorMessage"
    // with exactly six goes to receiveError and then to didCallFunction; anything else (another
    // name, another count, a delegate without the specific selector) to didCallFunction alone.
    // Ints are read from numbers and strings, anything else is 0.
    static RealCallbackRoute route(const HostValue& name, const HostValue& arguments, DelegateSelectors selectors);

    // A URL from a string that holds one; nil for anything else (an empty string included).
    static std::shared_ptr<NSURL> URLFromValue(const HostValue& value);

    std::optional<Position> position;
    std::optional<Error> error;
    bool didCallFunction = false;
};
