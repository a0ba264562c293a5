#include "players/RealPlayerAttributes.h"

#include <string>

PluginAttributeList RealPlayerAttributes::forCallbackFlags(uint32_t callbackFlags)
{
    PluginAttributeList list;
    list.append("controls", "ImageWindow");
    list.append("type", "audio/x-pn-realaudio-plugin");
    list.append("IMAGESTATUS", "false");
    std::string names;
    if (callbackFlags & posLengthFlag)
        names = OnPosLengthName;
    if (callbackFlags & errorMessageFlag)
        names += (names.empty() ? "" : ",") + std::string(OnErrorMessageName);
    if (!names.empty())
        list.append("SCRIPTCALLBACKS", names);
    return list;
}
