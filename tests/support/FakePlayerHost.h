// A host for the fake players in tests: the bundle's package and log, a window, one started
// ScriptedPluginView with chosen attributes, and calls of the plug-in's scriptable object through
// NPN_Invoke whose results come back in the log's value form ("int:12", "failed").
#pragma once

#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSURL.h>
#include <Vantorel/Cocoa/NSWindow.h>

#include "PluginLog.h"
#include "ScriptedPluginView.h"
#include "TestPaths.h"

#include "BrowserTable.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class FakePlayerHost {
public:
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    FakePlayerHost(const std::string& bundle, std::string MIMEType)
        : log(bundle), package(QZNetscapePlugin::create(testpaths::pluginBundle(bundle))), type(std::move(MIMEType))
    {
        window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 400, 300));
        log.control("answer-clear");
    }

    ~FakePlayerHost()
    {
        releaseObject();
        if (view)
            view->stop();
        log.control("answer-clear");
    }

    // A view in the window, started, with the scriptable object at hand; the log starts empty.
    bool start(const Attributes& attributes = {})
    {
        std::vector<std::string> keys, values;
        for (const auto& [key, value] : attributes) {
            keys.push_back(key);
            values.push_back(value);
        }
        releaseObject();
        log.clear();
        view = ScriptedPluginView::create(NSMakeRect(0, 0, 200, 100), package, type, keys, values);
        if (!view)
            return false;
        window->setContentView(view);
        if (!view->start())
            return false;
        object = view->pluginScriptableObject();
        return object != nullptr;
    }

    // Loads a movie into the started view (a new instance) and takes the new scriptable object.
    bool load(const std::shared_ptr<NSData>& movie, const std::shared_ptr<NSURL>& url)
    {
        releaseObject();
        if (!view->loadMovieAtURLWithBaseURL(movie, url, url))
            return false;
        object = view->pluginScriptableObject();
        return object != nullptr;
    }

    // The method's result as the log writes values, or "failed" when the call answered false.
    std::string call(const std::string& method, const std::vector<NPVariant>& arguments = {})
    {
        NPVariant result{};
        if (!view->invoke(object, method, arguments, &result))
            return "failed";
        std::string text = describeVariant(result);
        browserTable().releasevariantvalue(&result);
        return text;
    }

    bool hasMethod(const std::string& method)
    {
        return view->isObjectHasMethod(object, browserTable().getstringidentifier(method.c_str()));
    }

    void releaseObject()
    {
        if (object)
            browserTable().releaseobject(std::exchange(object, nullptr));
    }

    // The log lines that start with the prefix.
    std::vector<std::string> lines(const std::string& prefix) const { return log.lines(prefix); }

    PluginLog log;
    std::shared_ptr<QZNetscapePlugin> package;
    std::string type;
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<ScriptedPluginView> view;
    NPObject* object = nullptr;
};
