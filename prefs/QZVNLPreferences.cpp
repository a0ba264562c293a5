#include <Vantorel/QZVNLPreferences.h>

#include <Vantorel/Cocoa/NSBundle.h>
#include <Vantorel/Cocoa/NSLog.h>
#include <Vantorel/Cocoa/NSPathUtilities.h>
#include <Vantorel/QZPluginViewClasses.h>

#include <algorithm>
#include <cmath>

namespace {

// Never destroyed, like the instance it guards: replacements ask for the instance on any thread,
// also while the process exits.
std::recursive_mutex& classLock()
{
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// Set at allocation, before init runs; read and written under the class lock only.
QZVNLPreferences* sharedInstance = nullptr;

// A unit or channel recorded while the volume changes gets the newest volume; past this many
// changes during its own call, the walk of setSoundVolume has it anyway.
constexpr int maxVolumeReapplications = 4;

// The volume as channels and RealPlayer views take it: a negative or NaN volume must not wrap
// into a huge channel level or a negative view level.
float clampedVolume(float volume)
{
    if (!(volume >= 0.0f))
        return 0.0f;
    return std::min(volume, 1.0f);
}

} // namespace

QZVNLPreferences* QZVNLPreferences::sharedPreferences()
{
    std::lock_guard<std::recursive_mutex> hold(classLock());
    if (!sharedInstance) {
        if (QZVNLPreferences* instance = alloc())
            instance->init();
    }
    return sharedInstance;
}

QZVNLPreferences* QZVNLPreferences::alloc()
{
    std::lock_guard<std::recursive_mutex> hold(classLock());
    if (sharedInstance)
        return nullptr;
    sharedInstance = new QZVNLPreferences;
    return sharedInstance;
}

QZVNLPreferences* QZVNLPreferences::init()
{
    setShouldOverrideMouseCursor(false);
    setShouldOverrideSoundVolume(false);
    setSoundVolume(1.0f);
    std::shared_ptr<NSBundle> host = NSBundle::mainBundle();
    if (std::optional<std::string> plugIns = host ? host->builtInPlugInsPath() : std::nullopt)
        setFlashPluginPath(*plugIns + "/Flash Player.plugin");
    setRealPlayerPluginPath("/Library/Internet Plug-Ins/RealPlayer Plugin.plugin");
    setSilverlightPluginPath("/Library/Internet Plug-Ins/Silverlight.plugin");
    return this;
}

// ---- Paths

namespace {

void storePluginPath(std::optional<std::string>& stored, const std::optional<std::string>& path,
                     QZPluginViewClass viewClass)
{
    stored = path ? std::optional<std::string>(NSStringByResolvingSymlinksInPath(*path)) : std::nullopt;
    // The view class makes its package from the stored path when it has none yet.
    if (std::shared_ptr<QZNetscapePlugin> package = QZPluginViewClasses::netscapePluginObject(viewClass))
        package->setPluginPath(stored.value_or(std::string()));
}

} // namespace

void QZVNLPreferences::setFlashPluginPath(const std::optional<std::string>& path)
{
    storePluginPath(flashPluginPath_, path, QZPluginViewClass::flash);
}

void QZVNLPreferences::setRealPlayerPluginPath(const std::optional<std::string>& path)
{
    storePluginPath(realPluginPath_, path, QZPluginViewClass::realPlayer);
}

void QZVNLPreferences::setSilverlightPluginPath(const std::optional<std::string>& path)
{
    storePluginPath(silverPluginPath_, path, QZPluginViewClass::silverlight);
}

// ---- Volume

void QZVNLPreferences::setSoundVolume(float volume)
{
    soundVolume_.store(volume);
    volumeChanges_.fetch_add(1);
    if (!shouldOverrideSoundVolume())
        return;
    // Copies: the replacements change the lists on other threads, and no lock is held while the
    // audio system or a plug-in is called.
    Lists lists = listCopies();
    for (AudioUnit unit : lists.audioUnits)
        applyVolumeForAudioUnit(unit);
    for (SndChannelPtr channel : lists.sndChannels)
        applyVolumeForSndChannel(channel);
    const int level = static_cast<int>(std::trunc(static_cast<double>(clampedVolume(volume)) * 100.0));
    // A view that a call before it destroyed is skipped; the one called is kept alive meanwhile.
    for (const std::weak_ptr<QZRealViewVolume>& entry : lists.realViews) {
        if (std::shared_ptr<QZRealViewVolume> view = entry.lock())
            view->setVolumeLevel(level);
    }
}

bool QZVNLPreferences::isSoundMuted() const
{
    return std::fabs(static_cast<double>(soundVolume())) < 0.001;
}

void QZVNLPreferences::applyVolumeForAudioUnit(AudioUnit unit)
{
    const OSStatus status = AudioUnitSetParameter(unit, kHALOutputParam_Volume, kAudioUnitScope_Output, 0,
                                                  soundVolume(), 0);
    if (status != noErr)
        NSLog("Can't change volume of AudioOutputUnit: %d", static_cast<int>(status));
}

void QZVNLPreferences::applyVolumeForSndChannel(SndChannelPtr channel)
{
    const auto level = static_cast<uint16_t>(static_cast<int>(clampedVolume(soundVolume()) * 256.0f));
    SndCommand command{};
    command.cmd = volumeCmd;
    command.param1 = 0;
    command.param2 = static_cast<long>((static_cast<uint32_t>(level) << 16) | level);
    const OSErr error = SndDoImmediate(channel, &command);
    if (error != noErr)
        NSLog("Can't mute AudioOutputUnit: %d", static_cast<int>(static_cast<int16_t>(error)));
}

template <class Handle>
void QZVNLPreferences::applyCurrentVolume(void (QZVNLPreferences::*apply)(Handle), Handle handle)
{
    for (int attempt = 0; attempt < maxVolumeReapplications; ++attempt) {
        const uint64_t changes = volumeChanges_.load();
        (this->*apply)(handle);
        if (volumeChanges_.load() == changes)
            return;
    }
}

// ---- Lists

QZVNLPreferences::Lists QZVNLPreferences::listCopies() const
{
    Lists lists;
    std::lock_guard<std::mutex> hold(listsLock_);
    if (arrAudioUnits_)
        lists.audioUnits = *arrAudioUnits_;
    if (arrSndChannels_)
        lists.sndChannels = *arrSndChannels_;
    if (realViews_) {
        for (const RealViewEntry& entry : *realViews_)
            lists.realViews.push_back(entry.view);
    }
    return lists;
}

template <class Handle>
void QZVNLPreferences::record(std::optional<std::vector<Handle>>& list, Handle handle,
                              void (QZVNLPreferences::*apply)(Handle))
{
    {
        std::lock_guard<std::mutex> hold(listsLock_);
        if (list)
            list->push_back(handle);
    }
    // After the lock: the audio system is never called with it held.
    if (shouldOverrideSoundVolume())
        applyCurrentVolume(apply, handle);
}

template <class Handle>
void QZVNLPreferences::forget(std::optional<std::vector<Handle>>& list, Handle handle)
{
    std::lock_guard<std::mutex> hold(listsLock_);
    if (list)
        std::erase(*list, handle);
}

void QZVNLPreferences::addAudioUnit(AudioUnit unit)
{
    record(arrAudioUnits_, unit, &QZVNLPreferences::applyVolumeForAudioUnit);
}

void QZVNLPreferences::removeAudioUnit(AudioUnit unit)
{
    forget(arrAudioUnits_, unit);
}

void QZVNLPreferences::addSndChannel(SndChannelPtr channel)
{
    record(arrSndChannels_, channel, &QZVNLPreferences::applyVolumeForSndChannel);
}

void QZVNLPreferences::removeSndChannel(SndChannelPtr channel)
{
    forget(arrSndChannels_, channel);
}

void QZVNLPreferences::addRealView(const std::shared_ptr<QZRealViewVolume>& view)
{
    if (!view)
        return;
    std::lock_guard<std::mutex> hold(listsLock_);
    if (!realViews_)
        realViews_.emplace();
    realViews_->push_back({view.get(), view});
}

void QZVNLPreferences::removeRealView(const QZRealViewVolume* view)
{
    std::lock_guard<std::mutex> hold(listsLock_);
    if (realViews_)
        std::erase_if(*realViews_, [view](const RealViewEntry& entry) { return entry.identity == view; });
}

void QZVNLPreferences::makeSoundLists()
{
    std::lock_guard<std::mutex> hold(listsLock_);
    if (!arrAudioUnits_)
        arrAudioUnits_.emplace();
    if (!arrSndChannels_)
        arrSndChannels_.emplace();
}
