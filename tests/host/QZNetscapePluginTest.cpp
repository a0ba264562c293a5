// The package: which bundles it refuses and at which step, what loading does in the plug-in, and
// how instance counting and a pending unload behave.
#include <Vantorel/QZNetscapePlugin.h>

#include "PluginLog.h"
#include "TestPaths.h"
#include "host/PluginPatchInstaller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;
using Failure = QZNetscapePlugin::LoadFailure;

namespace {

// Records the patches asked for, and whether the plug-in under test was already in the process.
class RecordingInstaller : public PluginPatchInstaller {
public:
    explicit RecordingInstaller(std::string watched) : watched_(std::move(watched)) {}

    bool overrideMouseCursor() override { return record("overrideMouseCursor"); }
    bool overrideSoundVolume() override { return record("overrideSoundVolume"); }
    bool overrideCreateDirectory() override { return record("overrideCreateDirectory"); }

    std::vector<std::string> calls;
    bool pluginWasResident = false;

private:
    bool record(const char* name)
    {
        calls.push_back(name);
        pluginWasResident = pluginWasResident || PluginLog::isResident(watched_);
        return true;
    }
    std::string watched_;
};

class PackageTest : public testing::Test {
protected:
    void watch(const std::string& bundle)
    {
        installer = std::make_shared<RecordingInstaller>(bundle);
        previous = PluginPatchInstaller::setShared(installer);
    }
    void TearDown() override { PluginPatchInstaller::setShared(previous); }

    std::shared_ptr<RecordingInstaller> installer;
    std::shared_ptr<PluginPatchInstaller> previous;
};

const std::vector<std::string> allPatches = {"overrideMouseCursor", "overrideSoundVolume",
                                             "overrideCreateDirectory"};

struct RefusedBundle {
    const char* name;
    Failure failure;
    bool reachesLoader; // the checks passed, so the patches were asked for
};

void PrintTo(const RefusedBundle& bundle, std::ostream* out)
{
    *out << bundle.name;
}

class RefusedBundleTest : public PackageTest, public testing::WithParamInterface<RefusedBundle> {};

TEST_P(RefusedBundleTest, LoadAnswersNoAtItsStepAndLeavesNothingLoaded)
{
    const RefusedBundle& bundle = GetParam();
    watch(bundle.name);
    auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle(bundle.name));

    EXPECT_FALSE(plugin->load());
    EXPECT_EQ(plugin->loadFailure(), bundle.failure) << plugin->loadFailureDescription();
    EXPECT_FALSE(plugin->loadFailureDescription().empty());
    EXPECT_FALSE(plugin->isLoaded());
    EXPECT_FALSE(plugin->needsUnload());
    EXPECT_EQ(plugin->NPP_New(), nullptr);
    EXPECT_FALSE(PluginLog::isResident(bundle.name));
    EXPECT_EQ(installer->calls, bundle.reachesLoader ? allPatches : std::vector<std::string>{});
    EXPECT_FALSE(installer->pluginWasResident);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RefusedBundleTest,
    testing::Values(RefusedBundle{"DoesNotExist", Failure::notABundle, false},
                    RefusedBundle{"WrongPackageType", Failure::wrongPackageType, false},
                    RefusedBundle{"MissingInfoPlist", Failure::wrongPackageType, false},
                    RefusedBundle{"GarbageInfoPlist", Failure::wrongPackageType, false},
                    RefusedBundle{"MissingExecutable", Failure::noExecutable, false},
                    RefusedBundle{"Executable7Bytes", Failure::executableTooShort, false},
                    RefusedBundle{"CodeFragment", Failure::codeFragment, false},
                    RefusedBundle{"MachOOtherLittle", Failure::notNative, false},
                    RefusedBundle{"MachOOtherBig", Failure::notNative, false},
                    RefusedBundle{"ElfOtherMachine", Failure::notNative, false},
                    RefusedBundle{"ElfOtherClass", Failure::notNative, false},
                    RefusedBundle{"Executable20Bytes", Failure::loaderRefused, true},
                    RefusedBundle{"MachOUniversal", Failure::loaderRefused, true},
                    RefusedBundle{"TruncatedElf", Failure::loaderRefused, true},
                    RefusedBundle{"NoShutdown", Failure::missingEntryPoint, true},
                    RefusedBundle{"InitializeFails", Failure::initializeFailed, true},
                    RefusedBundle{"GetEntryPointsFails", Failure::getEntryPointsFailed, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PackageTest, PathsThatAreNoBundleAreRefused)
{
    EXPECT_EQ(QZNetscapePlugin::create("")->load(), false);
    auto empty = QZNetscapePlugin::create("");
    empty->load();
    EXPECT_EQ(empty->loadFailure(), Failure::noPath);
    auto file = QZNetscapePlugin::create(testpaths::pluginBundle("Probe") + "/Contents/Info.plist");
    EXPECT_FALSE(file->load());
    EXPECT_EQ(file->loadFailure(), Failure::notABundle);
}

TEST_F(PackageTest, ProbeLoadsAndSeesACompleteBrowserTable)
{
    watch("Probe");
    PluginLog log("Probe");
    log.clear();
    auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle("Probe"));

    ASSERT_TRUE(plugin->load()) << plugin->loadFailureDescription();
    EXPECT_TRUE(plugin->isLoaded());
    EXPECT_EQ(plugin->loadFailure(), Failure::none);
    EXPECT_EQ(plugin->packageType(), "BRPL");
    EXPECT_THAT(log.lines(), ElementsAre("NP_Initialize size=352 version=18 slots=43 empty=0",
                                         "NP_GetEntryPoints size=120", "NPN_UserAgent(NULL) -> null"));
    EXPECT_EQ(plugin->pluginSize(), 120);
    EXPECT_EQ(plugin->pluginVersion(), 18);
    const void* entries[] = {
        reinterpret_cast<void*>(plugin->NPP_New()), reinterpret_cast<void*>(plugin->NPP_Destroy()),
        reinterpret_cast<void*>(plugin->NPP_SetWindow()), reinterpret_cast<void*>(plugin->NPP_NewStream()),
        reinterpret_cast<void*>(plugin->NPP_WriteReady()), reinterpret_cast<void*>(plugin->NPP_Write()),
        reinterpret_cast<void*>(plugin->NPP_StreamAsFile()), reinterpret_cast<void*>(plugin->NPP_DestroyStream()),
        reinterpret_cast<void*>(plugin->NPP_HandleEvent()), reinterpret_cast<void*>(plugin->NPP_URLNotify()),
        reinterpret_cast<void*>(plugin->NPP_GetValue()), reinterpret_cast<void*>(plugin->NPP_SetValue()),
        reinterpret_cast<void*>(plugin->NPP_Print()), reinterpret_cast<void*>(plugin->NP_DisableLocalSecurity()),
        reinterpret_cast<void*>(plugin->NP_EnforceLocalSecurity())};
    for (const void* entry : entries)
        EXPECT_NE(entry, nullptr);
    EXPECT_EQ(installer->calls, allPatches);
}

TEST_F(PackageTest, PatchesAreAskedForBeforeThePluginEntersTheProcess)
{
    watch("Probe");
    ASSERT_FALSE(PluginLog::isResident("Probe"));
    auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle("Probe"));
    ASSERT_TRUE(plugin->load());
    EXPECT_EQ(installer->calls, allPatches);
    EXPECT_FALSE(installer->pluginWasResident);
}

