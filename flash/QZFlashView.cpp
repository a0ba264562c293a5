#include <Vantorel/QZFlashView.h>

#include <Vantorel/Cocoa/NSColorSpaceNames.h>
#include <Vantorel/Cocoa/NSLog.h>
#include <Vantorel/QZFlashGeometry.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZPluginViewClasses.h>
#include <Vantorel/QZSWFHeaderReader.h>
#include <Vantorel/QZVNLPreferences.h>

#include "flash/FlashAttributeList.h"

#include <utility>

namespace {

// Made once, never freed: views and the preferences reach it until the process ends.
std::shared_ptr<QZNetscapePlugin>& classPackage()
{
    static auto* package = new std::shared_ptr<QZNetscapePlugin>;
    return *package;
}

// The preferences reach the package through the registry, so that their path setters re-point it
// (and make it, once a path is known) without knowing this class. Registered when the library
// loads, before anything can ask the preferences.
[[maybe_unused]] const bool registered = (QZPluginViewClasses::setNetscapePluginObject(QZPluginViewClass::flash,
                                              [] { return QZFlashView::netscapePluginObject(); }),
    true);

// What the plug-in is told of a colour: its calibrated RGB components, none without an RGB form.
std::optional<QZRGBComponents> rgbComponents(const std::shared_ptr<NSColor>& color)
{
    const std::shared_ptr<NSColor> rgb = color ? color->colorUsingColorSpaceName(NSCalibratedRGBColorSpace) : nullptr;
    if (!rgb)
        return std::nullopt;
    return QZRGBComponents{rgb->redComponent(), rgb->greenComponent(), rgb->blueComponent(), rgb->alphaComponent()};
}

} // namespace

// ---- The class

std::shared_ptr<QZNetscapePlugin> QZFlashView::netscapePluginObject()
{
    std::shared_ptr<QZNetscapePlugin>& package = classPackage();
    if (package)
        return package;
    // Making the preferences sets their default path, which comes back here and may make the
    // package already.
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    if (package)
        return package;
    const std::optional<std::string>& path = preferences->flashPluginPath();
    if (!path)
        return nullptr;
    package = QZNetscapePlugin::create(*path);
    return package;
}

std::optional<std::string> QZFlashView::pluginPath()
{
    return QZVNLPreferences::sharedPreferences()->flashPluginPath();
}

void QZFlashView::setPluginPath(const std::optional<std::string>& path)
{
    NSLog("%s %s is deprecated", "QZFlashView", "setPluginPath:");
    QZVNLPreferences::sharedPreferences()->setFlashPluginPath(path);
}

HostValue QZFlashView::predefinedMethods()
{
    // The scripting view's list may be nil, which counts as empty.
    const HostValue inherited = QZScriptingPluginView::predefinedMethods();
    HostValue methods = HostValue::arrayWithCapacity(inherited.count() + 1);
    for (size_t index = 0; index < inherited.count(); ++index)
        methods.addObject(inherited.objectAtIndex(index));
    methods.addObject(HostValue::string("_DoFSCommand"));
    return methods;
}

// ---- Creation

std::shared_ptr<QZFlashView> QZFlashView::create(const NSRect& frame)
{
    auto view = adopt(new QZFlashView);
    if (!view->initWithFrame(frame))
        return nullptr;
    return view;
}

QZFlashView::~QZFlashView() = default;

bool QZFlashView::initWithFrame(const NSRect& frame)
{
    if (!initWithFramePluginPackageMIMETypeAttributeKeysAttributeValuesLoadManually(frame, netscapePluginObject(),
            FlashAttributeList::kMIMEType, {}, {}, false))
        return false;
    currentRect_ = originalRect_ = maxRect_ = NPSignedRect{};
    canDrag_ = false;
    dragPoint_ = NSPoint{};
    allowNativeDrag_ = true;
    enableSecurity_ = true;
    swfVersion_ = 0;
    frameRate_ = 0;
    flashBgColor_.reset();
    flashVars_.reset();
    wmode_ = scale_ = salign_ = 0;
    return true;
}

// ---- Delegate

void QZFlashView::setDelegate(QZFlashViewDelegate* delegate)
{
    flashDelegate_ = delegate;
    QZNetscapePluginView::setDelegate(delegate);
}

QZFlashViewDelegate* QZFlashView::flashDelegate() const
{
    return flashDelegate_ && delegate() == flashDelegate_ ? flashDelegate_ : nullptr;
}

// ---- Start and attributes

bool QZFlashView::canStart()
{
    callLocalSecurityEntry();
    makeAttributes();
    return QZScriptingPluginView::canStart();
}

void QZFlashView::callLocalSecurityEntry()
{
    const std::shared_ptr<QZNetscapePlugin>& package = pluginPackage();
    if (!package)
        return;
    const NP_LocalSecurityFuncPtr disable = package->NP_DisableLocalSecurity();
    const NP_LocalSecurityFuncPtr enforce = package->NP_EnforceLocalSecurity();
    // A plug-in that has only one of them is not told either way.
    if (!disable || !enforce)
        return;
    // No instance exists yet, so no call gate can admit it; it runs before NPP_New as designed.
    (isEnabledSecurity() ? enforce : disable)();
}

void QZFlashView::makeAttributes()
{
    FlashAttributeSettings settings;
    settings.wmode = wmode_;
    settings.background = rgbComponents(flashBgColor_);
    settings.flashVars = flashVars_;
    settings.scale = scale_;
    settings.salign = salign_;
    settings.hostKeys = embedKeys_;
    settings.hostValues = embedValues_;
    const auto [keys, values] = HostAttributeMerge::split(FlashAttributeList::make(settings));
    QZNetscapePluginView::setAttributeKeysAndValues(keys, values);
}

void QZFlashView::setAttributeKeysAndValues(const std::vector<std::string>& keys, const std::vector<std::string>& values)
{
    embedKeys_ = keys;
    embedValues_ = values;
}

// ---- Loading and the movie's header

bool QZFlashView::loadMovieAtURLWithBaseURL(const std::shared_ptr<NSData>& data, const std::shared_ptr<NSURL>& URL,
    const std::shared_ptr<NSURL>& baseURL)
{
    const auto self = retained<QZFlashView>();
    if (!QZScriptingPluginView::loadMovieAtURLWithBaseURL(data, URL, baseURL))
        return false;
    readFileAttributes(data);
    return true;
}

bool QZFlashView::readFileAttributes(const std::shared_ptr<NSData>& data)
{
    if (!data)
        return false;
    const std::optional<QZSWFHeader> header = QZSWFHeaderReader::read(data->bytes(), data->length());
    if (!header)
        return false;
    swfVersion_ = header->swfVersion;
    setOriginalRect(header->left, header->top, header->right, header->bottom);
    frameRate_ = header->frameRate;
    const QZSWFColor& color = header->backgroundColor;
    setFlashBackgroundColor(NSColor::colorWithCalibratedRedGreenBlueAlpha(color.red, color.green, color.blue, color.alpha));
    return true;
}

void QZFlashView::setOriginalRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const QZFlashGeometry::Rects rects = QZFlashGeometry::rectsForFrame(left, top, right, bottom);
    originalRect_ = rects.original;
    maxRect_ = rects.max;
    currentRect_ = rects.current;
}
