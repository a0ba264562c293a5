// The typed wrappers of the RealPlayer plug-in's scripting methods.
#include <Vantorel/QZRealView.h>

#include "players/RealCallbackRoute.h"
#include "players/WrapperAnswer.h"

namespace {

// An answer that boolOf cannot read counts as false, so a caller cannot tell a plug-in's "no" from
// no usable answer.
bool boolOr(const HostValue& answer)
{
    return WrapperAnswer::boolOf(answer).value_or(false);
}

// 0 may be a real value or no usable answer. savedSettings reads its answers through WrapperAnswer
// directly, which keeps the two apart.
int32_t intOr(const HostValue& answer)
{
    return WrapperAnswer::intOf(answer).value_or(0);
}

} // namespace

// The "can" functions ask and the "do" functions act; in both cases the result is the plug-in's
// own answer.
bool QZRealView::canPlay() { return boolOr(invokeFunction("CanPlay")); }
bool QZRealView::doPlay() { return boolOr(invokeFunction("DoPlay")); }
bool QZRealView::canPause() { return boolOr(invokeFunction("CanPause")); }
bool QZRealView::doPause() { return boolOr(invokeFunction("DoPause")); }
bool QZRealView::canStop() { return boolOr(invokeFunction("CanStop")); }
bool QZRealView::doStop() { return boolOr(invokeFunction("DoStop")); }
int32_t QZRealView::bufferingTimeElapsed() { return intOr(invokeFunction("GetBufferingTimeElapsed")); }
int32_t QZRealView::bufferingTimeRemaining() { return intOr(invokeFunction("GetBufferingTimeRemaining")); }
// Handed on unconverted, as are the other HostValue results, so the caller must check what kind of
// value it got.
HostValue QZRealView::lastMessage() { return invokeFunction("GetLastMessage"); }
int32_t QZRealView::playState() { return intOr(invokeFunction("GetPlayState")); }
int32_t QZRealView::length() { return intOr(invokeFunction("GetLength")); }
int32_t QZRealView::position() { return intOr(invokeFunction("GetPosition")); }

// The reload restores the saved position through here. restoreSettings looks at isStarted() again
// afterwards, because the plug-in may stop the view during the call.
bool QZRealView::setPosition(int32_t position)
{
    return boolOr(invokeFunctionWithArgument("SetPosition", HostValue::numberWithInt(position)));
}

HostValue QZRealView::title() { return invokeFunction("GetTitle"); }
bool QZRealView::setTitle(const HostValue& title) { return boolOr(invokeFunctionWithArgument("SetTitle", title)); }
HostValue QZRealView::author() { return invokeFunction("GetAuthor"); }
bool QZRealView::setAuthor(const HostValue& author) { return boolOr(invokeFunctionWithArgument("SetAuthor", author)); }
HostValue QZRealView::copyright() { return invokeFunction("GetCopyright"); }

bool QZRealView::setCopyright(const HostValue& copyright)
{
    return boolOr(invokeFunctionWithArgument("SetCopyright", copyright));
}

int32_t QZRealView::clipHeight() { return intOr(invokeFunction("GetClipHeight")); }
int32_t QZRealView::clipWidth() { return intOr(invokeFunction("GetClipWidth")); }
// Asks the running plug-in and not wantsErrors_, so the two can differ.
bool QZRealView::wantErrors() { return boolOr(invokeFunction("GetWantErrors")); }

bool QZRealView::setWantErrors(bool flag)
{
    // Stored before the call and whatever the answer, because didStart sends this value again to
    // the instance that has just started. Without it, a choice made earlier would be lost with the
    // next instance.
    wantsErrors_ = flag;
    return boolOr(invokeFunctionWithArgument("SetWantErrors", HostValue::numberWithBool(flag)));
}

// Each detail of the last error is a separate call into the plug-in.
int32_t QZRealView::lastErrorSeverity() { return intOr(invokeFunction("GetLastErrorSeverity")); }
int32_t QZRealView::lastErrorUserCode() { return intOr(invokeFunction("GetLastErrorUserCode")); }
HostValue QZRealView::lastErrorUserString() { return invokeFunction("GetLastErrorUserString"); }
int32_t QZRealView::lastErrorRMACode() { return intOr(invokeFunction("GetLastErrorRMACode")); }

std::shared_ptr<NSURL> QZRealView::lastErrorMoreInfoURL()
{
    // An answer that is not a string, or an empty one, gives null.
    return RealCallbackRoute::URLFromValue(invokeFunction("GetLastErrorMoreInfoURL"));
}

bool QZRealView::isOriginalSize() { return boolOr(invokeFunction("GetOriginalSize")); }
// Takes no argument: it only switches to the original size, and isOriginalSize reads the state
// back.
bool QZRealView::makeOriginalSize() { return boolOr(invokeFunction("SetOriginalSize")); }
bool QZRealView::isMuted() { return boolOr(invokeFunction("GetMute")); }
bool QZRealView::setMuted(bool flag) { return boolOr(invokeFunctionWithArgument("SetMute", HostValue::numberWithBool(flag))); }
int32_t QZRealView::volumeLevel() { return intOr(invokeFunction("GetVolume")); }

// The plug-in's answer is dropped, so a refused level shows only when volumeLevel is read again.
void QZRealView::setVolumeLevel(int level)
{
    invokeFunctionWithArgument("SetVolume", HostValue::numberWithInt(level));
}

bool QZRealView::isStereo() { return boolOr(invokeFunction("GetStereoState")); }
