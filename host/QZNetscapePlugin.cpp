#include <Vantorel/QZNetscapePlugin.h>

#include "host/BrowserFunctions.h"
#include "host/PluginBundle.h"
#include "host/PluginPatchInstaller.h"

#include <elf.h>

#include <cstring>

namespace {

constexpr const char* pluginPackageType = "BRPL";
// The checks read this much of the executable: enough for every header they look at.
constexpr size_t executableHeadSize = 512;
constexpr size_t minimumExecutableSize = 8;
constexpr size_t minimumHeaderSize = 28;

// The running processor as a Mach-O CPU type and as an ELF machine and class. A 64-bit process
// can run only code of its own mode, so a thin 32-bit Mach-O of the same processor family (CPU
// type without the 64-bit flag) counts as another processor.
#if defined(__x86_64__)
constexpr bool haveArchInfo = true;
constexpr uint32_t runningMachOCPUType = 0x01000007;
constexpr uint16_t runningELFMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr bool haveArchInfo = true;
constexpr uint32_t runningMachOCPUType = 0x0100000C;
constexpr uint16_t runningELFMachine = EM_AARCH64;
#else
constexpr bool haveArchInfo = false;
constexpr uint32_t runningMachOCPUType = 0;
constexpr uint16_t runningELFMachine = EM_NONE;
#endif
constexpr unsigned char runningELFClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

uint32_t littleEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint32_t byteSwapped32(uint32_t value)
{
    return __builtin_bswap32(value);
}

bool isNativeMachO(const uint8_t* bytes, bool* judged)
{
    uint32_t magic = littleEndian32(bytes);
    uint32_t cpuType = littleEndian32(bytes + 4);
    *judged = true;
    if (magic == 0xFEEDFACE)
        return cpuType == runningMachOCPUType;
    if (magic == 0xCEFAEDFE)
        return byteSwapped32(cpuType) == runningMachOCPUType;
    *judged = false;
    return true;
}

bool isNativeELF(const uint8_t* bytes, bool* judged)
{
    *judged = std::memcmp(bytes, ELFMAG, SELFMAG) == 0;
    if (!*judged)
        return true;
    if (bytes[EI_CLASS] != runningELFClass)
        return false;
    // e_machine sits at byte 18 in both classes, in the file's own byte order.
    uint16_t machine = bytes[EI_DATA] == ELFDATA2MSB ? uint16_t(bytes[18] << 8 | bytes[19])
                                                     : uint16_t(bytes[18] | bytes[19] << 8);
    return machine == runningELFMachine;
}

} // namespace

std::shared_ptr<QZNetscapePlugin> QZNetscapePlugin::create(const std::string& path)
{
    std::shared_ptr<QZNetscapePlugin> plugin(new QZNetscapePlugin);
    plugin->initWithPath(path);
    return plugin;
}

void QZNetscapePlugin::initWithPath(const std::string& newPath)
{
    path_ = newPath;
}

// Never unloads: code of a loaded plug-in may still be referenced by objects it handed out.
QZNetscapePlugin::~QZNetscapePlugin() = default;

bool QZNetscapePlugin::isNativeLibraryData(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < minimumHeaderSize || !haveArchInfo)
        return true;
    bool judged = false;
    bool native = isNativeMachO(bytes, &judged);
    if (judged)
        return native;
    native = isNativeELF(bytes, &judged);
    return native; // any other magic (universal, 64-bit Mach-O, ...) is the loader's to judge
}

// ---- Bundle checks

bool QZNetscapePlugin::_loadPluging()
{
    if (isLoaded_)
        return true;
    if (path_.empty())
        return fail(LoadFailure::noPath, false);
    bundle_ = PluginBundle::create(path_);
    if (!bundle_)
        return fail(LoadFailure::notABundle, false);
    resourceRef_ = -1;
    if (bundle_->packageType() != pluginPackageType)
        return fail(LoadFailure::wrongPackageType, false);
    return checkExecutable();
}

