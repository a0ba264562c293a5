// Where the build put the test plug-in bundles and its programs, and where the source tree is.
#pragma once

#include <string>

namespace testpaths {

inline std::string pluginBundle(const std::string& name)
{
    return std::string(VANTOREL_PLUGIN_DIR) + "/" + name + ".plugin";
}

inline std::string sourceFile(const std::string& relative)
{
    return std::string(VANTOREL_SOURCE_DIR) + "/" + relative;
}

inline std::string binaryFile(const std::string& relative)
{
    return std::string(VANTOREL_BINARY_DIR) + "/" + relative;
}

} // namespace testpaths
