#include "PluginLog.h"

#include "TestPaths.h"

#include <dlfcn.h>

#include <sstream>
#include <utility>

PluginLog::PluginLog(const std::string& name)
{
    handle_ = ::dlopen(executablePath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        return;
    log_ = reinterpret_cast<const char* (*)()>(::dlsym(handle_, "TP_Log"));
    control_ = reinterpret_cast<int (*)(const char*)>(::dlsym(handle_, "TP_Control"));
}

PluginLog::~PluginLog()
{
    if (handle_)
        ::dlclose(handle_);
}

std::vector<std::string> PluginLog::lines() const
{
    std::vector<std::string> result;
    if (!log_)
        return result;
    std::istringstream text(log_());
    for (std::string line; std::getline(text, line);)
        result.push_back(line);
    return result;
}

std::vector<std::string> PluginLog::lines(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (std::string& line : lines())
        if (line.rfind(prefix, 0) == 0)
            found.push_back(std::move(line));
    return found;
}

void PluginLog::clear()
{
    if (control_)
        control_("clear");
}

int PluginLog::control(const std::string& command) const
{
    return control_ ? control_(command.c_str()) : -1;
}

std::string PluginLog::executablePath(const std::string& name)
{
    return testpaths::pluginBundle(name) + "/Contents/MacOS/" + name;
}

bool PluginLog::isResident(const std::string& name)
{
    void* handle = ::dlopen(executablePath(name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle)
        ::dlclose(handle);
    return handle != nullptr;
}
