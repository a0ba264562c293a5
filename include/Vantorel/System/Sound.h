/*
 * Sound Manager channels, as a model: commands run at once and play nothing. A channel keeps its
 * volume (volumeCmd, getVolumeCmd). Channel pointers that were never made or were disposed of are
 * refused with badChannel, never read through.
 */
#ifndef VANTOREL_SYSTEM_SOUND_H
#define VANTOREL_SYSTEM_SOUND_H

#include <Vantorel/System/MacTypes.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SndCommand {
    unsigned short cmd;
    short param1;
    /* Wide enough for a pointer: getVolumeCmd passes the address of a UInt32 here. */
    long param2;
} SndCommand;

typedef struct SndChannel SndChannel;
typedef SndChannel* SndChannelPtr;
typedef void (*SndCallBackProcPtr)(SndChannelPtr chan, SndCommand* cmd);
typedef SndCallBackProcPtr SndCallBackUPP;

enum { stdQLength = 128 };

struct SndChannel {
    SndChannelPtr nextChan;
    void* firstMod;
    SndCallBackUPP callBack;
    long userInfo;
    long wait;
    SndCommand cmdInProgress;
    short flags;
    short qLength;
    short qHead;
    short qTail;
    SndCommand queue[stdQLength];
};

enum {
    nullCmd = 0,
    quietCmd = 3,
    flushCmd = 4,
    /* param2: right volume in the high 16 bits, left in the low; 0x0100 is full volume. */
    volumeCmd = 46,
    /* param2: the address of a UInt32 that receives the volume. */
    getVolumeCmd = 47
};

enum {
    sampledSynth = 5,
    badChannel = -205
};

/* A channel: into *chan when it points at a record of the caller's, else into a new one that
   *chan receives. memFullErr when the process holds too many. Patchable. */
OSErr SndNewChannel(SndChannelPtr* chan, SInt16 synth, SInt32 init, SndCallBackUPP userRoutine);
/* Patchable. */
OSErr SndDisposeChannel(SndChannelPtr chan, Boolean quietNow);
/* Patchable. */
OSErr SndDoCommand(SndChannelPtr chan, const SndCommand* cmd, Boolean noWait);
OSErr SndDoImmediate(SndChannelPtr chan, const SndCommand* cmd);

#ifdef __cplusplus
}
#endif

#endif
