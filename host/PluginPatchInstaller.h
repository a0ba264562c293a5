// The one road from the plug-in host to the process preferences: before a plug-in's code enters
// the process, the package asks the installer to put the system patches in place. The preferences
// set their own installer; until then nothing is patched.
#pragma once

#include <memory>

class PluginPatchInstaller {
public:
    virtual ~PluginPatchInstaller() = default;

    // Each answers whether its patch is in place; the package ignores the answers.
    virtual bool overrideMouseCursor() = 0;
    virtual bool overrideSoundVolume() = 0;
    virtual bool overrideCreateDirectory() = 0;

    // The installer packages ask; null asks nobody. Answers the installer set before.
    static std::shared_ptr<PluginPatchInstaller> setShared(std::shared_ptr<PluginPatchInstaller> installer);
    static std::shared_ptr<PluginPatchInstaller> shared();

    // Asks the shared installer for all three patches, in the order the replacement functions
    // expect to be installed.
    static void installPatches();
};
