/*
 * Makes the package on first use and keeps it; while there is none, each call asks the preferences
 * for the path again.
 */
#include "players/ClassWidePackage.h"

std::shared_ptr<QZNetscapePlugin> ClassWidePackage::package()
{
    if (package_)
        return package_;
    QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
    if (package_)
        return package_;
    const std::optional<std::string>& path = (preferences->*path_)();
    if (!path)
        return nullptr;
    package_ = QZNetscapePlugin::create(*path);
    return package_;
}
