// Reads and steers a test plug-in through its control interface (TP_Log, TP_Control). Opening
// one keeps the plug-in's executable resident, so its log outlives the framework's unload.
#pragma once

#include <string>
#include <vector>

class PluginLog {
public:
    // The executable of the test bundle `name` (e.g. "Probe").
    explicit PluginLog(const std::string& name);
    ~PluginLog();

    PluginLog(const PluginLog&) = delete;
    PluginLog& operator=(const PluginLog&) = delete;

    bool isOpen() const { return log_ != nullptr; }
    std::vector<std::string> lines() const;
    // The lines that start with the prefix.
    std::vector<std::string> lines(const std::string& prefix) const;
    void clear();
    // One command of the plug-in's control interface; its answer, -1 when the plug-in has none.
    int control(const std::string& command) const;

    static std::string executablePath(const std::string& name);
    // Whether the executable is in the process now (loaded by anyone), without loading it.
    static bool isResident(const std::string& name);

private:
    void* handle_ = nullptr;
    const char* (*log_)() = nullptr;
    int (*control_)(const char*) = nullptr;
};
