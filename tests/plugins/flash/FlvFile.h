// What the fake player movie reads of an FLV file: the header and the onMetaData numbers.
#pragma once

#include <string>

struct FlvInfo {
    bool ok = false;
    std::string error; // why not, when not ok
    double duration = 0;
    double width = 0;
    double height = 0;
};

FlvInfo readFlv(const std::string& bytes);
FlvInfo readFlvFile(const std::string& path);
