// The view a host uses to show a Flash movie (SWF) through the Flash plug-in. On top of the
// scripting view it gives the plug-in the class-wide Flash package and the MIME type
// "application/x-shockwave-flash", builds the attribute list from its settings at every start,
// calls the plug-in's local-security entry at every start, reads the movie's header after every
// successful load, and routes the movie's calls (FSCommands and calls of script functions the
// window lacks) to the host's delegate.
//
// Settings that feed the attribute list or the start are only stored by their setters: they reach
// the plug-in at the next start, that is, at the next load.
#pragma once

#include <Vantorel/Cocoa/HostValue.h>
#include <Vantorel/Cocoa/NSColor.h>
#include <Vantorel/Cocoa/NSGeometry.h>
#include <Vantorel/NPSignedRect.h>
#include <Vantorel/QZRGBComponents.h>
#include <Vantorel/QZScriptingPluginView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSImage;
class QZFlashView;

// The Flash view's delegate extends the plug-in view's: the host hands one object that answers
// both. A concrete view recovers its extended protocol by a typed setDelegate of its own, which
// also sets the base pointer; the typed pointer counts only while the base pointer still names
// it (a host that set a plain delegate through the base class gets no Flash messages). The
// RealPlayer and Silverlight views follow the same pattern. An empty member is a delegate that
// does not respond to that message.
struct QZFlashViewDelegate : QZNetscapePluginViewDelegate {
    // "_DoFSCommand": the command (the call's first argument) and the other arguments as an
    // array, nil when there are none. The answer goes back to the movie.
    std::function<HostValue(QZFlashView&, const HostValue& command, const HostValue& arguments)>
        flashViewInvokeFSCommandWithArguments;
    // Any other function the window lacks: its name and its arguments as the call had them.
    std::function<HostValue(QZFlashView&, const HostValue& name, const HostValue& arguments)>
        flashViewCallFunctionWithArguments;
    // Only without the previous member: the result of the page's script function
    // "__flash__request" called with the name and the arguments.
    std::function<HostValue(QZFlashView&, const HostValue& request)> flashViewCallFunction;
    std::function<void(QZFlashView&, const NSPoint& from, const NSPoint& to)> flashViewWasDraggedFromTo;
    std::function<void(QZFlashView&, const NPSignedRect& rect)> flashViewDidDisplayRect;
};

class QZFlashView : public QZScriptingPluginView {
public:
    // A view on the class-wide package (none while the preferences know no Flash plug-in path);
    // null when it cannot be made.
    static std::shared_ptr<QZFlashView> create(const NSRect& frame);
    ~QZFlashView() override;

    // ---- The class.

    // The Flash plug-in's package of all Flash views, made on first use from the preferences'
    // path and kept for the life of the process; null (and asked again next time) while the
    // preferences have no path. The preferences push later paths into it.
    static std::shared_ptr<QZNetscapePlugin> netscapePluginObject();
    // The preferences' Flash path.
    static std::optional<std::string> pluginPath();
    // Deprecated: logs so and sets the preferences' Flash path.
    static void setPluginPath(const std::optional<std::string>& path);
    // The names of the movie calls this class gives a meaning: the scripting view's, then
    // "_DoFSCommand". A new array at every call, so that no caller changes another's.
    static HostValue predefinedMethods();

    bool initWithFrame(const NSRect& frame) override;
    bool mouseDownCanMoveWindow() const { return false; }

    // ---- Delegate.

    void setDelegate(QZFlashViewDelegate* delegate);
    // The Flash delegate while it is also the plug-in view's delegate; null otherwise.
    QZFlashViewDelegate* flashDelegate() const;

    // ---- Start, attributes and loading.

    // Calls the plug-in's local-security entry (enforcing or disabling, only when the plug-in has
    // both), builds the attribute list, then asks the scripting view.
    bool canStart() override;
    // The attribute list from the settings, handed to the plug-in view.
    void makeAttributes();
    // Only stores the host's attributes; makeAttributes merges them in at the next start.
    void setAttributeKeysAndValues(const std::vector<std::string>& keys, const std::vector<std::string>& values) override;
    const std::vector<std::string>& attributeKeys() const { return embedKeys_; }
    const std::vector<std::string>& attributeValues() const { return embedValues_; }
    // The inherited load, then the movie's header when it answered YES.
    bool loadMovieAtURLWithBaseURL(const std::shared_ptr<NSData>& data, const std::shared_ptr<NSURL>& URL,
        const std::shared_ptr<NSURL>& baseURL) override;
    // Stores the header's version, frame, frame rate and background colour; NO (nothing stored)
    // for data without the SWF signature.
    bool readFileAttributes(const std::shared_ptr<NSData>& data);

