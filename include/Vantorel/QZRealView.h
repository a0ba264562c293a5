// The view that shows RealPlayer media ("audio/x-pn-realaudio-plugin"): the player's embed
// attributes, typed wrappers of its scripting methods, its two page callbacks passed on to the
// host's delegate, a reload of the media when a running view moves to another window, and the
// process-wide volume of the preferences.
//
// All views share one class-wide package, made from the preferences' RealPlayer path. Each view
// registers with the preferences while it lives (held weakly there), so setSoundVolume reaches it
// as setVolumeLevel.
//
// Wrappers answer NO, 0 or nil when no plug-in runs or the plug-in gives no usable answer: a BOOL
// or int result is read from a number or a string, an object result is what the plug-in answered.
// Nothing is logged.
#pragma once

#include <Vantorel/Cocoa/HostValue.h>
#include <Vantorel/Cocoa/NSURL.h>
#include <Vantorel/QZRealViewVolume.h>
#include <Vantorel/QZScriptingPluginView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QZRealView;

// The host's delegate for a RealPlayer view: the plug-in view's messages and the player's. Set it
// with QZRealView::setDelegate; an empty member does not respond. Results are ignored.
struct QZRealViewDelegate : QZNetscapePluginViewDelegate {
    // "OnPosLength" with two arguments.
    std::function<void(QZRealView&, int32_t position, int32_t length)> realViewChangePositionWithLength;
    // "OnErrorMessage" with six arguments: the error text (the sixth, as it came), severity, RMA
    // code and user code (ints of the first three), the user text (the fourth, as it came) and
    // the more-information URL (nil when the fifth is no string holding a URL).
    std::function<void(QZRealView&, const HostValue& errorText, int32_t severity, int32_t rmaCode, int32_t userCode,
        const HostValue& userString, const std::shared_ptr<NSURL>& moreInfo)>
        realViewReceiveErrorWithLevelRmaCodeUserCodeUserStringMoreInfo;
    // Every page function the plug-in called that the script environment lacks (after
    // receiveError for an error; never after changePosition for a position).
    std::function<void(QZRealView&, const HostValue& name, const HostValue& arguments)>
        realViewDidCallFunctionWithArguments;
};

class QZRealView : public QZScriptingPluginView, public QZRealViewVolume {
public:
    // A view on the class-wide package (a view without one when no RealPlayer path was ever set),
    // registered with the preferences; null when it cannot be made.
    static std::shared_ptr<QZRealView> create(const NSRect& frame);
    ~QZRealView() override;
    bool initWithFrame(const NSRect& frame) override;

    // The class-wide package: made once from the preferences' RealPlayer path; null while none
    // is set (a later call tries again).
    static std::shared_ptr<QZNetscapePlugin> netscapePluginObject();

    // Sets the plug-in view's delegate and the player's messages together. A delegate set through
    // the plug-in view's setDelegate gets none of the player's messages.
    void setDelegate(QZRealViewDelegate* delegate);
    QZRealViewDelegate* realDelegate() const;

    // Bit 1 asks for "OnPosLength", bit 2 for "OnErrorMessage"; read at the next start.
    uint32_t callbackFlags() const { return callbackFlags_; }
    void setCallbackFlags(uint32_t flags) { callbackFlags_ = flags; }
    // The stored wish, pushed to the plug-in at every start (wantErrors asks the plug-in).
    bool wantsErrors() const { return wantsErrors_; }

    // ---- Hooks.
    bool isOpaque() const override;
    // Builds the attribute list, replacing the host's attributes.
    bool canStart() override;
    void didStart() override;
    // A running view moved to another window reloads its media there and restores position,
    // volume and mute; see docs/ARCHITECTURE.md ("players") for when it keeps the running
    // instance instead.
    void viewDidMoveToWindow() override;
    // Passes the callbacks and every other page call to the delegate; the script gets nothing.
    HostValue pluginDidCallFunctionWithArguments(const HostValue& name, const HostValue& arguments) override;
    void makeAttributes();
    void _setPositionAfterReload(const HostValue& position);

    // ---- The player's scripting methods.
    bool canPlay();
    bool doPlay();
    bool canPause();
    bool doPause();
    bool canStop();
    bool doStop();
    int32_t bufferingTimeElapsed();
    int32_t bufferingTimeRemaining();
    HostValue lastMessage();
    int32_t playState();
    int32_t length();
    int32_t position();
    bool setPosition(int32_t position);
    HostValue title();
    bool setTitle(const HostValue& title);
    HostValue author();
    bool setAuthor(const HostValue& author);
    HostValue copyright();
    bool setCopyright(const HostValue& copyright);
    int32_t clipHeight();
    int32_t clipWidth();
    bool wantErrors();
    // Stores the wish first, so a view that does not run keeps it for its next start.
    bool setWantErrors(bool flag);
    int32_t lastErrorSeverity();
    int32_t lastErrorUserCode();
    HostValue lastErrorUserString();
    int32_t lastErrorRMACode();
    // "GetLastErrorMoreInfoURL": nil when there is no string answer or it holds no URL.
    std::shared_ptr<NSURL> lastErrorMoreInfoURL();
    bool isOriginalSize();
    bool makeOriginalSize();
    bool isMuted();
    bool setMuted(bool flag);
    int32_t volumeLevel();
    // Also what the preferences send when the process-wide volume changes (100 is full).
    void setVolumeLevel(int level) override;
    bool isStereo();

protected:
    QZRealView() = default;
    void fini() override;
    friend class QZNetscapePluginView;

private:
    // What the reload saves before it and restores after it: only what the plug-in answered.
    struct PlayerSettings {
        std::optional<int32_t> position;
        std::optional<int32_t> volume;
        std::optional<bool> muted;
    };
    PlayerSettings savedSettings();
    void restoreSettings(const PlayerSettings& settings);
    void reloadInNewWindow();

    uint32_t callbackFlags_ = 0;
    bool wantsErrors_ = true;
    QZRealViewDelegate* realDelegate_ = nullptr;
    // Counts moves between windows, so that a reload sees a later move made while it waited.
    uint64_t windowMoves_ = 0;
};
