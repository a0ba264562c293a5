/*
 * Remembers one tracked menu and answers GetMenuTrackingData from it: a null menu asks for
 * whichever is tracked, another must match it.
 */
#include <Vantorel/System/Menus.h>
#include <Vantorel/System/SystemControls.h>

#include <string.h>

static MenuRef trackedMenu;

OSStatus GetMenuTrackingData(MenuRef menu, MenuTrackingData* outData)
{
    if (!trackedMenu || (menu && menu != trackedMenu))
        return menuNotFoundErr;
    if (outData) {
        memset(outData, 0, sizeof *outData);
        outData->menu = trackedMenu;
    }
    return noErr;
}

void VNLSystemSetTrackedMenu(MenuRef menu)
{
    trackedMenu = menu;
}
