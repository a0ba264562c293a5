/*
 * Starts from three fixed attributes and adds the callback list only when a known flag is set.
 */
#include "players/RealPlayerAttributes.h"

#include <string>

HostAttributeMerge::Pairs RealPlayerAttributes::forCallbackFlags(uint32_t callbackFlags)
{
    HostAttributeMerge::Pairs list;
    list.emplace_back("controls", "ImageWindow");
    list.emplace_back("type", "audio/x-pn-realaudio-plugin");
    list.emplace_back("IMAGESTATUS", "false");
    std::string names;
    if (callbackFlags & posLengthFlag)
        names = OnPosLengthName;
    // Flags 3 give "OnPosLength,OnErrorMessage"; flags 2 give "OnErrorMessage" without a leading
    // comma.
    if (callbackFlags & errorMessageFlag)
        names += (names.empty() ? "" : ",") + std::string(OnErrorMessageName);
    if (!names.empty())
        list.emplace_back("SCRIPTCALLBACKS", names);
    return list;
}
