// One plug-in bundle on disk: checks that the process can load it, loads its executable once,
// hands it the browser function table, keeps the plug-in's function table and counts the
// instances that views run on it. A plug-in that loaded stays loaded for the life of the process.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/NPAPI.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class PluginBundle;

class QZNetscapePlugin : public NSObject {
public:
    // What stopped the last load; hosts may show it, the framework itself only answers NO.
    enum class LoadFailure {
        none,
        noPath,
        notABundle,
        wrongPackageType,
        noExecutable,
        executableTooShort,
        codeFragment,
        notNative,
        loaderRefused,
        missingEntryPoint,
        initializeFailed,
        getEntryPointsFailed,
        unloadPending,
    };

    // Nothing is examined or loaded yet.
    static std::shared_ptr<QZNetscapePlugin> create(const std::string& path);
    ~QZNetscapePlugin() override;

    const std::string& pluginPath() const { return path_; }
    // A loaded package keeps its executable; the new path counts from the next load after an unload.
    void setPluginPath(const std::string& newPath) { path_ = newPath; }

    // YES when the plug-in is loaded and initialised; cheap when it is.
    bool load();
    // Counts one instance; the first instance of an unloaded package loads it.
    void open();
    // Uncounts one instance; the last one carries out an unload that was waiting for it.
    void close();

    NPP_NewProcPtr NPP_New() const { return NPP_New_; }
    NPP_DestroyProcPtr NPP_Destroy() const { return NPP_Destroy_; }
    NPP_SetWindowProcPtr NPP_SetWindow() const { return NPP_SetWindow_; }
    NPP_NewStreamProcPtr NPP_NewStream() const { return NPP_NewStream_; }
    NPP_WriteReadyProcPtr NPP_WriteReady() const { return NPP_WriteReady_; }
    NPP_WriteProcPtr NPP_Write() const { return NPP_Write_; }
    NPP_StreamAsFileProcPtr NPP_StreamAsFile() const { return NPP_StreamAsFile_; }
    NPP_DestroyStreamProcPtr NPP_DestroyStream() const { return NPP_DestroyStream_; }
    NPP_HandleEventProcPtr NPP_HandleEvent() const { return NPP_HandleEvent_; }
    NPP_URLNotifyProcPtr NPP_URLNotify() const { return NPP_URLNotify_; }
    NPP_GetValueProcPtr NPP_GetValue() const { return NPP_GetValue_; }
    NPP_SetValueProcPtr NPP_SetValue() const { return NPP_SetValue_; }
    NPP_PrintProcPtr NPP_Print() const { return NPP_Print_; }
    NP_LocalSecurityFuncPtr NP_DisableLocalSecurity() const { return NP_DisableLocalSecurity_; }
    NP_LocalSecurityFuncPtr NP_EnforceLocalSecurity() const { return NP_EnforceLocalSecurity_; }

    // A view the owner may attach; not retained, only stored and returned.
    std::shared_ptr<NSObject> controlView() const { return controlView_.lock(); }
    void setControlView(const std::shared_ptr<NSObject>& view) { controlView_ = view; }

    bool isLoaded() const { return isLoaded_; }
    bool needsUnload() const { return needsUnload_; }
    uint32_t instanceCount() const { return instanceCount_; }
    uint16_t pluginSize() const { return pluginSize_; }
    uint16_t pluginVersion() const { return pluginVersion_; }
    const NPNetscapeFuncs& browserFunctions() const { return browserTable_.funcs; }

    // What the bundle checks found (empty before they ran).
    std::string packageType() const;
    std::string executablePath() const;
    LoadFailure loadFailure() const { return loadFailure_; }
    // A sentence for a host's message; the loader's own text when it refused the executable.
    std::string loadFailureDescription() const;

    // Answers NO only for executable code of another processor (Mach-O or ELF); anything the
    // check cannot judge is left to the loader.
    static bool isNativeLibraryData(const uint8_t* bytes, size_t length);

protected:
    QZNetscapePlugin() = default;
    virtual void initWithPath(const std::string& path);

private:
    void initBrowserFunctions();
    void initPluginFunctions();
    int16_t openResourceFile();
    void closeResourceFile(int16_t reference);
    bool _loadPluging();
    bool checkExecutable();
    bool lookUpEntryPoints();
    bool initializePlugin();
    bool fail(LoadFailure failure, bool unload);
    void _unloadWithShutdown(bool shutdown);
    void clearPluginFunctions();

    std::string path_;
    std::weak_ptr<NSObject> controlView_;
    NPPluginFuncs pluginFuncs_{};
    // The table the plug-in is given, followed by empty slots up to the size of the largest
    // published table (58 functions): a plug-in built against a newer interface that reads past
    // `size` finds NULL there, never the package's own fields.
    struct BrowserTable {
        NPNetscapeFuncs funcs{};
        void* unpublishedSlots[58 - NP_BROWSER_FUNCTION_COUNT]{};
    };
    BrowserTable browserTable_{};
    uint16_t pluginSize_ = 0;
    uint16_t pluginVersion_ = 0;
    int16_t resourceRef_ = -1;
    // Serves both as the bundle read for the checks and as the one that
    // loads the executable and looks up its symbols.
    std::unique_ptr<PluginBundle> bundle_;
    NPP_NewProcPtr NPP_New_ = nullptr;
    NPP_DestroyProcPtr NPP_Destroy_ = nullptr;
    NPP_SetWindowProcPtr NPP_SetWindow_ = nullptr;
    NPP_NewStreamProcPtr NPP_NewStream_ = nullptr;
    NPP_DestroyStreamProcPtr NPP_DestroyStream_ = nullptr;
    NPP_StreamAsFileProcPtr NPP_StreamAsFile_ = nullptr;
    NPP_WriteReadyProcPtr NPP_WriteReady_ = nullptr;
    NPP_WriteProcPtr NPP_Write_ = nullptr;
    NPP_PrintProcPtr NPP_Print_ = nullptr;
    NPP_HandleEventProcPtr NPP_HandleEvent_ = nullptr;
    NPP_URLNotifyProcPtr NPP_URLNotify_ = nullptr;
    NPP_GetValueProcPtr NPP_GetValue_ = nullptr;
    NPP_SetValueProcPtr NPP_SetValue_ = nullptr;
    NP_ShutdownFuncPtr NPP_Shutdown_ = nullptr;
    void* NPP_GetJavaClass_ = nullptr;
    NP_LocalSecurityFuncPtr NP_DisableLocalSecurity_ = nullptr;
    NP_LocalSecurityFuncPtr NP_EnforceLocalSecurity_ = nullptr;
    bool isLoaded_ = false;
    bool needsUnload_ = false;
    uint32_t instanceCount_ = 0;
    LoadFailure loadFailure_ = LoadFailure::none;
};
