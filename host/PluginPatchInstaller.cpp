#include "host/PluginPatchInstaller.h"

#include <utility>

namespace {

std::shared_ptr<PluginPatchInstaller>& sharedInstaller()
{
    static std::shared_ptr<PluginPatchInstaller> installer;
    return installer;
}

} // namespace

std::shared_ptr<PluginPatchInstaller> PluginPatchInstaller::setShared(
    std::shared_ptr<PluginPatchInstaller> installer)
{
    return std::exchange(sharedInstaller(), std::move(installer));
}

std::shared_ptr<PluginPatchInstaller> PluginPatchInstaller::shared()
{
    return sharedInstaller();
}

void PluginPatchInstaller::installPatches()
{
    // Held for the calls: an installer may replace itself while it works.
    std::shared_ptr<PluginPatchInstaller> installer = sharedInstaller();
    if (!installer)
        return;
    installer->overrideMouseCursor();
    installer->overrideSoundVolume();
    installer->overrideCreateDirectory();
}
