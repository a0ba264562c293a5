// What the preferences need of a RealPlayer view: its volume level. The RealPlayer view class
// implements it and registers each of its views with the preferences while the view lives.
#pragma once

class QZRealViewVolume {
public:
    virtual ~QZRealViewVolume() = default;

    // 100 is full volume.
    virtual void setVolumeLevel(int level) = 0;
};
