// What the preferences tests stand on: a host application bundle in a temporary folder, fake
// view classes that make their class-wide packages as the real ones do (asking the preferences
// again while they are being made), a RealPlayer view that records its levels, captured log
// lines, and units and channels made as a plug-in makes them.
#pragma once

#include <Vantorel/Cocoa/NSBundle.h>
#include <Vantorel/Cocoa/NSLog.h>
#include <Vantorel/QZPluginViewClasses.h>
#include <Vantorel/QZVNLPreferences.h>
#include <Vantorel/System/AudioUnit.h>
#include <Vantorel/System/Sound.h>

#include "TemporaryFolder.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Host.app/Contents with Info.plist (the identifier when given) and, when asked, PlugIns.
inline std::shared_ptr<NSBundle> makeHostBundle(const TemporaryFolder& folder, const std::string& name,
                                                const std::optional<std::string>& identifier, bool plugIns = false)
{
    std::string info = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    if (identifier)
        info += "<key>CFBundleIdentifier</key><string>" + *identifier + "</string>";
    info += "</dict></plist>\n";
    folder.writeFile(name + ".app/Contents/Info.plist", info);
    if (plugIns)
        folder.makeFolder(name + ".app/Contents/PlugIns");
    return NSBundle::bundleWithPath(folder / (name + ".app"));
}

class FakeViewClass {
public:
    using PathGetter = const std::optional<std::string>& (QZVNLPreferences::*)() const;

    FakeViewClass(QZPluginViewClass viewClass, PathGetter path)
        : viewClass(viewClass)
    {
        QZPluginViewClasses::setNetscapePluginObject(viewClass, [this, path] {
            ++asked;
            if (onAsked)
                onAsked();
            // As a view class does: the preferences first, then the package when it is missing.
            QZVNLPreferences* preferences = QZVNLPreferences::sharedPreferences();
            askedPreferences.push_back(preferences);
            const std::optional<std::string>& stored = (preferences->*path)();
            if (!package && stored)
                package = QZNetscapePlugin::create(*stored);
            return package;
        });
    }
    ~FakeViewClass() { QZPluginViewClasses::setNetscapePluginObject(viewClass, nullptr); }

    QZPluginViewClass viewClass;
    std::shared_ptr<QZNetscapePlugin> package;
    int asked = 0;
    std::vector<QZVNLPreferences*> askedPreferences;
    std::function<void()> onAsked;
};

struct FakeViewClasses {
    FakeViewClass flash{QZPluginViewClass::flash, &QZVNLPreferences::flashPluginPath};
    FakeViewClass realPlayer{QZPluginViewClass::realPlayer, &QZVNLPreferences::realPlayerPluginPath};
    FakeViewClass silverlight{QZPluginViewClass::silverlight, &QZVNLPreferences::silverlightPluginPath};
};

class FakeRealView : public QZRealViewVolume {
public:
    void setVolumeLevel(int level) override
    {
        levels.push_back(level);
        if (onLevel)
            onLevel();
    }
    std::vector<int> levels;
    std::function<void()> onLevel;
};

class CapturedLog {
public:
    CapturedLog()
    {
        previous = NSLogSetSink([this](const std::string& line) {
            std::lock_guard<std::mutex> hold(lock);
            captured.push_back(line);
        });
    }
    ~CapturedLog() { NSLogSetSink(previous); }

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return captured;
    }

private:
    mutable std::mutex lock;
    std::vector<std::string> captured;
    NSLogSink previous;
};

inline AudioUnit makeOutputUnit()
{
    AudioComponentDescription description{kAudioUnitType_Output, 0, 0, 0, 0};
    AudioUnit unit = nullptr;
    AudioComponentInstanceNew(AudioComponentFindNext(nullptr, &description), &unit);
    return unit;
}

inline AudioUnitParameterValue unitVolume(AudioUnit unit)
{
    AudioUnitParameterValue volume = -99;
    AudioUnitGetParameter(unit, kHALOutputParam_Volume, kAudioUnitScope_Output, 0, &volume);
    return volume;
}

inline SndChannelPtr makeChannel()
{
    SndChannelPtr channel = nullptr;
    SndNewChannel(&channel, sampledSynth, 0, nullptr);
    return channel;
}

inline uint32_t channelVolume(SndChannelPtr channel)
{
    uint32_t volume = 0xDEADBEEF;
    SndCommand command{getVolumeCmd, 0, reinterpret_cast<long>(&volume)};
    SndDoImmediate(channel, &command);
    return volume;
}
