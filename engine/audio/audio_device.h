#pragma once
/// An audio output of a platform port: it pulls the mixer's samples on its own schedule (an audio
/// thread, the browser's audio callback) from when it is made until it is destroyed.
namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual const char* name() const = 0;
    /// Devices without a clock of their own (the capture) mix up to this time of the platform's
    /// clock, in seconds; the engine calls it at the start of every frame, on the main thread.
    virtual void advanceTo(double /*seconds*/) {}
};

}  // namespace engine
