#include <Vantorel/QZRealView.h>

#include <Vantorel/Cocoa/NSRunLoop.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZPluginViewClasses.h>
#include <Vantorel/QZVNLPreferences.h>

#include "players/ClassWidePackage.h"
#include "players/RealCallbackRoute.h"
#include "players/RealPlayerAttributes.h"
#include "players/SourceReader.h"
#include "players/WrapperAnswer.h"

#include <utility>

namespace {

// The class-wide package, kept for the life of the process (never destroyed: the preferences may
// ask for it while the process exits).
ClassWidePackage& classPackage()
{
    static auto* package = new ClassWidePackage(&QZVNLPreferences::realPlayerPluginPath);
    return *package;
}

// The preferences reach the package through the view-class registry, also while they are made.
const bool registeredWithPreferences = [] {
    QZPluginViewClasses::setNetscapePluginObject(QZPluginViewClass::realPlayer, &QZRealView::netscapePluginObject);
    return true;
}();

// How long the new instance gets to settle before the saved settings go back to it.
constexpr NSTimeInterval settleAfterReload = 0.05;

} // namespace

std::shared_ptr<QZNetscapePlugin> QZRealView::netscapePluginObject()
{
    return classPackage().package();
}

std::shared_ptr<QZRealView> QZRealView::create(const NSRect& frame)
{
    auto view = adopt(new QZRealView);
    if (!view->initWithFrame(frame))
        return nullptr;
    return view;
}

QZRealView::~QZRealView() = default;

bool QZRealView::initWithFrame(const NSRect& frame)
{
    if (!initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(frame, netscapePluginObject(),
            "audio/x-pn-realaudio-plugin", {}, {}, false))
        return false;
    setCallbackFlags(0);
    QZVNLPreferences::sharedPreferences()->addRealView(retained<QZRealView>());
    wantsErrors_ = true;
    return true;
}

// Out of the preferences' list before anything else goes.
void QZRealView::fini()
{
    QZVNLPreferences::sharedPreferences()->removeRealView(this);
    QZScriptingPluginView::fini();
}

void QZRealView::setDelegate(QZRealViewDelegate* delegate)
{
    realDelegate_ = delegate;
    QZNetscapePluginView::setDelegate(delegate);
}

QZRealViewDelegate* QZRealView::realDelegate() const
{
    // A delegate set since through the plug-in view's setDelegate is not a player delegate.
    return realDelegate_ && delegate() == realDelegate_ ? realDelegate_ : nullptr;
}

bool QZRealView::isOpaque() const
{
    return false;
}

void QZRealView::makeAttributes()
{
    const auto [keys, values] = HostAttributeMerge::split(RealPlayerAttributes::forCallbackFlags(callbackFlags_));
    QZNetscapePluginView::setAttributeKeysAndValues(keys, values);
}

bool QZRealView::canStart()
{
    makeAttributes();
    return QZScriptingPluginView::canStart();
}

void QZRealView::didStart()
{
    setWantErrors(wantsErrors_);
    QZScriptingPluginView::didStart();
}

void QZRealView::_setPositionAfterReload(const HostValue& position)
{
    setPosition(position.intValue());
}

// ---- Calls from the plug-in

HostValue QZRealView::pluginDidCallFunctionWithArguments(const HostValue& name, const HostValue& arguments)
{
    const auto self = retained<QZRealView>();
    const QZRealViewDelegate* delegate = realDelegate();
    if (!delegate) {
        // A plain plug-in view delegate has none of the player's messages.
        return {};
    }
    const RealCallbackRoute route = RealCallbackRoute::route(name, arguments,
        {bool(delegate->realViewChangePositionWithLength),
            bool(delegate->realViewReceiveErrorWithLevelRmaCodeUserCodeUserStringMoreInfo),
            bool(delegate->realViewDidCallFunctionWithArguments)});
    // Each call is made through a copy, and the delegate is asked again before the next one: the
    // host may change or drop it from inside a call.
    if (route.position) {
        if (auto call = realDelegate() ? realDelegate()->realViewChangePositionWithLength : nullptr)
            call(*this, route.position->position, route.position->length);
    }
    if (route.error) {
        const RealCallbackRoute::Error& e = *route.error;
        if (auto call = realDelegate() ? realDelegate()->realViewReceiveErrorWithLevelRmaCodeUserCodeUserStringMoreInfo
                                       : nullptr)
            call(*this, e.text, e.severity, e.rmaCode, e.userCode, e.userString, e.moreInfo);
    }
    if (route.didCallFunction) {
        if (auto call = realDelegate() ? realDelegate()->realViewDidCallFunctionWithArguments : nullptr)
            call(*this, name, arguments);
    }
    return {};
}

// ---- The reload in another window

void QZRealView::viewDidMoveToWindow()
{
    const auto self = retained<QZRealView>();
    ++windowMoves_;
    QZScriptingPluginView::viewDidMoveToWindow();
    if (isStarted() && window())
        reloadInNewWindow();
}

QZRealView::PlayerSettings QZRealView::savedSettings()
{
    PlayerSettings settings;
    settings.position = WrapperAnswer::intOf(invokeFunction("GetPosition"));
    settings.volume = WrapperAnswer::intOf(invokeFunction("GetVolume"));
    settings.muted = WrapperAnswer::boolOf(invokeFunction("GetMute"));
    return settings;
}

void QZRealView::restoreSettings(const PlayerSettings& settings)
{
    if (settings.position)
        setPosition(*settings.position);
    if (settings.volume && isStarted())
        setVolumeLevel(*settings.volume);
    if (settings.muted && isStarted())
        setMuted(*settings.muted);
}

// The media is read again and loaded into a new instance in the new window. Every wait (the
// plug-in's answers, the read, the settling pass) may change the view: a later move, a stop or a
// new load by the host wins, and this reload gives up.
void QZRealView::reloadInNewWindow()
{
    const uint64_t move = windowMoves_;
    const NPP instance = plugin();
    const std::shared_ptr<NSURL> source = sourceURL();
    const std::shared_ptr<NSURL> base = baseURL();
    const auto unchanged = [&] { return windowMoves_ == move && isStarted() && plugin() == instance && sourceURL() == source; };
    const PlayerSettings settings = savedSettings();
    if (!unchanged())
        return;
    // A source that gives nothing (bytes the host fed, a removed file, a URL that needs the
    // host's credentials, an endless stream) keeps the running instance rather than an empty one.
    const SourceReader::Result read = SourceReader::read(source);
    if (read.outcome != SourceReader::Outcome::read || !unchanged())
        return;
    if (!loadMovieAtURLWithBaseURL(read.data, source, base))
        return;
    const NPP reloaded = plugin();
    NSRunLoop::currentRunLoop().runForTimeInterval(settleAfterReload);
    if (windowMoves_ != move || !isStarted() || plugin() != reloaded)
        return;
    restoreSettings(settings);
}
