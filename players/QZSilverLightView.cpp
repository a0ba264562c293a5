/*
 * Hosts the Silverlight plug-in in a scripting plug-in view. The host's attributes are only stored
 * when set; each start builds a fresh list from the source URL and the runtime settings, merges
 * the stored pairs in and passes the result to the base view. Script calls from the plug-in go to
 * the delegate, and its answer goes back.
 */
#include <Vantorel/QZSilverLightView.h>

#include <Vantorel/QZPluginViewClasses.h>
#include <Vantorel/QZVNLPreferences.h>

#include "players/ClassWidePackage.h"
#include "players/SilverlightAttributes.h"

namespace {

// The class-wide package, kept for the life of the process (never destroyed: the preferences may
// ask for it while the process exits).
ClassWidePackage& classPackage()
{
    static auto* package = new ClassWidePackage(&QZVNLPreferences::silverlightPluginPath);
    return *package;
}

// The initialiser does the work: it gives the registry the package getter without any view having
// to exist.
const bool registeredWithPreferences = [] {
    QZPluginViewClasses::setNetscapePluginObject(QZPluginViewClass::silverlight,
        &QZSilverLightView::netscapePluginObject);
    return true;
}();

} // namespace

std::shared_ptr<QZNetscapePlugin> QZSilverLightView::netscapePluginObject()
{
    return classPackage().package();
}

std::shared_ptr<QZSilverLightView> QZSilverLightView::create(const NSRect& frame)
{
    auto view = adopt(new QZSilverLightView);
    if (!view->initWithFrame(frame))
        return nullptr;
    return view;
}

QZSilverLightView::~QZSilverLightView() = default;

bool QZSilverLightView::initWithFrame(const NSRect& frame)
{
    return initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(frame, netscapePluginObject(),
        "application/x-silverlight-2", {}, {}, false);
}

void QZSilverLightView::setDelegate(QZSilverLightViewDelegate* delegate)
{
    silverlightDelegate_ = delegate;
    QZNetscapePluginView::setDelegate(delegate);
}

QZSilverLightViewDelegate* QZSilverLightView::silverlightDelegate() const
{
    // Null once another delegate was set through the base view, so a plain delegate is never used
    // as a Silverlight one.
    return silverlightDelegate_ && delegate() == silverlightDelegate_ ? silverlightDelegate_ : nullptr;
}

void QZSilverLightView::setAttributeKeysAndValues(const std::vector<std::string>& keys,
                                                  const std::vector<std::string>& values)
{
    // Kept here and not passed to the base view, whose list makeAttributes replaces at each start.
    // New values therefore count from the next start.
    embedKeys_ = keys;
    embedValues_ = values;
}

bool QZSilverLightView::isOpaque() const
{
    return false;
}

void QZSilverLightView::makeAttributes()
{
    HostAttributeMerge::Pairs list = SilverlightAttributes::build(sourceURL(), initParams_, minRuntimeVersion_);
    HostAttributeMerge::mergeInto(list, embedKeys_, embedValues_);
    const auto [keys, values] = HostAttributeMerge::split(list);
    QZNetscapePluginView::setAttributeKeysAndValues(keys, values);
}

bool QZSilverLightView::canStart()
{
    // Must come before the base class call, so that the start sees the current settings.
    makeAttributes();
    return QZScriptingPluginView::canStart();
}

HostValue QZSilverLightView::pluginDidCallFunctionWithArguments(const HostValue& name, const HostValue& arguments)
{
    // Holds the view until the call returns, since the host may let go of it meanwhile.
    const auto self = retained<QZSilverLightView>();
    const QZSilverLightViewDelegate* delegate = silverlightDelegate();
    // A copy: the host may drop its delegate from inside the call.
    auto call = delegate ? delegate->silverlightViewCallFunctionWithArguments : nullptr;
    return call ? call(*this, name, arguments) : HostValue();
}