    // ---- Movie calls.

    // "_DoFSCommand" to the delegate's FSCommand member; any other name to its call member, or
    // through "__flash__request" to its request member; nil without a member for the call.
    HostValue pluginDidCallFunctionWithArguments(const HostValue& name, const HostValue& arguments) override;

    // ---- Settings.

    bool isEnabledSecurity() const { return enableSecurity_; }
    void setEnabledSecurity(bool flag) { enableSecurity_ = flag; }
    bool allowNativeDrag() const { return allowNativeDrag_; }
    void setAllowNativeDrag(bool flag) { allowNativeDrag_ = flag; }
    bool canDrag() const { return canDrag_; }
    int32_t swfVersion() const { return swfVersion_; }
    float frameRate() const { return frameRate_; }
    // YES stores the transparent window mode, NO the opaque one.
    void setTransparent(bool flag) { wmode_ = flag ? 2 : 1; }
    // The movie's background colour, told to the plug-in as "bgcolor"; nil, or a colour with no RGB
    // form, leaves the attribute out.
    const std::shared_ptr<NSColor>& flashBackgroundColor() const { return flashBgColor_; }
    void setFlashBackgroundColor(std::shared_ptr<NSColor> color) { flashBgColor_ = std::move(color); }
    const std::optional<std::string>& flashVars() const { return flashVars_; }
    void setFlashVars(const std::optional<std::string>& vars) { flashVars_ = vars; }
    // 1 "noborder", 2 "noscale", 3 "exactfit"; other codes give no "scale" attribute.
    int32_t scaleType() const { return scale_; }
    void setScaleType(int32_t code) { scale_ = code; }
    // 1 "l", 2 "t", 3 "r", 4 "b", 5 "lt", 6 "rt", 7 "lb", 8 "rb"; other codes give no "salign".
    int32_t sAlignType() const { return salign_; }
    void setSAlignType(int32_t code) { salign_ = code; }

    // ---- The movie's rectangles, in twips.

    const NPSignedRect& currentRect() const { return currentRect_; }
    const NPSignedRect& originalRect() const { return originalRect_; }
    const NPSignedRect& maxRect() const { return maxRect_; }
    // The frame: all three rectangles from it; nothing is shown.
    void setOriginalRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // ---- Zoom (QZFlashView+Zoom.cpp). Every change is stored in currentRect first, then shown;
    // on a stopped view, or one without a superview, it is only stored (updateCurrentRect shows
    // it later).

    void setCurrentRect(const NPSignedRect& rect);
    // Sends the rectangle to the plug-in, then tells the delegate and the enclosing scroll view;
    // nothing while stopped or without a superview. currentRect is not touched.
    void displayRect(const NPSignedRect& rect);
    void updateCurrentRect();
    // The whole frame.
    void setFitSize();
    // YES: one movie pixel per view pixel around the frame's centre; NO: the whole frame.
    void setOriginalSize(bool flag);
    void zoomIn();
    void zoomOut();
    // A linear percentage around the current centre, of the view's size (YES) or the frame's.
    // A percentage of 0 or less changes nothing.
    void setZoomPercentUseViewSize(int32_t percent, bool useViewSize);
    void setZoomPercent(int32_t percent) { setZoomPercentUseViewSize(percent, true); }
    // The zoom as a ratio of areas in percent; 100 while either area is 0.
    int32_t zoomPercent(bool useViewSize) const;
    int32_t zoomPercent() const { return zoomPercent(true); }
    // The part of the frame given in fractions of it (y from the top).
    void displayZoomRect(const NSRect& fractions);
    // A picture of the whole frame at the view's size, the plug-in's zoom restored afterwards;
    // nil when the view cannot be captured. The view is drawn once at the whole frame before the
    // capture, so a plug-in that draws when asked gives the whole movie; one that redraws only
    // later gives the picture it last drew.
    std::shared_ptr<NSImage> snapshotOriginalSize();

    // ---- Dragging (QZFlashView+Drag.cpp). Whether a press pans the movie is decided at the press
    // (started and canDrag on); its drags and its release follow that decision, so changing
    // canDrag during a press neither strands the plug-in's button nor sends a release without a
    // press.

