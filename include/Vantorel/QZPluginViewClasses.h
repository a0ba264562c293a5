// The class-wide plug-in packages of the concrete view classes, as the preferences reach them.
// Each view class fills its entry with a function that answers its package: made from the
// preferences' path for that plug-in when it does not exist yet and the path is set, else null.
// The preferences thus need no declaration of the view classes.
#pragma once

#include <Vantorel/QZNetscapePlugin.h>

#include <functional>
#include <memory>

enum class QZPluginViewClass { flash, realPlayer, silverlight };

class QZPluginViewClasses {
public:
    using PackageSource = std::function<std::shared_ptr<QZNetscapePlugin>()>;

    // Sets the entry of a view class (empty clears it); answers the one set before. Main thread.
    static PackageSource setNetscapePluginObject(QZPluginViewClass viewClass, PackageSource source);
    // The view class's package, null when the class has no entry or no package. The source may
    // ask the preferences again on this thread.
    static std::shared_ptr<QZNetscapePlugin> netscapePluginObject(QZPluginViewClass viewClass);
};