bool QZNetscapePlugin::checkExecutable()
{
    std::vector<uint8_t> head = bundle_->readExecutableHead(executableHeadSize);
    if (head.empty())
        return fail(LoadFailure::noExecutable, false);
    if (head.size() < minimumExecutableSize)
        return fail(LoadFailure::executableTooShort, false);
    if (std::memcmp(head.data(), "Joy!peff", 8) == 0)
        return fail(LoadFailure::codeFragment, false);
    if (!isNativeLibraryData(head.data(), head.size()))
        return fail(LoadFailure::notNative, false);
    return true;
}

bool QZNetscapePlugin::fail(LoadFailure failure, bool unload)
{
    loadFailure_ = failure;
    if (unload)
        _unloadWithShutdown(false);
    return false;
}

// ---- Load

bool QZNetscapePlugin::load()
{
    if (!_loadPluging())
        return false;
    if (isLoaded_) {
        // A failed load that waits for its instances to close has no usable plug-in table.
        return needsUnload_ ? fail(LoadFailure::unloadPending, false) : true;
    }
    loadFailure_ = LoadFailure::none;
    PluginPatchInstaller::installPatches();
    if (!bundle_->loadExecutable())
        return fail(LoadFailure::loaderRefused, true);
    isLoaded_ = true;
    if (!lookUpEntryPoints())
        return fail(LoadFailure::missingEntryPoint, true);
    resourceRef_ = openResourceFile();
    return initializePlugin();
}

bool QZNetscapePlugin::lookUpEntryPoints()
{
    NPP_Shutdown_ = reinterpret_cast<NP_ShutdownFuncPtr>(bundle_->functionPointerForName("NP_Shutdown"));
    NP_DisableLocalSecurity_ =
        reinterpret_cast<NP_LocalSecurityFuncPtr>(bundle_->functionPointerForName("Flash_DisableLocalSecurity"));
    NP_EnforceLocalSecurity_ =
        reinterpret_cast<NP_LocalSecurityFuncPtr>(bundle_->functionPointerForName("Flash_EnforceLocalSecurity"));
    return bundle_->functionPointerForName("NP_Initialize") && bundle_->functionPointerForName("NP_GetEntryPoints")
        && NPP_Shutdown_;
}

bool QZNetscapePlugin::initializePlugin()
{
    auto initialize = reinterpret_cast<NP_InitializeFuncPtr>(bundle_->functionPointerForName("NP_Initialize"));
    auto getEntryPoints =
        reinterpret_cast<NP_GetEntryPointsFuncPtr>(bundle_->functionPointerForName("NP_GetEntryPoints"));
    initBrowserFunctions();
    if (initialize(&browserTable_.funcs) != NPERR_NO_ERROR)
        return fail(LoadFailure::initializeFailed, true);
    // Cleared first, so that entries the plug-in leaves alone read as absent.
    pluginFuncs_ = NPPluginFuncs{};
    pluginFuncs_.size = sizeof(NPPluginFuncs);
    if (getEntryPoints(&pluginFuncs_) != NPERR_NO_ERROR)
        return fail(LoadFailure::getEntryPointsFailed, true);
    initPluginFunctions();
    return true;
}

void QZNetscapePlugin::initBrowserFunctions()
{
    static_assert(offsetof(BrowserTable, unpublishedSlots) == sizeof(NPNetscapeFuncs), "empty slots follow the table");
    fillBrowserFunctions(browserTable_.funcs);
}

