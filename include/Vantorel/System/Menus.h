/* The menu being tracked, as far as plug-ins ask about it. */
#ifndef VANTOREL_SYSTEM_MENUS_H
#define VANTOREL_SYSTEM_MENUS_H

#include <Vantorel/System/MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OpaqueMenuRef* MenuRef;
typedef uint16_t MenuItemIndex;

typedef struct MenuTrackingData {
    MenuRef menu;
    MenuItemIndex itemSelected;
    MenuItemIndex itemUnderMouse;
    Rect itemRect;
    int32_t virtualMenuTop;
    int32_t virtualMenuBottom;
} MenuTrackingData;

enum {
    menuNotFoundErr = -5950,
};

/*
 * What is known of the menu being tracked. A NULL menu asks about whichever menu is tracked.
 * Answers menuNotFoundErr when no menu (or another one) is being tracked; outData may be NULL.
 */
OSStatus GetMenuTrackingData(MenuRef menu, MenuTrackingData* outData);

#ifdef __cplusplus
}
#endif

#endif