TEST_F(PackageTest, ASecondLoadCallsNothing)
{
    watch("Probe");
    PluginLog log("Probe");
    auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle("Probe"));
    ASSERT_TRUE(plugin->load());
    log.clear();
    installer->calls.clear();

    EXPECT_TRUE(plugin->load());
    EXPECT_THAT(log.lines(), IsEmpty());
    EXPECT_THAT(installer->calls, IsEmpty());
}

TEST_F(PackageTest, FailedInitialisationIsNeverSentShutdown)
{
    for (const char* name : {"InitializeFails", "GetEntryPointsFails"}) {
        PluginLog log(name); // keeps the log readable after the package unloads
        auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle(name));
        EXPECT_FALSE(plugin->load());
        EXPECT_FALSE(plugin->isLoaded());
        EXPECT_EQ(plugin->NPP_New(), nullptr) << name;
        std::vector<std::string> expected = {"NP_Initialize"};
        if (std::strcmp(name, "GetEntryPointsFails") == 0)
            expected.push_back("NP_GetEntryPoints");
        EXPECT_EQ(log.lines(), expected) << name;
    }
}

TEST_F(PackageTest, BundleWithPkgInfoTypeLoadsWithoutOptionalEntryPoints)
{
    auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle("PkgInfoType"));
    ASSERT_TRUE(plugin->load()) << plugin->loadFailureDescription();
    EXPECT_EQ(plugin->packageType(), "BRPL");
    EXPECT_NE(plugin->NPP_New(), nullptr);
    EXPECT_EQ(plugin->NPP_SetWindow(), nullptr); // entries the plug-in leaves out read as absent
    EXPECT_EQ(plugin->NP_DisableLocalSecurity(), nullptr);
    EXPECT_EQ(plugin->NP_EnforceLocalSecurity(), nullptr);
}

TEST_F(PackageTest, OpenLoadsTheFirstInstanceAndCountsTheRest)
{
    PluginLog log("Probe");
    auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle("Probe"));
    plugin->close(); // at count 0: nothing
    EXPECT_EQ(plugin->instanceCount(), 0u);

    plugin->open();
    EXPECT_TRUE(plugin->isLoaded());
    plugin->open();
    EXPECT_EQ(plugin->instanceCount(), 2u);
    plugin->close();
    plugin->close();
    plugin->close();
    EXPECT_EQ(plugin->instanceCount(), 0u);
    EXPECT_TRUE(plugin->isLoaded()); // a loaded plug-in stays loaded
    EXPECT_THAT(log.lines(), testing::Not(testing::Contains("NP_Shutdown")));
}

