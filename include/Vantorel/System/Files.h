/*
 * A File Manager subset over the POSIX file system. An FSRef names an existing file or folder by
 * its path with every symbolic link resolved; the record itself is opaque. Names are UTF-16, at
 * most 255 units; a name with "/" or NUL, an empty name, "." and ".." are refused with bdNamErr,
 * so that a name always stays inside its parent. Names match ignoring the case of ASCII letters,
 * as on the case-insensitive file system plug-ins were written for: an exact match wins, else the
 * first match in byte order.
 */
#ifndef VANTOREL_SYSTEM_FILES_H
#define VANTOREL_SYSTEM_FILES_H

#include <Vantorel/System/MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FSRef {
    UInt8 hidden[80];
} FSRef;
typedef FSRef* FSRefPtr;

typedef UInt32 FSCatalogInfoBitmap;
typedef struct FSCatalogInfo FSCatalogInfo;
typedef struct FSSpec FSSpec;
typedef FSSpec* FSSpecPtr;

enum {
    kTextEncodingUnknown = 0xFFFF,
    kFSCatInfoNone = 0
};

enum {
    dskFulErr = -34,
    ioErr = -36,
    bdNamErr = -37,
    fnfErr = -43,
    wPrErr = -44,
    dupFNErr = -48,
    dirNFErr = -120,
    afpAccessDenied = -5000,
    /* The path does not fit the caller's buffer. */
    pathTooLongErr = -2110
};

/* The reference of the object at a POSIX path (UTF-8); fnfErr when nothing is there. */
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);

/* The reference of the existing object `name` inside the folder parentRef. The encoding hint is
   not needed for UTF-16 names and is ignored. Patchable. */
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);

/* The object's POSIX path, NUL-terminated, in UTF-8. */
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);

/* Creates the folder `name` inside parentRef. Catalog information is not modelled: whichInfo and
   catalogInfo are ignored, and newSpec must be NULL. newRef and newDirID (the folder's inode
   number, cut to 32 bits) are optional. */
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpecPtr newSpec, UInt32* newDirID);

#ifdef __cplusplus
}
#endif

#endif
