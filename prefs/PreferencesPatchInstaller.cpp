// Registers the preferences as the installer that plug-in packages ask before each load, when
// the library loads: a host that never touched the preferences still gets its patches.
#include <Vantorel/QZVNLPreferences.h>

#include "host/PluginPatchInstaller.h"

#include <memory>

namespace {

class PreferencesPatchInstaller final : public PluginPatchInstaller {
public:
    bool overrideMouseCursor() override { return QZVNLPreferences::sharedPreferences()->overrideMouseCursor(); }
    bool overrideSoundVolume() override { return QZVNLPreferences::sharedPreferences()->overrideSoundVolume(); }
    bool overrideCreateDirectory() override
    {
        return QZVNLPreferences::sharedPreferences()->overrideCreateDirectory();
    }
};

[[maybe_unused]] const bool registered =
    (PluginPatchInstaller::setShared(std::make_shared<PreferencesPatchInstaller>()), true);

} // namespace
