// Drives the real run loop in a test until something happens, with a deadline that only guards
// against a hang: when it passes, the test fails with a message saying what never happened.
#pragma once

#include <Vantorel/Cocoa/NSRunLoop.h>

#include <functional>
#include <string>

// Runs the current run loop in mode until condition() holds; answers false (after failing the
// test with "never happened: <what>") when the deadline passes first.
bool runLoopUntil(const std::function<bool()>& condition, const std::string& what, double deadlineSeconds = 20,
    const std::string& mode = NSDefaultRunLoopMode);

// Runs the current run loop in mode for the given time, whatever happens.
void runLoopFor(double seconds, const std::string& mode = NSDefaultRunLoopMode);