void QZNetscapePlugin::initPluginFunctions()
{
    pluginSize_ = pluginFuncs_.size;
    pluginVersion_ = pluginFuncs_.version;
    NPP_New_ = pluginFuncs_.newp;
    NPP_Destroy_ = pluginFuncs_.destroy;
    NPP_SetWindow_ = pluginFuncs_.setwindow;
    NPP_NewStream_ = pluginFuncs_.newstream;
    NPP_DestroyStream_ = pluginFuncs_.destroystream;
    NPP_StreamAsFile_ = pluginFuncs_.asfile;
    NPP_WriteReady_ = pluginFuncs_.writeready;
    NPP_Write_ = pluginFuncs_.write;
    NPP_Print_ = pluginFuncs_.print;
    NPP_HandleEvent_ = pluginFuncs_.event;
    NPP_URLNotify_ = pluginFuncs_.urlnotify;
    NPP_GetValue_ = pluginFuncs_.getvalue;
    NPP_SetValue_ = pluginFuncs_.setvalue;
    NPP_GetJavaClass_ = pluginFuncs_.javaClass;
}

// Bundles on this platform carry no resource map; the reference stays "none".
int16_t QZNetscapePlugin::openResourceFile()
{
    return -1;
}

void QZNetscapePlugin::closeResourceFile(int16_t)
{
}

// ---- Instances and unload

void QZNetscapePlugin::open()
{
    // A pending unload stays pending: it only exists after a failed load, and cancelling it would
    // leave a package that counts as loaded with no usable plug-in table.
    ++instanceCount_;
    if (!isLoaded_ && instanceCount_ == 1)
        load();
}

void QZNetscapePlugin::close()
{
    if (instanceCount_ == 0)
        return;
    --instanceCount_;
    if (instanceCount_ == 0 && needsUnload_) {
        needsUnload_ = false;
        _unloadWithShutdown(true);
    }
}

void QZNetscapePlugin::_unloadWithShutdown(bool shutdown)
{
    if (!isLoaded_)
        return;
    if (instanceCount_ > 0) {
        needsUnload_ = true;
        return;
    }
    if (shutdown && NPP_Shutdown_)
        NPP_Shutdown_();
    if (resourceRef_ != -1) {
        closeResourceFile(resourceRef_);
        resourceRef_ = -1;
    }
    bundle_->unloadExecutable();
    isLoaded_ = false;
    clearPluginFunctions();
}

// Pointers into an unloaded executable must not be handed out.
void QZNetscapePlugin::clearPluginFunctions()
{
    pluginFuncs_ = NPPluginFuncs{};
    initPluginFunctions();
    NPP_Shutdown_ = nullptr;
    NP_DisableLocalSecurity_ = nullptr;
    NP_EnforceLocalSecurity_ = nullptr;
}

// ---- What the checks found

std::string QZNetscapePlugin::packageType() const
{
    return bundle_ ? bundle_->packageType() : std::string();
}

std::string QZNetscapePlugin::executablePath() const
{
    return bundle_ ? bundle_->executablePath() : std::string();
}

std::string QZNetscapePlugin::loadFailureDescription() const
{
    switch (loadFailure_) {
    case LoadFailure::none: return {};
    case LoadFailure::noPath: return "no bundle path was given";
    case LoadFailure::notABundle: return "the path is not a bundle folder";
    case LoadFailure::wrongPackageType: return "the package type is not \"BRPL\"";
    case LoadFailure::noExecutable: return "the bundle's executable is missing or unreadable";
    case LoadFailure::executableTooShort: return "the executable is shorter than 8 bytes";
    case LoadFailure::codeFragment: return "the executable is a code fragment (\"Joy!peff\")";
    case LoadFailure::notNative: return "the executable is code of another processor";
    case LoadFailure::loaderRefused:
        return "the executable could not be loaded: " + (bundle_ ? bundle_->loadError() : std::string());
    case LoadFailure::missingEntryPoint: return "NP_Initialize, NP_GetEntryPoints or NP_Shutdown is missing";
    case LoadFailure::initializeFailed: return "NP_Initialize answered an error";
    case LoadFailure::getEntryPointsFailed: return "NP_GetEntryPoints answered an error";
    case LoadFailure::unloadPending: return "a failed load waits for its instances to close";
    }
    return {};
}
