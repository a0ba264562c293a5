/* Display geometry of the interface toolbox. */
#ifndef VANTOREL_SYSTEM_HIGEOMETRY_H
#define VANTOREL_SYSTEM_HIGEOMETRY_H

#ifdef __cplusplus
extern "C" {
#endif

/* Device pixels per point of the main display: 1.0 on this system. */
float HIGetScaleFactor(void);

#ifdef __cplusplus
}
#endif

#endif
