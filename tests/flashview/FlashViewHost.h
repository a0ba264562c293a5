// A Flash view in a window on a fake Flash bundle (the class-wide package is the preferences'
// business; tests give each view its bundle), with the bundle's log and helpers to load movies,
// read the attributes the view built and script the view's window.
#pragma once

#include <Vantorel/Cocoa/NSData.h>
#include <Vantorel/Cocoa/NSURL.h>
#include <Vantorel/Cocoa/NSWindow.h>
#include <Vantorel/QZFlashView.h>
#include <Vantorel/QZNetscapePlugin.h>

#include "PluginLog.h"
#include "TestPaths.h"

#include "ViewScripting.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

inline const char* const kFlashType = "application/x-shockwave-flash";

using AttributePairs = std::vector<std::pair<std::string, std::string>>;

// The attributes the view hands its plug-in, in order.
inline AttributePairs attributesOf(const QZNetscapePluginView& view)
{
    AttributePairs pairs;
    for (uint32_t index = 0; index < view.argsCount(); ++index)
        pairs.emplace_back(view.cAttributes()[index], view.cValues()[index]);
    return pairs;
}

template <class View = QZFlashView>
class FlashViewHost {
public:
    explicit FlashViewHost(const std::string& bundle = "FakeFlash")
        : log(bundle), package(QZNetscapePlugin::create(testpaths::pluginBundle(bundle)))
    {
        window = NSWindow::windowWithContentRect(NSMakeRect(0, 0, 400, 300));
        view = View::create(NSMakeRect(0, 0, 200, 100));
        view->setPluginPackage(package);
        window->setContentView(view);
        log.control("answer-clear");
        log.clear();
    }

    ~FlashViewHost()
    {
        if (view)
            view->stop();
        log.control("answer-clear");
    }

    bool load(const std::vector<uint8_t>& bytes, const std::string& url = "file:///movies/movie.swf")
    {
        return view->loadMovieAtURLWithBaseURL(NSData::dataWithBytesLength(bytes.data(), bytes.size()),
            NSURL::URLWithString(url), NSURL::URLWithString("file:///movies/"));
    }

    std::vector<std::string> lines(const std::string& prefix) const { return log.lines(prefix); }

    PluginLog log;
    std::shared_ptr<QZNetscapePlugin> package;
    std::shared_ptr<NSWindow> window;
    std::shared_ptr<View> view;
};
