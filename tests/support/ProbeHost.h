// A host for the probe plug-in in tests: its package, a window, plain plug-in views with chosen
// attributes, a delegate whose user-agent answer runs a test's action from inside whatever
// plug-in call asked for it, and the probe's log filtered to the calls a test asserts on.
#pragma once

#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZNetscapePlugin.h>
#include <Vantorel/QZNetscapePluginView.h>

#include "PluginLog.h"
#include "TestPaths.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ProbeHost {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    // The probe, or another bundle built from its code (ProbeNoPrint, say).
    explicit ProbeHost(const std::string& bundle = "Probe")
        : log(bundle), package(QZNetscapePlugin::create(testpaths::pluginBundle(bundle)))
    {
        delegate.userAgentStringForNetscapeView = [this](QZNetscapePluginView& view) -> std::optional<std::string> {
            if (auto action = std::exchange(onUserAgent, nullptr))
                action(view);
            return std::string("ProbeHost/1.0");
        };
        window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 400, 300));
    }

    // A view in the window (as its content view unless told otherwise), not started; the log starts
    // empty. View is the plug-in view or a subclass with the same factory.
    template <class View = QZNetscapePluginView>
    std::shared_ptr<View> makeView(const Attributes& attributes = {}, bool inWindow = true)
    {
        std::vector<std::string> keys, values;
        for (const auto& [key, value] : attributes) {
            keys.push_back(key);
            values.push_back(value);
        }
        auto view = View::create(NSMakeRect(0, 0, 200, 100), package, "application/x-probe", keys, values);
        view->setDelegate(&delegate);
        if (inWindow)
            window->setContentView(view);
        log.clear();
        return view;
    }

    // The lines of the calls whose names start with one of the prefixes (default: the plug-in's
    // entry points and the browser calls it logs).
    std::vector<std::string> lines(const std::vector<std::string>& prefixes = {"NPP_", "NPN_"}) const
    {
        std::vector<std::string> result;
        for (const std::string& line : log.lines()) {
            for (const std::string& prefix : prefixes) {
                if (line.rfind(prefix, 0) == 0) {
                    result.push_back(line);
                    break;
                }
            }
        }
        return result;
    }

    size_t count(const std::string& prefix) const { return lines({prefix}).size(); }

    PluginLog log;
    std::shared_ptr<QZNetscapePlugin> package;
    std::shared_ptr<NSWindow> window;
    QZNetscapePluginViewDelegate delegate;
    // Runs once, from inside the next plug-in call that asks for the user agent.
    std::function<void(QZNetscapePluginView&)> onUserAgent;
};
