/* Theme cursors of the appearance manager. */
#ifndef VANTOREL_SYSTEM_APPEARANCE_H
#define VANTOREL_SYSTEM_APPEARANCE_H

#include <Vantorel/System/MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef UInt32 ThemeCursor;

enum {
    kThemeArrowCursor = 0,
    kThemeIBeamCursor = 4,
    kThemeClosedHandCursor = 8,
    kThemeOpenHandCursor = 9,
    kThemePointingHandCursor = 10,
    kThemePoofCursor = 22
};

enum {
    themeBadCursorIndexErr = -30565
};

/* Makes the theme cursor the current cursor; a number past kThemePoofCursor is refused with
   themeBadCursorIndexErr and changes nothing. Patchable. */
OSStatus SetThemeCursor(ThemeCursor inCursor);

/* The cursor the last successful SetThemeCursor set (kThemeArrowCursor at start). */
ThemeCursor VNLCurrentThemeCursor(void);

#ifdef __cplusplus
}
#endif

#endif
