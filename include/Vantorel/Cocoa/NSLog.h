// The one logging function of the framework. Lines go to standard error unless a sink is set;
// tests set a sink to read what was logged.
#pragma once

#include <functional>
#include <string>

void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

using NSLogSink = std::function<void(const std::string& line)>;

// Replaces the destination of log lines; an empty sink restores standard error.
// Answers the sink that was set before.
NSLogSink NSLogSetSink(NSLogSink sink);
