// The process-wide settings of the framework: where the three hosted plug-ins are, the volume the
// framework imposes on plug-in audio, and the switches of the system patches. One instance exists
// from the first use until the process ends; it is never destroyed, so the patches' replacement
// functions may use it from any thread, also while the process exits.
//
// Everything is called on the main thread except what the replacement functions use: the three
// switches and the volume are atomics, read without a lock; the unit, channel and view lists are
// changed under the instance's lock and walked as copies.
#pragma once

#include <Vantorel/Cocoa/NSObject.h>
#include <Vantorel/QZRealViewVolume.h>
#include <Vantorel/System/AudioUnit.h>
#include <Vantorel/System/Sound.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QZVNLPreferences : public NSObject {
public:
    // The instance, made with alloc and init on first use. Creation holds a lock that is
    // re-entrant for its thread: while init sets the paths, the view classes ask for the
    // instance again and get the one being initialised.
    static QZVNLPreferences* sharedPreferences();
    // The instance the first time, with its fields as declared below; null once one exists.
    static QZVNLPreferences* alloc();
    // Sets the defaults (switches off, volume 1.0, the three plug-in paths). Answers this.
    QZVNLPreferences* init();

    // The instance lives until the process ends: these change nothing.
    QZVNLPreferences* copy() { return this; }
    QZVNLPreferences* retain() { return this; }
    QZVNLPreferences* autorelease() { return this; }
    void release() {}
    uint32_t retainCount() const { return UINT32_MAX; }

    // Cursor switch: while on, the open-hand theme cursor is not set.
    bool shouldOverrideMouseCursor() const { return overrideMouseCursor_.load(); }
    void setShouldOverrideMouseCursor(bool value) { overrideMouseCursor_.store(value); }
    // Folder switch: while on, plug-ins' support and cache folders in the users' folders are
    // redirected to a subfolder named after the host.
    bool shouldOverrideFSMakeFSRef() const { return overrideFSMakeFSRef_.load(); }
    void setShouldOverrideFSMakeFSRef(bool value) { overrideFSMakeFSRef_.store(value); }
    // Volume switch: turning it on applies nothing by itself; the next setSoundVolume, or the next
    // unit or channel recorded, does.
    bool shouldOverrideSoundVolume() const { return overrideSoundVolume_.load(); }
    void setShouldOverrideSoundVolume(bool value) { overrideSoundVolume_.store(value); }

    // 1.0 full, 0.0 silent; any float is stored. Output units get it as it is; channels and
    // RealPlayer views get it clamped to 0..1 (NaN as 0).
    float soundVolume() const { return soundVolume_.load(); }
    void setSoundVolume(float volume);
    bool isSoundMuted() const;

    // Stored with symbolic links resolved and handed to the view class's package (made now if
    // it is missing); it takes effect at that package's next load.
    const std::optional<std::string>& flashPluginPath() const { return flashPluginPath_; }
    void setFlashPluginPath(const std::optional<std::string>& path);
    const std::optional<std::string>& realPlayerPluginPath() const { return realPluginPath_; }
    void setRealPlayerPluginPath(const std::optional<std::string>& path);
    const std::optional<std::string>& silverlightPluginPath() const { return silverPluginPath_; }
    void setSilverlightPluginPath(const std::optional<std::string>& path);

    // Bookkeeping of the patches' replacements (any thread) and of the RealPlayer views. The
    // unit and channel lists exist once the sound patches are installed; until then an add only
    // applies the volume. Duplicates are kept; a removal takes every entry of the handle.
    void addAudioUnit(AudioUnit unit);
    void removeAudioUnit(AudioUnit unit);
    void addSndChannel(SndChannelPtr channel);
    void removeSndChannel(SndChannelPtr channel);
    void applyVolumeForAudioUnit(AudioUnit unit);
    void applyVolumeForSndChannel(SndChannelPtr channel);
    // Views are held weakly; a view removes itself when it goes, and one that is gone is skipped.
    void addRealView(const std::shared_ptr<QZRealViewVolume>& view);
    void removeRealView(const QZRealViewVolume* view);

    // The patch installers: each patches its group once per process and answers whether its
    // patch is in place; a failed patch is logged and tried again at the next call.
    bool overrideMouseCursor();
    bool overrideSoundVolume();
    bool overrideCreateDirectory();

private:
    struct RealViewEntry {
        const QZRealViewVolume* identity;
        std::weak_ptr<QZRealViewVolume> view;
    };
    struct Lists {
        std::vector<AudioUnit> audioUnits;
        std::vector<SndChannelPtr> sndChannels;
        std::vector<std::weak_ptr<QZRealViewVolume>> realViews;
    };

    QZVNLPreferences() = default;
    ~QZVNLPreferences() override = default;

    Lists listCopies() const;
    template <class Handle>
    void record(std::optional<std::vector<Handle>>& list, Handle handle, void (QZVNLPreferences::*apply)(Handle));
    template <class Handle>
    void forget(std::optional<std::vector<Handle>>& list, Handle handle);
    template <class Handle>
    void applyCurrentVolume(void (QZVNLPreferences::*apply)(Handle), Handle handle);
    void makeSoundLists();

    std::atomic<bool> overrideMouseCursor_{false};
    std::atomic<bool> overrideFSMakeFSRef_{false};
    std::atomic<bool> overrideSoundVolume_{false};
    std::atomic<float> soundVolume_{1.0f};
    // Counts volume changes, so that a unit or channel recorded meanwhile gets the newest one.
    std::atomic<uint64_t> volumeChanges_{0};

    mutable std::mutex listsLock_;
    std::optional<std::vector<AudioUnit>> arrAudioUnits_;
    std::optional<std::vector<SndChannelPtr>> arrSndChannels_;
    std::optional<std::vector<RealViewEntry>> realViews_;

    std::optional<std::string> flashPluginPath_;
    std::optional<std::string> realPluginPath_;
    std::optional<std::string> silverPluginPath_;
};