    // Stores the flag and, while the mouse is over the view, shows the open hand or the arrow.
    void setCanDrag(bool flag);
    void mouseDown(const std::shared_ptr<NSEvent>& event) override;
    void mouseUp(const std::shared_ptr<NSEvent>& event) override;
    void mouseDragged(const std::shared_ptr<NSEvent>& event) override;
    // Shows the open hand while canDrag is on; the plug-in is not told.
    void mouseEntered(const std::shared_ptr<NSEvent>& event) override;

    // ---- The Flash plug-in's own scripting methods, each one call by name. Integers go as 32-bit
    // numbers, in the order of the arguments. Readers take the answer through HostValue's readers,
    // the same for every wrapper: no answer (plug-in stopped, method missing or failed), null and
    // objects read 0 and NO; a string reads its leading decimal number.

    bool isPlaying();
    void play();
    void stopPlay();
    int32_t totalFrames();
    int32_t currentFrame();
    void gotoFrame(int32_t frame);
    void rewind();
    void back();
    void forward();
    void pan(int32_t x, int32_t y, int32_t mode);
    void zoom(int32_t percent);
    // Twips, sent as left, top, right, bottom.
    void setZoomRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // 0 low, 1 medium, 2 high.
    static constexpr int32_t lowQuality = 0, mediumQuality = 1, highQuality = 2;
    // The movie's quality from its name, without regard to case: "HIGH" 2, "MEDIUM" 1, any other
    // answer (a string, a number, null) 0. No answer at all reads 2: a stopped view is high.
    int32_t flashQuality();
    // 0 "LOW", 1 "MEDIUM", 2 and any other code "HIGH".
    void setFlashQuality(int32_t code);
    // The request goes to the plug-in unchanged; nil sends nothing and answers nil.
    HostValue callFunction(const HostValue& request);
    // The arguments are name and value up to the first nil: a nil value sends the name alone, a nil
    // name sends no argument.
    void setVariableToValue(const HostValue& name, const HostValue& value);
    // nil sends nothing and answers nil.
    HostValue getVariable(const HostValue& name);

    // ---- FLV playback through the framework's player movie (QZFlashView+FLVSupport.cpp). The
    // commands answer NO, sending nothing, while no plug-in runs.

    // Loads the player movie from the framework's resources and starts the video at the path
    // (made absolute from the current folder): the movie's URL and base URL are the file URL of
    // that path. Without the player movie the view stops and answers NO. Repeating is switched on.
    bool loadFlvAtPath(const std::string& path);
    bool setFlvName(const std::string& path);
    bool playFlv();
    bool stopPlayFlv();
    bool rewindFlv();
    bool backFlv();
    bool forwardFlv();
    // Sets the seek time, then the seek command.
    bool gotoTime(double time);
    bool setRepeatStyle(bool repeat);
    // Seconds, read as doubles (0 without a plug-in or an answer).
    double totalTime();
    double currentTime();
    // Asks the movie for the video's size and reads it; both 0 first, and left so without an answer.
    bool getFlvWidthHeight(float& width, float& height);

protected:
    QZFlashView() = default;
    friend class QZNetscapePluginView;

private:
    void callLocalSecurityEntry();
    HostValue sendFSCommand(const HostValue& arguments);
    HostValue sendFlashRequest(const HostValue& name, const HostValue& arguments);
    // One movie variable of the player movie; NO, sending nothing, while no plug-in runs.
    bool setPlayerVariable(const char* name, const HostValue& value);

    // Stores and shows.
    void changeCurrentRect(const NPSignedRect& rect);
    NSSize boundsSize() const { return bounds().size; }
    // One drag step of a pan press.
    void panBy(const NSPoint& to);

    // What the current press is: none, a pan, a press the plug-in got, or one whose release the
    // plug-in already got (the real release is then swallowed).
    enum class Press { none, pan, plugin, ended };

    QZFlashViewDelegate* flashDelegate_ = nullptr;
    Press press_ = Press::none;

    NPSignedRect currentRect_{};
    NPSignedRect originalRect_{};
    NPSignedRect maxRect_{};
    bool canDrag_ = false;
    NSPoint dragPoint_{};
    bool allowNativeDrag_ = true;
    bool enableSecurity_ = true;
    int32_t swfVersion_ = 0;
    float frameRate_ = 0;
    std::shared_ptr<NSColor> flashBgColor_;
    int32_t wmode_ = 0;
    std::optional<std::string> flashVars_;
    int32_t scale_ = 0;
    int32_t salign_ = 0;
    std::vector<std::string> embedKeys_;
    std::vector<std::string> embedValues_;
};
