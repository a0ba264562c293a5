// What the player view tests stand on: the preferences pointed at a fake player, two windows with
// a container view each (so that a view moves straight from one window to the other), a media
// file, and the fake's log.
#pragma once

#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSView.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZVNLPreferences.h>

#include "PluginLog.h"
#include "TemporaryFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class PlayerViewFixture : public ::testing::Test {
protected:
    explicit PlayerViewFixture(const std::string& bundle) : log(bundle) { }

    void SetUp() override
    {
        ASSERT_TRUE(log.isOpen());
        log.control("answer-clear");
        log.clear();
        for (int i = 0; i < 2; ++i) {
            windows[i] = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 400, 300));
            containers[i] = NSView::viewWithFrame(NSMakeRect(0, 0, 400, 300));
            windows[i]->setContentView(containers[i]);
        }
    }
    void TearDown() override { log.control("answer-clear"); }

    // The log lines that start with the prefix.
    std::vector<std::string> lines(const std::string& prefix) const { return log.lines(prefix); }

    PluginLog log;
    TemporaryFolder folder;
    std::shared_ptr<NSWindow> windows[2];
    std::shared_ptr<NSView> containers[2];
};
