#include "host/QZPluginPatchInstaller.h"

#include <utility>

namespace {

std::shared_ptr<QZPluginPatchInstaller>& sharedInstaller()
{
    static std::shared_ptr<QZPluginPatchInstaller> installer;
    return installer;
}

} // namespace

std::shared_ptr<QZPluginPatchInstaller> QZPluginPatchInstaller::setShared(
    std::shared_ptr<QZPluginPatchInstaller> installer)
{
    return std::exchange(sharedInstaller(), std::move(installer));
}

std::shared_ptr<QZPluginPatchInstaller> QZPluginPatchInstaller::shared()
{
    return sharedInstaller();
}

void QZPluginPatchInstaller::installPatches()
{
    // Held for the calls: an installer may replace itself while it works.
    std::shared_ptr<QZPluginPatchInstaller> installer = sharedInstaller();
    if (!installer)
        return;
    installer->overrideMouseCursor();
    installer->overrideSoundVolume();
    installer->overrideCreateDirectory();
}
