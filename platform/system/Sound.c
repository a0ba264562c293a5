/*
 * Models sound channels without playing anything: each SndChannel is paired in a registry with a
 * record of its volume and of who owns its memory. SndNewChannel lists the pair, commands reach
 * the record under the registry's lock, and SndDisposeChannel unlists it before freeing. A channel
 * that is not listed is answered with badChannel.
 */
#include <Vantorel/System/Sound.h>

#include <Vantorel/System/FunctionPatch.h>
#include <Vantorel/System/StandInRecord.h>

#include "HandleRegistry.h"

#include <stdlib.h>
#include <string.h>

typedef struct ChannelRecord {
    SndChannelPtr channel;
    /* Set when the channel was allocated here because the caller passed a null one; only then is
       it freed here. */
    int ownedByModel;
    UInt32 volume;
} ChannelRecord;

static VNLHandleRegistry channels = VNL_HANDLE_REGISTRY_INITIALIZER;

enum { fullVolume = 0x01000100 };

VNL_PATCHABLE OSErr SndNewChannel(SndChannelPtr* chan, SInt16 synth, SInt32 init, SndCallBackUPP userRoutine)
{
    (void)synth;
    (void)init;
    VNLStandInRecordCall(kVNLSndNewChannel);
    if (!chan)
        return paramErr;
    ChannelRecord* record = calloc(1, sizeof *record);
    SndChannelPtr channel = *chan ? *chan : calloc(1, sizeof(SndChannel));
    if (!record || !channel) {
        free(record);
        /* Differs only if the channel was allocated above; a caller's own is left alone. */
        if (channel != *chan)
            free(channel);
        return memFullErr;
    }
    record->channel = channel;
    record->ownedByModel = channel != *chan;
    record->volume = fullVolume;
    /* Fails when 256 channels are listed, and also when the caller passes one that is already
       open. */
    if (!VNLHandleRegistryAdd(&channels, channel, record)) {
        if (record->ownedByModel)
            free(channel);
        free(record);
        return memFullErr;
    }
    /* Cleared only after registration, so a refused second opening does not wipe a channel in use. */
    memset(channel, 0, sizeof *channel);
    channel->callBack = userRoutine;
    channel->qLength = stdQLength;
    *chan = channel;
    return noErr;
}

VNL_PATCHABLE OSErr SndDisposeChannel(SndChannelPtr chan, Boolean quietNow)
{
    (void)quietNow;
    VNLStandInRecordCall(kVNLSndDisposeChannel);
    ChannelRecord* record = VNLHandleRegistryRemove(&channels, chan);
    if (!record)
        return badChannel;
    if (record->ownedByModel)
        free(record->channel);
    free(record);
    return noErr;
}

/* Carries the command in and the result out through the registry's single context pointer. */
typedef struct Command {
    const SndCommand* command;
    OSErr result;
} Command;

static void runCommand(void* recordPointer, void* context)
{
    ChannelRecord* record = recordPointer;
    Command* command = context;
    switch (command->command->cmd) {
    case volumeCmd:
        record->volume = (UInt32)command->command->param2;
        break;
    case getVolumeCmd: {
        /* Here param2 is an address to write to, while volumeCmd takes it as the value itself. */
        UInt32* volume = (UInt32*)command->command->param2;
        if (volume)
            *volume = record->volume;
        else
            command->result = paramErr;
        break;
    }
    default:
        /* Nothing plays: the other commands have nothing to change. */
        break;
    }
}

static OSErr doCommand(SndChannelPtr chan, const SndCommand* cmd)
{
    if (!cmd)
        return paramErr;
    Command command = {cmd, noErr};
    if (!VNLHandleRegistryUse(&channels, chan, runCommand, &command))
        return badChannel;
    return command.result;
}

VNL_PATCHABLE OSErr SndDoCommand(SndChannelPtr chan, const SndCommand* cmd, Boolean noWait)
{
    (void)noWait;
    VNLStandInRecordCall(kVNLSndDoCommand);
    return doCommand(chan, cmd);
}

OSErr SndDoImmediate(SndChannelPtr chan, const SndCommand* cmd)
{
    VNLStandInRecordCall(kVNLSndDoImmediate);
    return doCommand(chan, cmd);
}