TEST_F(PackageTest, FailedLoadWithOpenInstancesUnloadsAtTheLastClose)
{
    PluginLog log("InitializeFails");
    auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle("InitializeFails"));
    plugin->open();
    EXPECT_TRUE(plugin->needsUnload());
    EXPECT_TRUE(plugin->isLoaded());
    EXPECT_EQ(plugin->NPP_New(), nullptr);

    // While the unload waits the package is not usable, and a further instance does not cancel it.
    EXPECT_FALSE(plugin->load());
    EXPECT_EQ(plugin->loadFailure(), Failure::unloadPending);
    plugin->open();
    EXPECT_TRUE(plugin->needsUnload());
    plugin->close();
    EXPECT_TRUE(plugin->isLoaded());
    plugin->close();
    EXPECT_FALSE(plugin->isLoaded());
    EXPECT_FALSE(plugin->needsUnload());
    // The waiting unload is the one that shuts the plug-in down.
    EXPECT_THAT(log.lines(), ElementsAre("NP_Initialize", "NP_Shutdown"));

    plugin->open(); // unloaded again: the next first instance tries anew
    EXPECT_THAT(log.lines(), ElementsAre("NP_Initialize", "NP_Shutdown", "NP_Initialize"));
}

TEST_F(PackageTest, NewPathCountsAfterAFailedLoadButNotOnceLoaded)
{
    auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle("WrongPackageType"));
    EXPECT_FALSE(plugin->load());
    plugin->setPluginPath(testpaths::pluginBundle("Probe"));
    EXPECT_EQ(plugin->pluginPath(), testpaths::pluginBundle("Probe"));
    ASSERT_TRUE(plugin->load());
    NPP_NewProcPtr probeNew = plugin->NPP_New();

    plugin->setPluginPath(testpaths::pluginBundle("PkgInfoType"));
    EXPECT_TRUE(plugin->load());
    EXPECT_EQ(plugin->NPP_New(), probeNew);
    EXPECT_FALSE(PluginLog::isResident("PkgInfoType"));
}

TEST_F(PackageTest, ControlViewIsNotRetained)
{
    auto plugin = QZNetscapePlugin::create(testpaths::pluginBundle("Probe"));
    EXPECT_EQ(plugin->controlView(), nullptr);
    auto view = QZNetscapePlugin::create("stands in for a view");
    plugin->setControlView(view);
    EXPECT_EQ(plugin->controlView(), view);
    view.reset();
    EXPECT_EQ(plugin->controlView(), nullptr);
}

// ---- The native-code check on header bytes.

struct HeaderCase {
    const char* what;
    std::vector<uint8_t> head;
    bool native;
};

std::vector<uint8_t> padded(std::vector<uint8_t> bytes, size_t size = 64)
{
    bytes.resize(size, 0);
    return bytes;
}

TEST(NativeLibraryData, JudgesOnlyMachOAndELFOfAnotherProcessor)
{
    const HeaderCase cases[] = {
        {"27 bytes of a foreign Mach-O", padded({0xCE, 0xFA, 0xED, 0xFE, 18, 0, 0, 0}, 27), true},
        {"thin Mach-O, x86-64 CPU type", padded({0xCE, 0xFA, 0xED, 0xFE, 7, 0, 0, 1}), true},
        {"thin Mach-O, x86-64 CPU type, swapped", padded({0xFE, 0xED, 0xFA, 0xCE, 1, 0, 0, 7}), true},
        {"thin Mach-O, 32-bit x86", padded({0xCE, 0xFA, 0xED, 0xFE, 7, 0, 0, 0}), false},
        {"thin Mach-O, PowerPC", padded({0xCE, 0xFA, 0xED, 0xFE, 18, 0, 0, 0}), false},
        {"thin Mach-O, PowerPC, swapped", padded({0xFE, 0xED, 0xFA, 0xCE, 0, 0, 0, 18}), false},
        {"64-bit Mach-O of any processor", padded({0xCF, 0xFA, 0xED, 0xFE, 18, 0, 0, 1}), true},
        {"universal Mach-O", padded({0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 2}), true},
        {"ELF64 x86-64", padded({0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 62, 0}), true},
        {"ELF64 AArch64", padded({0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 183, 0}), false},
        {"ELF32 i386", padded({0x7F, 'E', 'L', 'F', 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 3, 0}), false},
        {"ELF64 big-endian x86-64", padded({0x7F, 'E', 'L', 'F', 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 62}),
         true},
        {"ELF64 big-endian s390", padded({0x7F, 'E', 'L', 'F', 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 22}),
         false},
        {"text", padded({'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h'}), true},
    };
    for (const HeaderCase& c : cases)
        EXPECT_EQ(QZNetscapePlugin::isNativeLibraryData(c.head.data(), c.head.size()), c.native) << c.what;
    EXPECT_TRUE(QZNetscapePlugin::isNativeLibraryData(nullptr, 64));
}

} // namespace
